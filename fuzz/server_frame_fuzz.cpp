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
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

int ConnectSilentPeer();

[[noreturn]] void Fail(const std::string& why) {
    PlatformLog::Write(PlatformLog::Level::Error, "server_frame_fuzz: " + why);
    std::abort();
}

// Connects the client to a socket of our own on 127.0.0.1 that accepts and never answers.
int ConnectSilentPeer() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        Fail("no local listening socket");
    SocketService::Connect("127.0.0.1", ntohs(addr.sin_port));
    for (int i = 0; i < 1000 && !SocketService::IsConnected(); ++i) HostLoop::StepFrames(1);
    if (!SocketService::IsConnected()) Fail("the client did not connect");
    const int peer = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    if (peer < 0) Fail("no connection to accept");
    return peer;
}

void DrainPeer(int peer) {
    char sink[16384];
    while (::recv(peer, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

const Setup& Once() {
    static const Setup setup = [] {
        Setup s;
        // The client's log is quiet unless asked for (to follow what a crashing input does).
        PlatformLog::SetEcho(std::getenv("SERVER_FRAME_FUZZ_LOG") != nullptr);
        auto env = AppEnvironment::Get();
        env.assetsDir = FARM_DEFAULT_ASSETS_DIR;
        env.isDebug = true;
        AppEnvironment::Set(env);
        AssetLoader::SetRoot(env.assetsDir);
        AssetLoader::SetDebug(true);
        DataCtrl::InitAllDataInfo();
        HostLoop::StepFrames(2);
        std::string error;
        auto demo = PlayerFixture::LoadDemoPlayer(env.assetsDir, &error);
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

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::string_view Take(std::size_t n) {
        n = std::min(n, m_size - m_pos);
        std::string_view out(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return out;
    }
    std::size_t Left() const { return m_size - m_pos; }
    // A small number, or one of the ids the demo farm and its replies use.
    std::int64_t Value() {
        static constexpr std::int64_t kNamed[] = {100001, 100002, 0, -1, 1001, 7001, 8001, 9001, 2201001, 2147483647};
        const std::uint8_t b = Byte();
        return b < 200 ? b : kNamed[(b - 200) % std::size(kNamed)];
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// One request of the client that keeps a note for its reply (or a pending listing): the
// replies that complete them then have something to complete.
void Request(Input& in) {
    using namespace Network;
    const std::uint8_t which = in.Byte();
    const std::int64_t a = in.Value(), b = in.Value(), c = in.Value();
    switch (which % 18) {
        case 0: SocialOpReq(a, b); break;
        case 1: SocialOpReq(3, std::to_string(b)); break;
        case 2: ModifySellgoodsReq(a, b); break;
        case 3: BuygoodsReq(a, b, c); break;
        case 4: ReceiveRoadsideshopIncomeReq(a); break;
        case 5: PhoneboothEndOrderReq(a); break;
        case 6: PhoneboothHelpeReq(a, b); break;
        case 7: FruitTreeHelpReviveReq(a, b, c); break;
        case 8: FruitTreeActiveReviveReq(a, b); break;
        case 9: ModifyFarmNameReq("Farm " + std::to_string(a)); break;
        case 10: ModifyIconReq(a); break;
        case 11: SpeakReq(a, "hello " + std::to_string(b)); break;
        case 12: LookupBoatorderdataReq(a); break;
        case 13: BoatLoadgoodsReq(a, b); break;
        case 14: BoatAskHelpReqobjid(a); break;
        case 15: {
            CommunityReqData d;
            d.id = b;
            d.uid = c;
            d.communityid = b;
            d.type = c;
            d.name = "c" + std::to_string(b);
            CommunityReq(a, d);
            break;
        }
        case 16: {
            const TempGoodsData listing{2201001, b, c, a, 0, b};
            UserInfo::SaveTempGoodsData(listing);
            SellgoodsReq(listing);
            break;
        }
        default: {
            const TempGoodsData listing{2201001, b, c, 0, 0, 0};
            UserInfo::SaveTempGoodsData(listing);
            PhoneboothStartBuyingReq(listing);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup& s = const_cast<Setup&>(Once());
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
        std::size_t len = in.Byte();
        if (len == 255)
            len = in.Left();
        else if (len == 254)
            len = (std::size_t{in.Byte()} << 8) | in.Byte();
        buf.Assign(in.Take(len));
        Network::OnSocket(id, buf);
        if (loopFrames) HostLoop::StepFrames(loopFrames);
    }
    return 0;
}
