#include "platform/EventHub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EventHub, ListenerRemovingItselfAndAddingAnotherDuringBroadcast) {
    std::vector<std::string> calls;
    EventHub::ListenerId first = 0;
    first = EventHub::AddListener("205", [&](const EventArgs&) {
        calls.push_back("first");
        EventHub::RemoveListener(first);
        EventHub::AddListener("205", [&](const EventArgs&) { calls.push_back("added"); });
    });
    EventHub::AddListener("205", [&](const EventArgs& a) { calls.push_back("second:" + EventHub::Arg<std::string>(a, 0)); });

    EventHub::Broadcast("205", {std::string("x")});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second:x"}));

    calls.clear();
    EventHub::Broadcast("205", {std::string("y")});
    EXPECT_EQ(calls, (std::vector<std::string>{"second:y", "added"}));
    EXPECT_EQ(EventHub::ListenerCount("205"), 2u);
}

TEST(EventHub, ListenerRemovedByAnEarlierOneIsNotCalled) {
    int later = 0;
    EventHub::ListenerId second = 0;
    EventHub::AddListener("11", [&](const EventArgs&) { EventHub::RemoveListener(second); });
    second = EventHub::AddListener("11", [&](const EventArgs&) { ++later; });
    EventHub::Broadcast("11");
    EventHub::Broadcast("11");
    EXPECT_EQ(later, 0);
}

TEST(EventHub, RemoveListenersOfANameDuringItsBroadcast) {
    int calls = 0;
    EventHub::AddListener("12", [&](const EventArgs&) { ++calls; EventHub::RemoveListeners("12"); });
    EventHub::AddListener("12", [&](const EventArgs&) { ++calls; });
    EventHub::Broadcast("12");
    EventHub::Broadcast("12");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(EventHub::ListenerCount("12"), 0u);
}

TEST(EventHub, SubscriptionRemovesOnScopeExit) {
    int calls = 0;
    {
        EventHub::Subscription s("13", [&](const EventArgs&) { ++calls; });
        EventHub::Broadcast("13");
    }
    EventHub::Broadcast("13");
    EXPECT_EQ(calls, 1);
}
