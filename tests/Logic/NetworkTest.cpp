/*
 * Feeds raw frames to Network::OnSocket and follows them out as EventHub events named by the
 * decimal message id, which listeners decode with Network::ReadMessage. The other tests cover what
 * surrounds that path: the dispatch table, the common result rule, the host's notices and the
 * forwarding of protobuf's log. Network, EventHub and PlatformLog are used without an instance, so
 * state set by one test can still be there for the next in the same process.
 */
#include "Logic/Network.h"

#include <gtest/gtest.h>

#include <google/protobuf/stubs/logging.h>

#include <set>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"

namespace {

// Records event names in the order they arrive. The callbacks capture this, so a Heard must stay
// where it is once Listen has been called; a copy or move would leave them writing to the old
// object.
struct Heard {
    std::vector<std::string> names;
    std::vector<EventHub::Subscription> subs;
    void Listen(std::string name) {
        subs.emplace_back(name, [this, name](const EventArgs&) { names.push_back(name); });
    }
};

}  // namespace

TEST(Network, FramesBecomeEventsOnlyForMessageIdsOfTheSchema) {
    Heard heard;
    for (const char* n : {"11", "12", "13", "14", "15", "11001", "11002", "0", "204", "336"}) heard.Listen(n);
    PlatformLog::SetEcho(false);
    // Ids outside the schema, among them the connection keys and the client's own notices.
    for (std::uint16_t id : {11, 12, 13, 14, 15, 11001, 11002, 0, 65535}) {
        MessageBuffer buf(std::string("\x08\x01", 2));
        Network::OnSocket(id, buf);
    }
    // 204 and 336 are subscribed already, so an empty list here also shows that no foreign id was
    // turned into one of them.
    EXPECT_TRUE(heard.names.empty());

    MessageBuffer buf;
    Network::OnSocket(204, buf);
    Network::OnSocket(336, buf);  // an id of the schema without a handler: heard by nobody else
    EXPECT_EQ(heard.names, (std::vector<std::string>{"204", "336"}));
}

TEST(Network, HandlersReadTheFramePayloadAndRefuseAMalformedOne) {
    farm_pb::PlantCropsRsp sent;
    sent.set_index(41);
    sent.set_result(0);
    int good = 0, bad = 0;
    // The event is raised for both frames; it is ReadMessage, inside the listener, that turns the
    // malformed one down.
    EventHub::Subscription sub("206", [&](const EventArgs& args) {
        farm_pb::PlantCropsRsp rsp;
        if (Network::ReadMessage(args, rsp)) {
            ++good;
            EXPECT_EQ(rsp.index(), 41);
        } else {
            ++bad;
            EXPECT_FALSE(rsp.has_index());
        }
    });
    MessageBuffer ok(sent.SerializeAsString());
    Network::OnSocket(206, ok);
    PlatformLog::SetEcho(false);
    // 0x08 announces a varint field, and 0x96 has its top bit set, which promises another byte
    // that never comes.
    MessageBuffer broken(std::string("\x08\x96", 2));  // a varint cut short
    Network::OnSocket(206, broken);
    EXPECT_EQ(good, 1);
    EXPECT_EQ(bad, 1);
    EXPECT_FALSE(Network::ReadMessage({}, sent)) << "an event without its frame";
}

TEST(Network, EveryListenerOfAReplyReadsTheWholeMessage) {
    farm_pb::PlantCropsRsp sent;
    sent.set_index(7);
    // Non-zero on purpose: a message decoded from an already consumed buffer could show result 0,
    // which CheckResult takes as success.
    sent.set_result(203);
    std::vector<int> results;
    auto listener = [&](const EventArgs& args) {
        farm_pb::PlantCropsRsp rsp;
        // A failed ASSERT leaves just this lambda, so the result is not recorded and the
        // comparison at the end fails as well.
        ASSERT_TRUE(Network::ReadMessage(args, rsp));
        results.push_back(rsp.result());
    };
    EventHub::Subscription first("206", listener), second("206", listener);
    MessageBuffer buf(sent.SerializeAsString());
    Network::OnSocket(206, buf);
    EXPECT_EQ(results, (std::vector<int>{203, 203})) << "a later listener must not read an empty success";
}

TEST(Network, TheCodecsComplaintsGoToTheClientLogAsWarnings) {
    Network::Start();
    PlatformLog::SetEcho(false);
    PlatformLog::StartCapture();
    // Written through protobuf's own macro: its ERROR has to arrive as a Warn line carrying the
    // "protobuf: " prefix.
    GOOGLE_LOG(ERROR) << "String field contains invalid UTF-8 data";
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "protobuf: String field contains invalid UTF-8"));
}

TEST(Network, TheDispatchTableHoldsTheRepliesAndPushesOfTheSchema) {
    const auto table = Network::DispatchTable();
    ASSERT_EQ(table.size(), 73u);
    std::set<std::uint16_t> ids;
    for (const auto& row : table) {
        const auto* info = MessageTable::Find(row.id);
        // Must stop the test here, since info is dereferenced next.
        ASSERT_NE(info, nullptr) << row.id;
        EXPECT_EQ(info->className, row.name);
        EXPECT_TRUE(MessageTable::IsServerMessage(row.id)) << row.name;
        EXPECT_TRUE(ids.insert(row.id).second) << "twice: " << row.id;
    }
    EXPECT_FALSE(ids.count(farm_pb::cmdLoginRsp)) << "the login screen handles the login reply itself";
    EXPECT_FALSE(ids.count(farm_pb::cmdUpdateTutorialdataRsp));
    // The set is ordered, so rbegin is the highest id; the size asserted above guarantees that
    // there is one.
    EXPECT_LT(*ids.rbegin(), 11001);
}

// Start has to be repeatable: a second listener on a connection key would handle every connection
// event twice.
TEST(Network, StartRegistersTheConnectionListenersOnce) {
    Network::Start();
    Network::Start();
    for (const char* n : {"11", "12", "13"}) EXPECT_EQ(EventHub::ListenerCount(n), 1u) << n;
}

TEST(Network, HostNoticesAreLoggedAndOnlyTheTwoQuitKeysBroadcast) {
    Heard heard;
    for (const char* n : {"isEeadyQuitGame", "isCancelQuitGame", "somethingElse"}) heard.Listen(n);
    PlatformLog::StartCapture();
    Network::NativeCalled("isEeadyQuitGame", "1");
    // Sent between the two quit keys and subscribed to like them, so a broadcast would show up in
    // the middle of the list.
    Network::NativeCalled("somethingElse", "x");
    Network::NativeCalled("isCancelQuitGame", "0");
    EXPECT_EQ(heard.names, (std::vector<std::string>{"isEeadyQuitGame", "isCancelQuitGame"}));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "somethingElse"));
    PlatformLog::StopCapture();
}

TEST(Network, TheCommonReplyRuleAcceptsOnlyResultZero) {
    EXPECT_TRUE(Network::CheckResult(0));
    PlatformLog::SetEcho(false);
    EXPECT_FALSE(Network::CheckResult(203));
    EXPECT_FALSE(Network::CheckResult(-1));
}

TEST(Network, EventNamesAreTheDecimalId) {
    EXPECT_EQ(Network::MessageEventName(204), "204");
    EXPECT_EQ(Network::MessageEventName(7), "7");
    EXPECT_EQ(Network::MessageEventName(353), "353");
}
