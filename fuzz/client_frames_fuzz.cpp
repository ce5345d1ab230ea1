// Fuzzes what the whole client does with what a server sends: server frames meeting the farm
// scene, the HUD and the screens open at the time (see WholeClient.h for the client it puts up
// and how every input starts from the same state).
//
// The input is a sequence of records, each:
//   selector (1 byte)  bits 0-3: 15 = a frame of any 16-bit id (2 more bytes, big-endian);
//                      14 = a request of the client (1 byte picks it, 3 values follow);
//                      13 = a screen opened the way the game opens it (2 bytes);
//                      12 = a player action: a tap on a farm object, a click on a live
//                      button, closing everything (2 bytes); 11 = time passing (1 byte: tenths
//                      of a second, up to 25.5 s); 10 = a frame of a server message (1 more
//                      byte picks it) with a long text, up to the frame limit, put into one of
//                      its name or text fields (after the payload: the field, the length and a
//                      piece to repeat; see PutLongText in WholeClient.h); otherwise a frame of
//                      a server message (1 more byte picks it); bits 4-5: frames of the host
//                      loop to run after the record (1 to 4)
//   a frame's payload: length (1 byte; 254: 2 bytes follow, big-endian; 255: the rest), bytes
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReplySeeds.h"
#include "WholeClient.h"

namespace {

// The loopback server's replies and pushes as frame records, a dozen per seed; then each screen
// opened before a run of them, with a click and time passing after.
std::vector<std::string> Seeds() {
    std::string error;
    const auto demo = PlayerFixture::LoadDemoPlayer(FARM_DEFAULT_ASSETS_DIR, &error);
    if (!demo) return {};
    std::vector<std::uint16_t> ids;
    for (const auto& m : MessageTable::All())
        if (MessageTable::IsServerMessage(m.id)) ids.push_back(m.id);
    std::vector<std::string> records, longNames;
    for (const auto& f : replyseeds::Frames(*demo)) {
        const auto at = std::find(ids.begin(), ids.end(), f.id);
        if (at == ids.end() || at - ids.begin() > 255) continue;
        const std::string frame = std::string{static_cast<char>(at - ids.begin())} + replyseeds::Payload(f.payload);
        records.push_back('\x10' + frame);
        // The same frame with a 64 KiB name in its first farm name (else its first text field).
        const auto message = MessageTable::NewMessage(f.id);
        std::vector<wholeclient::TextField> fields;
        if (message && message->ParseFromString(f.payload)) wholeclient::TextFields(*message, fields);
        if (fields.empty()) continue;
        std::size_t pick = 0;
        while (pick < fields.size() && fields[pick].field->name() != "farmname") ++pick;
        if (pick == fields.size()) pick = 0;
        longNames.push_back('\x1a' + frame + std::string{static_cast<char>(pick >> 8), static_cast<char>(pick & 0xff)} +
                            std::string{'\x10', '\0'});
    }
    std::vector<std::string> seeds;
    constexpr std::size_t kPerSeed = 12;
    for (std::size_t i = 0; i < records.size(); i += kPerSeed) {
        std::string seed;
        for (std::size_t j = i; j < std::min(records.size(), i + kPerSeed); ++j) seed += records[j];
        seeds.push_back(seed);
    }
    for (int screen = 0; screen < 21 && !records.empty(); ++screen) {
        std::string seed{'\x1d', static_cast<char>(screen), '\0'};
        for (std::size_t j = 0; j < 6; ++j) seed += records[(screen * 6 + j) % records.size()];
        seed += std::string{'\x1c', '\x01', static_cast<char>(screen)};
        seed += std::string{'\x0b', '\x14'};
        seeds.push_back(seed);
    }
    // Long names: alone, and with a screen that shows other players' names open first (the
    // stall, the phone booth, the newspaper, the friend strip); the first run of them also with
    // names as long as the frame allows, with the newspaper open.
    for (std::size_t i = 0; i < longNames.size(); i += kPerSeed) {
        std::string names, whole;
        for (std::size_t j = i; j < std::min(longNames.size(), i + kPerSeed); ++j) {
            names += longNames[j];
            whole += longNames[j].substr(0, longNames[j].size() - 2) + std::string{'\xff', '\0'};
        }
        seeds.push_back(names);
        for (char screen : {'\x05', '\x06', '\x07', '\x0c'}) seeds.push_back(std::string{'\x1d', screen, '\0'} + names);
        if (i == 0) seeds.push_back(std::string{'\x1d', '\x07', '\0'} + whole);
    }
    for (int request = 0; request < 18 && !records.empty(); ++request)
        seeds.push_back(std::string{'\x1e', static_cast<char>(request), '\x01', '\x02', '\x03'} +
                        records[(request * 5) % records.size()]);
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    replyseeds::WriteInto(argc, argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static wholeclient::Setup& s = wholeclient::Once();
    wholeclient::Restore(s);
    fuzzinput::Input in(data, size);
    int records = 0;
    while (!in.Empty() && records++ < 48) {
        const std::uint8_t sel = in.Byte();
        switch (sel & 0x0f) {
            case 0x0e: fuzzinput::Request(in); break;
            case 0x0d: wholeclient::OpenScreen(in); break;
            case 0x0c: wholeclient::Act(in); break;
            case 0x0b: HostLoop::AdvanceSeconds(in.Byte() / 10.0); break;
            case 0x0a: wholeclient::LongTextFrame(s, in); break;
            default: wholeclient::Frame(s, in, (sel & 0x0f) == 0x0f); break;
        }
        wholeclient::Pass(1 + ((sel >> 4) & 3));
    }
    return 0;
}
