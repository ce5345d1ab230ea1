#include "platform/MessageBuffer.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Support/FilledMessage.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

struct Popped {
    std::uint16_t id;
    std::string payload;
    bool operator==(const Popped&) const = default;
};

std::vector<Popped> Drain(FrameReader& r) {
    std::vector<Popped> out;
    while (auto f = r.Next()) out.push_back({f->id, std::string(f->payload)});
    return out;
}

TEST(MessageBufferTest, GoldenFrames) {
    farm_pb::LoginReq login;
    login.set_token("abc");
    EXPECT_EQ(MessageFrame::Encode(farm_pb::cmdLoginReq, login.SerializeAsString()),
              Bytes({0, 0, 0, 7, 0x00, 0xC9, 0x0A, 0x03, 'a', 'b', 'c'}));

    farm_pb::PlantCropsReq plant;
    plant.set_index(1);
    plant.set_objid(1001);
    plant.set_cropid(101);
    EXPECT_EQ(MessageFrame::Encode(farm_pb::cmdPlantCropsReq, plant.SerializeAsString()),
              Bytes({0, 0, 0, 9, 0x00, 0xCD, 0x08, 0x01, 0x10, 0xE9, 0x07, 0x18, 0x65}));

    // A message with no field set: the length counts only the id.
    EXPECT_EQ(MessageFrame::Encode(farm_pb::cmdBoatRequestLeaveReq, ""), Bytes({0, 0, 0, 2, 0x01, 0x45}));

    // The body written into a MessageBuffer frames to the same bytes.
    MessageBuffer body;
    body.WriteShort(farm_pb::cmdLoginReq);
    body.WriteBytes(login.SerializeAsString());
    std::string out;
    ASSERT_TRUE(MessageFrame::AppendBody(out, body.Bytes()));
    EXPECT_EQ(out, MessageFrame::Encode(farm_pb::cmdLoginReq, login.SerializeAsString()));
}

TEST(MessageBufferTest, WriterRefusesWhatTheReaderWouldRefuse) {
    std::string out = "x";
    EXPECT_FALSE(MessageFrame::AppendBody(out, "\x01"));
    EXPECT_FALSE(MessageFrame::Append(out, 1, std::string(MessageFrame::kMaxPayload + 1, 'p')));
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(MessageFrame::Append(out, 1, std::string(MessageFrame::kMaxPayload, 'p')));
    EXPECT_EQ(out.size(), 1 + MessageFrame::kLengthSize + MessageFrame::kMaxLength);
}

TEST(MessageBufferTest, ReadAndWriteTheBuffer) {
    MessageBuffer b;
    b.WriteShort(0xABCD);
    b.WriteBytes("xyz");
    EXPECT_EQ(b.Bytes(), Bytes({0xAB, 0xCD, 'x', 'y', 'z'}));
    EXPECT_EQ(b.ReadShort(), 0xABCD);
    EXPECT_EQ(b.ReadBytes(), "xyz");
    EXPECT_EQ(b.ReadBytes(), "");
    EXPECT_EQ(b.ReadShort(), std::nullopt);
    b.Assign("\x01");
    EXPECT_EQ(b.ReadShort(), std::nullopt) << "one byte is not a 16-bit value";
    EXPECT_EQ(b.ReadBytes(), "\x01");
}

TEST(MessageBufferTest, FullPlayerRecordByteByByteAndInOneBurst) {
    auto rsp = testsupport::Filled<farm_pb::LoginRsp>();
    const std::string payload = rsp.SerializeAsString();
    const std::string login = MessageFrame::Encode(farm_pb::cmdLoginRsp, payload);
    const std::string before = MessageFrame::Encode(farm_pb::cmdSpeakRsp, std::string("\x08\x00", 2));
    const std::string after = MessageFrame::Encode(farm_pb::cmdExchangeEvent, "");

    auto checkRecord = [&](const Popped& p) {
        EXPECT_EQ(p.id, farm_pb::cmdLoginRsp);
        farm_pb::LoginRsp back;
        ASSERT_TRUE(back.ParseFromString(p.payload));
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(rsp, back));
    };

    FrameReader slow;
    std::vector<Popped> got;
    for (char c : login) {
        slow.Feed(&c, 1);
        for (auto& p : Drain(slow)) got.push_back(p);
    }
    ASSERT_EQ(got.size(), 1u);
    checkRecord(got[0]);
    EXPECT_EQ(slow.Buffered(), 0u);

    FrameReader burst;
    burst.Feed(before + login + after);
    got = Drain(burst);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Popped{farm_pb::cmdSpeakRsp, std::string("\x08\x00", 2)}));
    checkRecord(got[1]);
    EXPECT_EQ(got[2], (Popped{farm_pb::cmdExchangeEvent, ""}));
}

TEST(MessageBufferTest, SplitsAtEveryPositionReassemble) {
    const std::string stream = MessageFrame::Encode(7, "abc") + MessageFrame::Encode(8, "") +
                               MessageFrame::Encode(65535, std::string(300, 'z'));
    const std::vector<Popped> want = {{7, "abc"}, {8, ""}, {65535, std::string(300, 'z')}};
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameReader r;
        std::vector<Popped> got;
        r.Feed(stream.substr(0, cut));
        for (auto& p : Drain(r)) got.push_back(p);
        // The second part received straight into the reader.
        std::string rest = stream.substr(cut);
        char* room = r.Prepare(rest.size() + 10);
        std::copy(rest.begin(), rest.end(), room);
        r.Commit(rest.size());
        for (auto& p : Drain(r)) got.push_back(p);
        EXPECT_EQ(got, want);
        EXPECT_FALSE(r.Failed());
    }
}

TEST(MessageBufferTest, BadLengthsBreakTheStreamUntilReset) {
    struct Case {
        std::uint32_t n;
        FrameReader::Error error;
    };
    const Case cases[] = {
        {0, FrameReader::Error::LengthTooSmall},
        {1, FrameReader::Error::LengthTooSmall},
        {MessageFrame::kMaxLength + 1, FrameReader::Error::LengthTooLarge},
        {0xFFFFFFFFu, FrameReader::Error::LengthTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        FrameReader r;
        std::string bad = Bytes({int(c.n >> 24), int((c.n >> 16) & 0xff), int((c.n >> 8) & 0xff), int(c.n & 0xff)});
        r.Feed(MessageFrame::Encode(5, "ok") + bad);
        auto first = r.Next();
        ASSERT_TRUE(first.has_value()) << "frames before the bad one still come out";
        EXPECT_EQ(first->payload, "ok");
        EXPECT_FALSE(r.Next().has_value());
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(r.BadLength(), c.n);
        // Sticky: good bytes after the error are ignored.
        r.Feed(MessageFrame::Encode(6, ""));
        EXPECT_FALSE(r.Next().has_value());
        EXPECT_TRUE(r.Failed());
        r.Reset();
        r.Feed(MessageFrame::Encode(6, ""));
        auto again = r.Next();
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->id, 6);
    }
}

TEST(MessageBufferTest, LargestFrameIsAcceptedAndTheCapIsChecked) {
    FrameReader r;
    r.Feed(MessageFrame::Encode(9, std::string(MessageFrame::kMaxPayload, 'q')));
    auto f = r.Next();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->payload.size(), MessageFrame::kMaxPayload);

    // The length is refused as soon as its four bytes are in, without waiting for the body.
    FrameReader small(100);
    small.Feed(Bytes({0, 0, 0, 101}));
    EXPECT_FALSE(small.Next().has_value());
    EXPECT_EQ(small.error(), FrameReader::Error::LengthTooLarge);
}

}  // namespace
