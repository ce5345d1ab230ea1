// Fuzzes what the client does with the frames the game server sends: every reply and push
// handler, fed through Network::OnSocket exactly as the socket service feeds it.
//
// Set up once: the demo data tables (loaded at once, debug mode, from the source tree's
// assets), the protocol core started, and a connection to a local listening socket that never
// answers (so that requests leave and keep their notes, and the replies that complete them are
// reached). Before every input the client's player state is started afresh with the demo
// player installed as the own record the way the login reply installs it, so an input always
// meets the same state and a crash reproduces from its input alone.
//
// The input is a sequence of records, each:
//   selector (1 byte)  bits 0-3: 15 = any 16-bit id (2 more bytes, big-endian); 14 = a request
//                      of the client instead of a frame (see Request); 13 = no frame, the
//                      player state is forgotten (the frames that follow arrive before any
//                      record, as frames sent ahead of the login reply do); otherwise an id of a
//                      server message (1 more byte picks it); bits 4-5: frames of the host loop
//                      to run after the record (0 to 3)
//   length (1 byte)    the payload's length; 254: the length follows in 2 bytes (big-endian);
//                      255: the rest of the input
//   payload
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Logic/Network.h"
#include "User/FriendInfo.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"

namespace {

struct Setup {
    std::vector<std::uint16_t> serverIds;  // replies and pushes, ascending
    farm_pb::userdata demo;
    std::int64_t loginTime = 0;
    int peer = -1;  // our end of the connection: what the client sends is read and dropped
};

using fuzzinput::ConnectSilentPeer;
using fuzzinput::DrainPeer;
using fuzzinput::Fail;
using fuzzinput::Input;
using fuzzinput::Request;

Setup& Once() {
    static Setup setup = [] {
        Setup s;
        fuzzinput::UseTreeAssets("SERVER_FRAME_FUZZ_LOG");
        DataCtrl::InitAllDataInfo();
        HostLoop::StepFrames(2);
        std::string error;
        auto demo = PlayerFixture::LoadDemoPlayer(AppEnvironment::Get().assetsDir, &error);
        if (!demo) Fail(error);
        s.demo = std::move(*demo);
        s.loginTime = 1700100000;
        for (const auto& m : MessageTable::All())
            if (MessageTable::IsServerMessage(m.id)) s.serverIds.push_back(m.id);
        Network::Start();
        s.peer = ConnectSilentPeer();
        return s;
    }();
    return setup;
}

// The state a login leaves: the server's clock and the own record, and nothing of earlier
// inputs (no friends, no requests in flight).
void Login(const Setup& s) {
    UserInfo::Clear();
    FriendInfo::Clear();
    Network::ForgetNotes();
    TimerCtrl::SetCurTime(s.loginTime);
    if (!UserInfo::DecodeMyselfUserData(s.demo)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup& s = Once();
    if (!SocketService::IsConnected()) {  // nothing a frame does should end it, but stay usable
        ::close(s.peer);
        s.peer = ConnectSilentPeer();
    }
    Login(s);
    DrainPeer(s.peer);
    Input in(data, size);
    MessageBuffer buf;  // reused for every frame, like the socket service's inbox
    int frames = 0;
    while (!in.Empty() && frames++ < 64) {
        const std::uint8_t sel = in.Byte();
        const int loopFrames = (sel >> 4) & 3;
        if ((sel & 0x0f) == 0x0d) {
            UserInfo::Clear();
            FriendInfo::Clear();
            if (loopFrames) HostLoop::StepFrames(loopFrames);
            continue;
        }
        if ((sel & 0x0f) == 0x0e) {
            Request(in);
            if (loopFrames) HostLoop::StepFrames(loopFrames);
            continue;
        }
        std::uint16_t id;
        if ((sel & 0x0f) == 0x0f) {
            id = static_cast<std::uint16_t>((in.Byte() << 8) | in.Byte());
        } else {
            id = s.serverIds[in.Byte() % s.serverIds.size()];
        }
        buf.Assign(in.Payload());
        Network::OnSocket(id, buf);
        if (loopFrames) HostLoop::StepFrames(loopFrames);
    }
    return 0;
}
