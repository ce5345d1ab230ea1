// The HUD's side panels over the farm (the friend strip, the chat panel, the build shop): each
// holds its own touch-lock rectangle, so a panel that closes, or the strip's release a moment
// after its slide, frees only its own; and each rectangle covers its panel as drawn, in device
// pixels, on the design screen and on one twice its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/HudFixture.h"
#include "View/ChatPanel.h"
#include "View/FriendPanel.h"
#include "View/MainScene.h"
#include "View/ShopPanel.h"
#include "platform/AppEnvironment.h"

namespace {

enum class Panel { Strip, Chat, Shop };
enum class Op { Open, Close };
struct Step {
    Op op;
    Panel panel;
};

// Points of the panels as drawn when open, in canvas units (the design screen): the strip's
// body lies between heights 50 and 204 across the screen, the chat panel over the left 500
// units, the build shop's content over the left 420, each the whole screen high.
Vec2 Inside(Panel p) {
    switch (p) {
        case Panel::Strip: return {1000, 120};
        case Panel::Chat: return {460, 450};  // beside the shop's content
        case Panel::Shop: return {200, 450};
    }
    return {};
}

class SidePanelLockTest : public HudFixture {
protected:
    // The device pixels of a canvas point: the interface canvas scales with the screen.
    static Vec2 Device(Vec2 canvas) {
        const AppEnvironment::Settings& s = AppEnvironment::Get();
        const float k = std::min(s.screenWidth / 1334.0f, s.screenHeight / 750.0f);
        return canvas * k;
    }
    static bool FarmIgnores(Vec2 canvas) { return MainScene::IsLock(Device(canvas)); }
    static void Apply(Step s) {
        const bool open = s.op == Op::Open;
        switch (s.panel) {
            case Panel::Strip: open ? FriendPanel::ShowFriendPanel() : FriendPanel::CloseFriendPanel(); break;
            case Panel::Chat: open ? ChatPanel::ShowChatPanel() : ChatPanel::CloseChatPanel(); break;
            case Panel::Shop: open ? ShopPanel::OpenShopPanel() : ShopPanel::CloseShopPanel(); break;
        }
        Advance(0.3);  // the slides, and the strip's release 0.1 s after its own
    }
    static bool IsOpen(Panel p) {
        switch (p) {
            case Panel::Strip: return FriendPanel::IsOpen();
            case Panel::Chat: return ChatPanel::IsOpen();
            case Panel::Shop: return ShopPanel::IsOpen();
        }
        return false;
    }
};

// ---- each panel its own rectangle ------------------------------------------------------------------

struct OwnerCase {
    const char* name;
    std::vector<Step> steps;
    Panel open;   // the panel left open: its background stays the panel's
    Panel freed;  // a panel closed on the way: the farm under it takes touches again
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class SidePanelOwnLock : public SidePanelLockTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(SidePanelOwnLock, AClosingPanelFreesOnlyItsOwnRectangle) {
    const OwnerCase& c = GetParam();
    ASSERT_FALSE(FarmIgnores(Inside(c.open)));
    for (const Step& s : c.steps) Apply(s);
    ASSERT_TRUE(IsOpen(c.open));
    ASSERT_FALSE(IsOpen(c.freed));
    EXPECT_TRUE(FarmIgnores(Inside(c.open)));
    EXPECT_FALSE(FarmIgnores(Inside(c.freed)));
    EXPECT_FALSE(FarmIgnores({1000, 500}));  // the farm beside every panel
}

INSTANTIATE_TEST_SUITE_P(
    Panels, SidePanelOwnLock,
    ::testing::Values(
        OwnerCase{"StripOpenedOverTheChatThenTheChatCloses",
                  {{Op::Open, Panel::Chat}, {Op::Open, Panel::Strip}, {Op::Close, Panel::Chat}},
                  Panel::Strip, Panel::Chat},
        // Opening the chat closes the strip, whose release comes 0.1 s later.
        OwnerCase{"ChatOpenedOverTheStrip", {{Op::Open, Panel::Strip}, {Op::Open, Panel::Chat}}, Panel::Chat,
                  Panel::Strip},
        OwnerCase{"ShopOpenedOverTheStrip", {{Op::Open, Panel::Strip}, {Op::Open, Panel::Shop}}, Panel::Shop,
                  Panel::Strip},
        OwnerCase{"StripOpenedOverTheShopThenTheShopCloses",
                  {{Op::Open, Panel::Shop}, {Op::Open, Panel::Strip}, {Op::Close, Panel::Shop}},
                  Panel::Strip, Panel::Shop},
        OwnerCase{"ShopOpenedOverTheChat", {{Op::Open, Panel::Chat}, {Op::Open, Panel::Shop}}, Panel::Shop,
                  Panel::Chat}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the rectangle covers the panel as drawn, in device pixels -----------------------------------

struct CoverCase {
    const char* name;
    Panel panel;
    std::vector<Vec2> inside;   // canvas points on the panel as drawn
    std::vector<Vec2> outside;  // canvas points of the farm just beyond it
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class SidePanelCover : public SidePanelLockTest,
                       public ::testing::WithParamInterface<std::tuple<CoverCase, int>> {};

TEST_P(SidePanelCover, TheLockCoversThePanelAsDrawn) {
    const auto& [c, times] = GetParam();
    AppEnvironment::Settings s = AppEnvironment::Get();
    s.screenWidth = 1334 * times;
    s.screenHeight = 750 * times;
    AppEnvironment::Set(s);
    Apply({Op::Open, c.panel});
    ASSERT_TRUE(IsOpen(c.panel));
    for (Vec2 p : c.inside) EXPECT_TRUE(FarmIgnores(p)) << "at canvas (" << p.x << ", " << p.y << ")";
    for (Vec2 p : c.outside) EXPECT_FALSE(FarmIgnores(p)) << "at canvas (" << p.x << ", " << p.y << ")";
    Apply({Op::Close, c.panel});
    for (Vec2 p : c.inside) EXPECT_FALSE(FarmIgnores(p)) << "after closing, at canvas (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SidePanelCover,
    ::testing::Combine(
        ::testing::Values(CoverCase{"Strip", Panel::Strip, {{5, 55}, {1330, 200}, {667, 120}}, {{1000, 230}}},
                          CoverCase{"Chat", Panel::Chat, {{5, 5}, {495, 745}, {250, 375}}, {{510, 600}}},
                          CoverCase{"Shop", Panel::Shop, {{5, 5}, {415, 745}, {200, 375}}, {{430, 100}}}),
        ::testing::Values(1, 2)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 1 ? "OnTheDesignScreen"
                                                                                         : "OnATwiceAsLargeScreen");
    });

}  // namespace
