#include "platform/EventHub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A holder of static lifetime whose destructor runs at exit after the hub's own statics (this
// file's statics are set up before those of the platform library), as the UI root's screens do.
std::optional<EventHub::Subscription> g_heldUntilExit;

}  // namespace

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

TEST(EventHub, AListenerWhoseCapturesRemoveAnotherIsSweptOnce) {
    // The first listener's captures hold the subscription of the second; the third stays, so
    // the sweep that frees the first moves the third while the subscription removes the second.
    struct Case {
        const char* name;
        std::function<void(EventHub::ListenerId first)> remove;
    };
    const std::vector<Case> cases = {
        {"RemoveListener", [](EventHub::ListenerId id) { EventHub::RemoveListener(id); }},
        {"RemoveListener during a broadcast",
         [](EventHub::ListenerId id) {
             EventHub::Subscription remover("other", [id](const EventArgs&) { EventHub::RemoveListener(id); });
             EventHub::Broadcast("other");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int second = 0, third = 0;
        auto held = std::make_shared<EventHub::Subscription>("310", [&](const EventArgs&) { ++second; });
        const auto first = EventHub::AddListener("310", [held](const EventArgs&) {});
        EventHub::Subscription stays("310", [&](const EventArgs&) { ++third; });
        held.reset();
        c.remove(first);
        EventHub::Broadcast("310");
        EXPECT_EQ(second, 0);
        EXPECT_EQ(third, 1);
        EXPECT_EQ(EventHub::ListenerCount("310"), 1u);
    }
    // Clearing everything destroys listeners whose captures remove others.
    auto held = std::make_shared<EventHub::Subscription>("311", [](const EventArgs&) {});
    EventHub::AddListener("312", [held](const EventArgs&) {});
    held.reset();
    EventHub::Clear();
    EXPECT_EQ(EventHub::ListenerCount("311"), 0u);
    EXPECT_EQ(EventHub::ListenerCount("312"), 0u);
}

TEST(EventHub, ASubscriptionHeldUntilExitIsRemovedCleanlyAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Other names too, so the removal walks the listeners of the whole hub.
            EventHub::AddListener("401", [](const EventArgs&) {});
            g_heldUntilExit.emplace("402", [](const EventArgs&) {});
            EventHub::AddListener("403", [](const EventArgs&) {});
            std::exit(EventHub::ListenerCount("402") == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
