// Frames read and delivered per second: small replies and a 100 KB player record, through the
// frame reader alone and through the game socket on loopback.
#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <cstring>
#include <functional>
#include <string>

#include "Common/farm_pb.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;  // what one socket read hands the reader

std::string SmallReply() {
    farm_pb::PlantCropsRsp rsp;
    rsp.set_index(12345);
    rsp.set_result(0);
    auto* m = rsp.add_material();
    m->set_itemid(10002);
    m->set_amount(3);
    return rsp.SerializeAsString();
}

std::string PlayerRecord(std::size_t atLeast) {
    farm_pb::LoginRsp rsp;
    rsp.set_result(0);
    rsp.set_timestamp(1700000000);
    auto* user = rsp.mutable_userdata();
    user->mutable_base()->set_uid(4242);
    user->mutable_base()->set_farmname("Sunny Acres");
    int i = 0;
    // Adds whole rounds until the serialised size reaches the target, so the result overshoots by
    // less than one round. Callers build the record before their timed loop.
    while (rsp.ByteSizeLong() < atLeast) {
        ++i;
        auto* obj = user->mutable_farmdata()->add_buildings();
        obj->mutable_base()->set_objid(100000 + i);
        obj->mutable_base()->set_buildingid(2000 + i % 50);
        obj->mutable_base()->set_buildtime(1700000000 - i);
        // Lays the objects out in rows of 60: number 125 stands at x 5, y 2.
        obj->set_x(i % 60);
        obj->set_y(i / 60);
        for (int k = 0; k < 3; ++k) {
            auto* b = obj->add_buildings();
            // Three ids per round never overlap: round 2 uses 500006 to 500008 and round 3 starts
            // at 500009.
            b->set_objid(500000 + i * 3 + k);
            b->set_buildingid(3000 + k);
            b->set_buildtime(1700000000 - k);
            auto* m = b->add_materials();
            m->set_itemid(10001 + k);
            m->set_amount(1 + k);
        }
        auto* item = user->mutable_backpack()->add_backpack();
        item->set_itemid(i);
        item->set_amount(i * 7);
    }
    return rsp.SerializeAsString();
}

// A stream of `count` frames of one payload, cut into socket-sized reads.
std::string Stream(std::uint16_t id, const std::string& payload, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) MessageFrame::Append(s, id, payload);
    return s;
}

// Reader plus delivery to a sink, as the socket does it for every read.
void ReadAndDeliver(benchmark::State& state, const std::string& stream, int framesPerStream, bool parse) {
    FrameReader reader;
    MessageBuffer inbox;
    std::size_t bytes = 0;
    // Both messages outlive the single frame: parsing clears a message but reuses memory it
    // already holds, so later frames allocate less.
    farm_pb::LoginRsp record;
    farm_pb::PlantCropsRsp small;
    // Kept in a std::function so that each frame pays for the indirect call of a stored callback.
    std::function<void(std::uint16_t, MessageBuffer&)> sink = [&](std::uint16_t id, MessageBuffer& buf) {
        std::string_view p = buf.ReadBytes();
        bytes += p.size();
        if (parse) {
            // Whatever is not a login reply is parsed as the small one, so a stream given here
            // should hold just these two kinds.
            if (id == farm_pb::cmdLoginRsp)
                record.ParseFromArray(p.data(), static_cast<int>(p.size()));
            else
                small.ParseFromArray(p.data(), static_cast<int>(p.size()));
        }
    };
    for (auto _ : state) {
        // A record of just over 100 KB takes two pieces, so the first ends in the middle of the
        // frame and the reader has to keep the part until the rest arrives.
        for (std::size_t pos = 0; pos < stream.size(); pos += kChunk) {
            std::size_t n = std::min(kChunk, stream.size() - pos);
            // Prepare gives room for n bytes and Commit tells the reader they are filled, so the
            // copy has to happen between the two.
            char* room = reader.Prepare(n);
            std::memcpy(room, stream.data() + pos, n);
            reader.Commit(n);
            // One piece can complete many frames or none, so the reader is drained before more
            // bytes go in.
            while (auto f = reader.Next()) {
                inbox.Assign(f->payload);
                sink(f->id, inbox);
            }
        }
    }
    // Using the total keeps the compiler from dropping the reads when parse is off.
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * framesPerStream);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

void BM_ReadSmallReplies(benchmark::State& state) {
    const int n = 10000;
    ReadAndDeliver(state, Stream(farm_pb::cmdPlantCropsRsp, SmallReply(), n), n, state.range(0) != 0);
}
// Argument 0 measures framing and delivery alone; argument 1 adds the protobuf parse.
BENCHMARK(BM_ReadSmallReplies)->Arg(0)->Arg(1)->ArgNames({"parse"});

void BM_ReadPlayerRecord(benchmark::State& state) {
    const std::string record = PlayerRecord(100 * 1024);
    state.counters["record_bytes"] = static_cast<double>(record.size());
    ReadAndDeliver(state, Stream(farm_pb::cmdLoginRsp, record, 1), 1, state.range(0) != 0);
}
BENCHMARK(BM_ReadPlayerRecord)->Arg(0)->Arg(1)->ArgNames({"parse"});

// End to end on 127.0.0.1: a peer writes frames, the socket service reads and delivers them
// from its pump.
void SocketLoopback(benchmark::State& state, std::uint16_t id, const std::string& payload, int batch) {
    using asio::ip::tcp;
    asio::io_context io;
    // Port 0 lets the system choose a free port, which is read back for the client to connect to.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const std::uint16_t port = acceptor.local_endpoint().port();

    PlatformLog::SetEcho(false);
    HostLoop::Reset();
    std::int64_t delivered = 0;
    // The sink refers to a local counter, so no frame may be delivered once this function has
    // returned; the resets at the end come before that.
    SocketService::SetFrameSink([&](std::uint16_t, MessageBuffer& buf) {
        benchmark::DoNotOptimize(buf.ReadBytes().data());
        ++delivered;
    });
    SocketService::Connect("127.0.0.1", port);
    tcp::socket peer(io);
    acceptor.accept(peer);
    while (!SocketService::IsConnected()) HostLoop::RunFrame(0);

    const std::string stream = Stream(id, payload, batch);
    std::int64_t want = 0;
    for (auto _ : state) {
        // Both totals run on across iterations: with a batch of 5000 the third iteration ends at
        // 15000 delivered frames.
        want += batch;
        std::size_t sent = 0;
        // Non-blocking pieces, so the peer never waits on a reader that is not being pumped.
        peer.non_blocking(true);
        // Writing and pumping alternate on this thread, and an iteration ends only when the whole
        // stream is sent and its last frame has reached the sink.
        while (sent < stream.size() || delivered < want) {
            if (sent < stream.size()) {
                asio::error_code ec;
                // When the socket buffer is full the call reports that in ec and returns 0, so
                // sent stays put and the frame below can drain the buffer before the next try.
                sent += peer.write_some(asio::buffer(stream.data() + sent, stream.size() - sent), ec);
            }
            HostLoop::RunFrame(0);
        }
    }
    // Already a total over all iterations, so unlike the bytes it is not multiplied.
    state.SetItemsProcessed(delivered);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
    SocketService::Reset();
    HostLoop::Reset();
}

void BM_SocketSmallReplies(benchmark::State& state) {
    SocketLoopback(state, farm_pb::cmdPlantCropsRsp, SmallReply(), 5000);
}
BENCHMARK(BM_SocketSmallReplies);

void BM_SocketPlayerRecord(benchmark::State& state) {
    SocketLoopback(state, farm_pb::cmdLoginRsp, PlayerRecord(100 * 1024), 1);
}
BENCHMARK(BM_SocketPlayerRecord);

}  // namespace
