// Fuzzes what the whole client does with a farm record from the server: the record installed
// by one of the three roads that bring one, built by the farm scene and drawn by the HUD, a few
// screens opened and taps made on it, then a switch to another farm and back (see
// WholeClient.h for the client it puts up and how every input starts from the same state).
//
// The input:
//   road (1 byte)     bits 0-6 modulo 3: 0: the login install (the own record replaced as the
//                     login reply does); 1: a visit's farm-load reply (the record as another
//                     player's, uid 20001); 2: the own farm's look-up reply (the record under
//                     the own uid); bit 7: the record gets a long text (below)
//   record            length (1 byte; 254: 2 bytes follow, big-endian; 255: the rest), the
//                     wire `userdata`; a record that does not parse is dropped, as the socket's
//                     reader drops it
//   with bit 7        a long text, up to the frame limit, put into one of the record's name or
//                     text fields: the field, the length and a piece to repeat (see PutLongText
//                     in WholeClient.h)
//   then records of 3 bytes, up to 12: kind (0 a screen opened, 1 a player action, 2 time
//                     passing in tenths of a second) and its two bytes
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReplySeeds.h"
#include "WholeClient.h"

namespace {

constexpr std::int64_t kFriendUid = 20001;

// A farm-load reply carrying `record`, with `uid` as its owner when given: the owner field is
// appended, so the record's own bytes reach the client as they are.
std::string FarmLoadReply(std::string_view record, std::int64_t uid, std::int64_t now) {
    farm_pb::LookupOtherdataRsp head;
    head.set_result(0);
    head.set_timestamp(static_cast<std::int32_t>(now));
    farm_pb::userdata owner;
    owner.mutable_base()->set_uid(static_cast<std::int32_t>(uid));
    const std::string tail = owner.SerializeAsString();
    std::string data(record);
    data += tail;
    std::string out = head.SerializeAsString();
    // field 2 (data), length-delimited
    out += static_cast<char>((2 << 3) | 2);
    std::size_t n = data.size();
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7f) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
    return out + data;
}

void Deliver(std::uint16_t id, const std::string& payload) {
    MessageBuffer buf;
    buf.Assign(payload);
    Network::OnSocket(id, buf);
}

// A farm switch the way the game makes one: the loading screen, its request, the reply.
void Switch(std::string_view record, std::int64_t uid, std::int64_t now) {
    CommonUtils::VisitOtherFarm(uid);
    wholeclient::Pass(20);
    Deliver(farm_pb::cmdLookupOtherdataRsp, FarmLoadReply(record, uid, now));
    wholeclient::Pass(30);
}

// The records the loopback server sends (the login's, the friend farm's look-up) by each road,
// followed by a few screens and taps.
std::vector<std::string> Seeds() {
    std::string error;
    const auto demo = PlayerFixture::LoadDemoPlayer(FARM_DEFAULT_ASSETS_DIR, &error);
    if (!demo) return {};
    std::vector<std::string> records{demo->SerializeAsString()};
    for (const auto& f : replyseeds::Frames(*demo))
        if (f.id == farm_pb::cmdLookupOtherdataRsp) {
            farm_pb::LookupOtherdataRsp rsp;
            if (rsp.ParseFromString(f.payload)) records.push_back(rsp.data().SerializeAsString());
        }
    const std::string after[] = {
        {},
        std::string{'\0', '\x05', '\0', '\x01', '\x01', '\x00', '\x02', '\x0a'},  // the stall, a click, time
        std::string{'\0', '\x01', '\0', '\x01', '\x00', '\x00', '\x01', '\x00', '\x03'},  // the order board, taps
        std::string{'\0', '\x13', '\x01', '\x02', '\x14', '\0', '\0', '\x14', '\0'},  // a visit, time, home
    };
    std::vector<std::string> seeds;
    for (char road = 0; road < 3; ++road)
        for (const auto& r : records)
            for (const auto& a : after) seeds.push_back(std::string{road} + replyseeds::Payload(r) + a);
    // A 64 KiB farm name by each road (the record's first text field is its own farm name),
    // with the stall open after a visit.
    for (char road = 0; road < 3; ++road)
        for (const auto& a : {after[0], after[1]})
            seeds.push_back(std::string{static_cast<char>(road | 0x80)} + replyseeds::Payload(records.front()) +
                            std::string{'\0', '\0', '\x10', '\0'} + a);
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    replyseeds::WriteInto(argc, argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static wholeclient::Setup& s = wholeclient::Once();
    static const std::string demo = s.demo.SerializeAsString();
    wholeclient::Restore(s);
    fuzzinput::Input in(data, size);
    const std::uint8_t first = in.Byte();
    const std::uint8_t road = (first & 0x7f) % 3;
    std::string_view record = in.Payload();
    std::string withText;
    if (first & 0x80) {
        farm_pb::userdata wire;
        if (wire.ParseFromArray(record.data(), static_cast<int>(record.size()))) {
            // Room for the farm-load reply around the record.
            wholeclient::PutLongText(wire, in, MessageFrame::kMaxPayload - 64);
            withText = wire.SerializeAsString();
            record = withText;
        }
    }
    const std::int64_t own = s.demo.base().uid();
    if (road == 0) {
        farm_pb::userdata wire;
        if (!wire.ParseFromArray(record.data(), static_cast<int>(record.size()))) return 0;
        UserInfo::Clear();
        if (!UserInfo::DecodeMyselfUserData(wire)) return 0;
        MainScene::CreateUserScene(*UserInfo::GetFarmData());
        MainMenu::ShowUserInfo();
        wholeclient::Pass(3);
    } else {
        Switch(record, road == 1 ? kFriendUid : own, s.loginTime);
    }
    for (int i = 0; i < 12 && !in.Empty(); ++i) {
        const std::uint8_t kind = in.Byte() % 3;
        if (kind == 0)
            wholeclient::OpenScreen(in);
        else if (kind == 1)
            wholeclient::Act(in);
        else {
            const double tenths = in.Byte();
            in.Byte();  // every record is 3 bytes long
            HostLoop::AdvanceSeconds(tenths / 10.0);
        }
        wholeclient::Pass(3);
    }
    wholeclient::CloseEverything();
    // Another farm and back: a visit to a friend (the demo farm under the friend's uid), home.
    Switch(demo, road == 1 ? kFriendUid + 1 : kFriendUid, s.loginTime);
    Switch(demo, own, s.loginTime);
    return 0;
}
