#pragma once
// What the server-input fuzz targets share: the reader of an input's records, a local peer that
// takes what the client sends and never answers, and the client requests that leave notes for
// the replies that complete them.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"

namespace fuzzinput {

[[noreturn]] inline void Fail(const std::string& why) {
    PlatformLog::Write(PlatformLog::Level::Error, "fuzz set-up: " + why);
    std::abort();
}

// A developer build on this tree's assets, its log quiet unless `logVariable` is set (to follow
// what a crashing input does).
inline void UseTreeAssets(const char* logVariable) {
    PlatformLog::SetEcho(std::getenv(logVariable) != nullptr);
    auto env = AppEnvironment::Get();
    env.assetsDir = FARM_DEFAULT_ASSETS_DIR;
    env.isDebug = true;
    AppEnvironment::Set(env);
    AssetLoader::SetRoot(env.assetsDir);
    AssetLoader::SetDebug(true);
}

// Connects the client to a socket of our own on 127.0.0.1 that accepts and never answers.
inline int ConnectSilentPeer() {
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

inline void DrainPeer(int peer) {
    char sink[16384];
    while (::recv(peer, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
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
    // A payload: 1 byte of length; 254: the length follows in 2 bytes (big-endian); 255: the
    // rest of the input.
    std::string_view Payload() {
        std::size_t len = Byte();
        if (len == 255)
            len = Left();
        else if (len == 254)
            len = (std::size_t{Byte()} << 8) | Byte();
        return Take(len);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// One request of the client that keeps a note for its reply (or a pending listing): the
// replies that complete them then have something to complete.
inline void Request(Input& in) {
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

}  // namespace fuzzinput
