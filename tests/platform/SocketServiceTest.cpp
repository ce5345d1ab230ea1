/*
 * Runs the socket service against a peer on the loopback address and records what it delivers:
 * connection events through the event hub, message frames through the frame sink. The fixture
 * writes both into one list in order of arrival, stamped with the pass number, so tests can
 * compare order and timing. Delivery belongs to the host loop's passes: calls made through the
 * fixture's guard fail the test if anything arrives before they return. Tests therefore make a
 * call, pump until the expected entry is there, and then inspect the list.
 */
#include "platform/SocketService.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "Support/FilledMessage.h"
#include "Support/LoopbackPeer.h"

namespace {

using testsupport::LoopbackPeer;
using testsupport::PumpUntil;

const char* kLocal = "127.0.0.1";

// One delivery. The id and payload are filled for frames only; the pass is stamped by Note,
// whatever the caller put there.
struct Heard {
    std::string what;  // "11", "12", "13" or "frame"
    std::uint16_t id = 0;
    std::string payload;
    std::uint64_t pass = 0;
};

class SocketServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostLoop::Reset();
        EventHub::Clear();
        SocketService::Reset();
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        for (auto name : {SocketService::kEventConnected, SocketService::kEventException,
                          SocketService::kEventDisconnect}) {
            std::string n(name);
            // The name is captured by value because the loop's string is gone by the time an event
            // arrives.
            EventHub::AddListener(n, [this, n](const EventArgs&) { Note({n, 0, {}, 0}); });
        }
        SocketService::SetFrameSink([this](std::uint16_t id, MessageBuffer& buf) {
            // ReadBytes gives the payload without the id, which the sink receives as its own
            // argument.
            Note({"frame", id, std::string(buf.ReadBytes())});
        });
    }
    // The listeners and the sink hold a pointer to this fixture, so the service and the hub let go
    // of them before it is destroyed.
    void TearDown() override {
        SocketService::Reset();
        EventHub::Clear();
        PlatformLog::StopCapture();
        PlatformLog::SetEcho(true);
    }

    void Note(Heard h) {
        EXPECT_FALSE(m_inCall) << h.what << " delivered inside a call";
        h.pass = HostLoop::Frame();
        heard.push_back(std::move(h));
    }
    // Calls into the service with the guard on: nothing may be delivered meanwhile.
    template <typename F>
    auto Call(F&& f) {
        // The result of the callable is stored so that the guard can be lowered before returning.
        // A callable without a result would not compile here, which is why those around Connect
        // return 0.
        m_inCall = true;
        auto r = f();
        m_inCall = false;
        return r;
    }
    void Connect(std::uint16_t port) {
        Call([&] {
            SocketService::Connect(kLocal, port);
            return 0;
        });
    }
    bool Send(std::uint16_t id, std::string_view payload) {
        return Call([&] { return SocketService::Send(id, payload); });
    }
    int Count(std::string_view what) const {
        int n = 0;
        for (const auto& h : heard) n += h.what == what;
        return n;
    }
    // Returns copies, so a result stays valid while later deliveries make the list grow.
    std::vector<Heard> Frames() const {
        std::vector<Heard> f;
        for (const auto& h : heard)
            if (h.what == "frame") f.push_back(h);
        return f;
    }
    // Waits for both ends, since the client can be connected before the peer has accepted. The
    // connected event stays in the list; tests that count entries clear it or allow for it.
    bool ConnectTo(LoopbackPeer& peer) {
        Connect(peer.port());
        return PumpUntil([&] { return SocketService::IsConnected() && peer.connected(); });
    }

    std::vector<Heard> heard;
    bool m_inCall = false;
};

TEST_F(SocketServiceTest, ConnectedComesOnALaterPassThanTheCall) {
    LoopbackPeer peer;
    // Called between passes.
    Connect(peer.port());
    const std::uint64_t callPass = HostLoop::Frame();
    EXPECT_TRUE(SocketService::IsConnecting());
    EXPECT_FALSE(SocketService::IsConnected());
    ASSERT_TRUE(PumpUntil([&] { return Count("11") == 1; }));
    EXPECT_GT(heard[0].pass, callPass);
    EXPECT_TRUE(SocketService::IsConnected());

    // Called inside a pass, before the Socket phase: still not in that same pass.
    heard.clear();
    std::uint64_t innerPass = 0;
    auto once = HostLoop::AddPump(HostLoop::Phase::Input, [&](double) {
        // The pump runs on each pass, so the recorded pass number doubles as a flag that the call
        // has been made. It cannot be 0 here, because passes have already run.
        if (innerPass) return;
        innerPass = HostLoop::Frame();
        // The first connection is still up at this point, so this call also replaces it.
        Connect(peer.port());
    });
    ASSERT_TRUE(PumpUntil([&] { return Count("11") == 1; }));
    HostLoop::RemovePump(once);
    EXPECT_GT(heard[0].pass, innerPass);
    EXPECT_EQ(Count("12") + Count("13"), 0) << "the dropped connection raises nothing";
}

TEST_F(SocketServiceTest, ClosedPortGivesExceptionOnALaterPass) {
    Connect(testsupport::ClosedPort());
    const std::uint64_t callPass = HostLoop::Frame();
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(PumpUntil([&] { return Count("12") == 1; }));
    EXPECT_GT(heard[0].pass, callPass);
    EXPECT_EQ(Count("11"), 0);
    EXPECT_FALSE(SocketService::IsConnected());
    EXPECT_FALSE(SocketService::IsConnecting());
}

TEST_F(SocketServiceTest, NoAddressGivesExceptionOnALaterPass) {
    Call([] {
        SocketService::Connect();
        return 0;
    });
    EXPECT_TRUE(heard.empty());
    // With nothing to dial, one pass is enough for the exception, but it still must not come from
    // inside the call.
    HostLoop::StepFrames(1);
    ASSERT_EQ(Count("12"), 1);
}

TEST_F(SocketServiceTest, SendWhileNotConnectedIsDroppedWithAWarning) {
    EXPECT_FALSE(Send(farm_pb::cmdLoginReq, "x"));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "not connected"));

    LoopbackPeer peer;
    Connect(peer.port());
    // An early message is refused, not kept for later: below, the peer has received exactly one
    // encoded frame, the one sent after connecting.
    EXPECT_FALSE(Send(farm_pb::cmdLoginReq, "early")) << "still connecting";
    ASSERT_TRUE(PumpUntil([&] { return SocketService::IsConnected(); }));
    EXPECT_TRUE(Send(farm_pb::cmdLoginReq, "late"));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    EXPECT_EQ(Frames()[0].payload, "late");
    EXPECT_EQ(peer.received(), MessageFrame::Encode(farm_pb::cmdLoginReq, "late"));
}

TEST_F(SocketServiceTest, EchoExchangeKeepsOrderAndContent) {
    LoopbackPeer peer;
    ASSERT_TRUE(ConnectTo(peer));

    auto record = testsupport::Filled<farm_pb::LoginRsp>(40);  // a record of a few hundred KB
    const std::string big = record.SerializeAsString();
    // Guards the test data: if the filled record became small, the exchange would no longer cover
    // a large frame.
    ASSERT_GT(big.size(), 100'000u);

    farm_pb::LoginReq login;
    login.set_token("abc");
    MessageBuffer body;
    // This overload takes the id as the leading short of the buffer, followed by the body. It must
    // arrive in the same form as a message sent with a separate id.
    body.WriteShort(farm_pb::cmdLoginReq);
    body.WriteBytes(login.SerializeAsString());
    EXPECT_TRUE(Call([&] { return SocketService::Send(body); }));
    EXPECT_TRUE(Send(farm_pb::cmdLoginRsp, big));
    EXPECT_TRUE(Send(farm_pb::cmdBoatRequestLeaveReq, ""));
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Send(static_cast<std::uint16_t>(1000 + i), std::to_string(i)));
    EXPECT_TRUE(Frames().empty()) << "nothing is delivered inside Send";

    // Three messages sent one by one plus the 100 of the loop.
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 103; }));
    auto frames = Frames();
    EXPECT_EQ(frames[0].id, farm_pb::cmdLoginReq);
    EXPECT_EQ(frames[0].payload, login.SerializeAsString());
    EXPECT_EQ(frames[1].id, farm_pb::cmdLoginRsp);
    farm_pb::LoginRsp back;
    ASSERT_TRUE(back.ParseFromString(frames[1].payload));
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(record, back));
    EXPECT_EQ(frames[2].id, farm_pb::cmdBoatRequestLeaveReq);
    EXPECT_EQ(frames[2].payload, "");
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(frames[3 + i].id, 1000 + i);
        EXPECT_EQ(frames[3 + i].payload, std::to_string(i));
    }
    EXPECT_EQ(Count("12") + Count("13"), 0);
}

TEST_F(SocketServiceTest, ReassemblesPartialWritesAndSplitsBursts) {
    LoopbackPeer peer(/*echo=*/false);
    ASSERT_TRUE(ConnectTo(peer));
    const std::string a = MessageFrame::Encode(204, "first");
    // The 5000 byte payload makes the middle frame much longer than its neighbours, the last of
    // which has no payload at all.
    const std::string b = MessageFrame::Encode(206, std::string(5000, 'b'));
    const std::string c = MessageFrame::Encode(253, "");
    const std::string all = a + b + c;

    // Byte by byte, each byte sent on a pass of its own: nothing comes out before the last.
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        // The loop stops one byte short of the end, so the frame stays incomplete until the
        // separate send below.
        peer.SendRaw(std::string(1, a[i]));
        HostLoop::StepFrames(2);
    }
    EXPECT_TRUE(Frames().empty());
    peer.SendRaw(a.substr(a.size() - 1));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    // Then everything at once, then cut in the middle of a length and of an id.
    peer.SendRaw(all);
    // A frame is a 4 byte length, a 2 byte id and the payload, so these 2 bytes are half of the
    // next length. The three whole frames before them must come out without waiting for the rest.
    peer.SendRaw(all.substr(0, 2));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 4; }));
    // The first frame is 4 + 2 + 5 = 11 bytes, so this sends bytes 2 to 15: its last 9 bytes, then
    // the length and one id byte of the second frame. The next send starts at byte 16, with the
    // other id byte.
    peer.SendRaw(all.substr(2, a.size() + 3));
    peer.SendRaw(all.substr(a.size() + 5));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 7; }));

    // The frame sent byte by byte, then the whole set twice.
    const std::vector<std::pair<int, std::size_t>> want = {{204, 5}, {204, 5}, {206, 5000}, {253, 0},
                                                           {204, 5}, {206, 5000}, {253, 0}};
    auto frames = Frames();
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(frames[i].id, want[i].first) << i;
        EXPECT_EQ(frames[i].payload.size(), want[i].second) << i;
    }
    EXPECT_EQ(Count("12"), 0);
}

TEST_F(SocketServiceTest, BadLengthGivesExceptionAndALaterConnectWorks) {
    LoopbackPeer peer(/*echo=*/false);
    ASSERT_TRUE(ConnectTo(peer));
    std::string oversize = MessageFrame::Encode(204, "fine");
    // Read high byte first, 0x00400001 is 4194305, the number the log line must show. The explicit
    // size is needed because the literal starts with a zero byte, where a plain C string would
    // end.
    oversize += std::string("\x00\x40\x00\x01", 4);  // 4 MiB + 1
    // After a bad length there is no telling where the next frame starts, so this well-formed one
    // must not be delivered.
    oversize += MessageFrame::Encode(206, "never");
    peer.SendRaw(oversize);
    ASSERT_TRUE(PumpUntil([&] { return Count("12") == 1; }));
    ASSERT_EQ(Frames().size(), 1u) << "frames before the bad length are still delivered";
    EXPECT_EQ(Frames()[0].payload, "fine");
    EXPECT_FALSE(SocketService::IsConnected());
    EXPECT_TRUE(PlatformLog::Contains("bad frame length 4194305"));
    ASSERT_TRUE(PumpUntil([&] { return peer.peerClosed(); })) << "the client closed its side";

    // A length below 2 fails the same way.
    heard.clear();
    ASSERT_TRUE(ConnectTo(peer));
    // The length counts the 2 id bytes, so a length of 1 cannot even hold an id.
    peer.SendRaw(std::string("\x00\x00\x00\x01\x07", 5));
    ASSERT_TRUE(PumpUntil([&] { return Count("12") == 1; }));

    // And the client can connect again and talk.
    heard.clear();
    ASSERT_TRUE(ConnectTo(peer));
    // One connection for the oversized length, one for the short length and this one.
    EXPECT_EQ(peer.accepted(), 3);
    peer.SendRaw(MessageFrame::Encode(311, std::string("\x08\x00", 2)));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    EXPECT_EQ(Frames()[0].id, 311);
}

TEST_F(SocketServiceTest, PeerCloseGivesDisconnectAfterTheFramesBeforeIt) {
    LoopbackPeer peer(/*echo=*/false);
    ASSERT_TRUE(ConnectTo(peer));
    peer.SendRaw(MessageFrame::Encode(297, "a") + MessageFrame::Encode(318, "b"));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 2; }));
    peer.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return Count("13") == 1; }));
    // The frames were already in the list, so the disconnect has to be its last entry.
    EXPECT_EQ(heard.back().what, "13");
    EXPECT_EQ(Count("12"), 0);
    EXPECT_FALSE(SocketService::IsConnected());
}

TEST_F(SocketServiceTest, NewConnectDropsTheOldConnectionSilently) {
    LoopbackPeer first(/*echo=*/false);
    LoopbackPeer second(/*echo=*/false);
    ASSERT_TRUE(ConnectTo(first));
    heard.clear();
    Connect(second.port());
    // What the old peer sends or does now is never heard.
    first.SendRaw(MessageFrame::Encode(204, "old"));
    first.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return Count("11") == 1 && second.connected(); }));
    // Extra passes give the old peer's frame and close a chance to show up if the service still
    // listened to them.
    HostLoop::StepFrames(5);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(Frames().empty());
    second.SendRaw(MessageFrame::Encode(206, "new"));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    EXPECT_EQ(Frames()[0].payload, "new");
}

TEST_F(SocketServiceTest, CloseRaisesNothingAndStopsDelivery) {
    LoopbackPeer peer(/*echo=*/false);
    ASSERT_TRUE(ConnectTo(peer));
    peer.SendRaw(MessageFrame::Encode(204, "late"));
    SocketService::Close();
    EXPECT_FALSE(SocketService::IsConnected());
    HostLoop::StepFrames(5);
    // Lets the peer do its side of the work between the passes, so that late bytes would have had
    // time to arrive.
    peer.Poll();
    HostLoop::StepFrames(5);
    EXPECT_EQ(heard.size(), 1u) << "only the first connected event";
    EXPECT_FALSE(Send(204, "x"));
    ASSERT_TRUE(PumpUntil([&] { return peer.peerClosed(); }));
}

TEST_F(SocketServiceTest, SinkThatClosesStopsTheRestOfTheBurst) {
    LoopbackPeer peer(/*echo=*/false);
    ASSERT_TRUE(ConnectTo(peer));
    // Replaces the fixture's sink with one that closes the connection during delivery. All three
    // frames go out in one write, so the service has to notice the close before it hands over the
    // second.
    SocketService::SetFrameSink([this](std::uint16_t id, MessageBuffer& buf) {
        Note({"frame", id, std::string(buf.ReadBytes())});
        SocketService::Close();
    });
    peer.SendRaw(MessageFrame::Encode(204, "1") + MessageFrame::Encode(206, "2") + MessageFrame::Encode(208, "3"));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    HostLoop::StepFrames(5);
    EXPECT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Count("12") + Count("13"), 0);
}

TEST_F(SocketServiceTest, ListenerMayReconnectFromTheLostEvent) {
    LoopbackPeer peer(/*echo=*/false);
    int attempts = 0;
    EventHub::AddListener(SocketService::kEventException, [&](const EventArgs&) {
        // Connects from inside the event itself, without the guard. The count limits it to the
        // first failure, so a second one would show as a failed test and not as an endless retry.
        if (++attempts == 1) SocketService::Connect(kLocal, peer.port());
    });
    Connect(testsupport::ClosedPort());
    ASSERT_TRUE(PumpUntil([&] { return Count("11") == 1; }));
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(SocketService::IsConnected());
}

}  // namespace

TEST_F(SocketServiceTest, ASinkThatReplacesItselfFinishesItsCall) {
    // Reports its own destruction through the pointer, which shows when the service lets go of the
    // sink that owns it.
    struct Flag {
        bool* gone;
        ~Flag() { *gone = true; }
    };
    LoopbackPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    // Starts as true, so the check below also fails if the first sink never ran.
    bool firstGone = false, goneDuringItsCall = true;
    std::vector<std::uint16_t> byFirst, bySecond;
    // The flag sits behind a shared pointer because a sink may be copied on its way into the
    // service: it fires once, with the last copy, and not for each temporary.
    SocketService::SetFrameSink([&, flag = std::shared_ptr<Flag>(new Flag{&firstGone})](std::uint16_t id, MessageBuffer&) {
        // Both pointers are copied to locals before the swap, so they need not be fetched from the
        // closure once it has been replaced.
        bool* gone = flag->gone;
        auto* seen = &byFirst;
        SocketService::SetFrameSink([&](std::uint16_t next, MessageBuffer&) { bySecond.push_back(next); });
        goneDuringItsCall = *gone;
        seen->push_back(id);
    });
    EXPECT_TRUE(Send(301, "a"));
    EXPECT_TRUE(Send(302, "b"));
    // The peer echoes in order: 301 reaches the first sink, which installs the second, and 302
    // goes to that one.
    ASSERT_TRUE(PumpUntil([&] { return bySecond.size() == 1; }));
    EXPECT_FALSE(goneDuringItsCall);
    // The old sink outlives its own call but is not kept beyond it.
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(byFirst, (std::vector<std::uint16_t>{301}));
    EXPECT_EQ(bySecond, (std::vector<std::uint16_t>{302}));
}
