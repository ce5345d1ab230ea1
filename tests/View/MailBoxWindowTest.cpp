// The advert newspaper and its page-curl book on the manual clock: the fold geometry as plain
// functions, the pages drawn from the adverts, drags through the gesture service, the opening
// turn, reopening, taps and the paid refresh.
#include <gtest/gtest.h>

#include <cmath>

#include "Controller/SoundCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/RoadsideShopInfo.h"
#include "Support/PlayerState.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MailBoxWindow.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SoundService.h"
#include "platform/UiWidgets.h"

namespace {

using Mode = MailBoxWindow::FlipMode;
// The trailing slash lets child names be appended directly; BookNode() strips it to get the book
// itself.
constexpr const char* kBook = "PopUpRoot/MailBoxWindow/Book/";
// Tolerance in layout units for results computed in float; checks that add up more rounding pass a
// wider one of their own.
constexpr float kEps = 0.01f;

// With these sizes the fixed points are whole numbers: the bottom corners R and L lie at (450,
// -280) and (-450, -280), and the origin is the middle of the binding.
MailBoxWindow::Geometry Geo() { return MailBoxWindow::Geometry::Of({900, 560}); }  // w 450, H 560

// ---- geometry ------------------------------------------------------------------------------

TEST(MailBoxGeometry, TheCornerIsHeldByTheTwoCircles) {
    // S is the bottom of the binding (0, -280) with radius1 = 450, and T is its top (0, 280) with
    // radius2 = sqrt(450² + 560²), about 718.4. A page corner cannot get farther from either point
    // without the paper stretching. Straight up, for example, the limit is -280 + 450 = 170.
    const auto g = Geo();
    struct Case {
        const char* what;
        Vec2 follow, corner;
    } cases[] = {
        {"inside both", {200, -100}, {200, -100}},
        {"beyond radius1, to the right", {900, -280}, {450, -280}},
        {"beyond radius1, straight up", {0, 400}, {0, 170}},
        {"beyond radius2, far below", {0, -5000}, {0, 280 - std::sqrt(450.0f * 450 + 560 * 560)}},
    };
    for (const Case& c : cases) {
        const Vec2 got = MailBoxWindow::ConstrainCorner(c.follow, g);
        EXPECT_NEAR(got.x, c.corner.x, kEps) << c.what;
        EXPECT_NEAR(got.y, c.corner.y, kEps) << c.what;
    }
    // These points lie far out in mixed directions, where no exact answer is written down. Only
    // the rule is checked: the result must satisfy both circles at once, so the pull towards one
    // centre must not push the corner out of the other circle.
    for (Vec2 far : {Vec2{3000, -3000}, Vec2{-5000, 200}, Vec2{10, -9000}}) {
        const Vec2 c = MailBoxWindow::ConstrainCorner(far, g);
        EXPECT_LE((c - g.S).Length(), g.radius1 + kEps);
        EXPECT_LE((c - g.T).Length(), g.radius2 + kEps);
    }
}

TEST(MailBoxGeometry, TheFoldMeetsTheBottomEdgeAndStaysOnItsSideOfTheBinding) {
    const auto g = Geo();
    // On the bottom edge: the fold is the vertical bisector of C and R.
    auto f = MailBoxWindow::FoldOf({150, -280}, g.R, g);
    // C is at x = 150 and R at x = 450 on the same height, so the bisector is vertical at (150 +
    // 450) / 2 = 300.
    EXPECT_NEAR(f.t1.x, 300, kEps);
    EXPECT_NEAR(f.t1.y, -280, kEps);
    // Lifted corner: t1 is where the bisector of C and R meets the bottom line.
    const Vec2 C{300, 0};
    f = MailBoxWindow::FoldOf(C, g.R, g);
    // Any point on the bisector is equally far from C and R. Here t1.x comes to about 113.7, which
    // gives a distance of about 336.3 to both; the tolerance is wider because two square roots are
    // compared.
    EXPECT_NEAR((f.t1 - C).Length(), (f.t1 - g.R).Length(), 0.1f);
    EXPECT_NEAR(f.t1.y, -280, kEps);
    // A fold that would cross the binding is held at it.
    f = MailBoxWindow::FoldOf({-300, 100}, g.R, g);
    // Unclamped, this bisector would meet the bottom line at about x = -21.3, on the far side of
    // the binding. The case below with L is its mirror image, at about +21.3, so both signs of the
    // clamp are covered.
    EXPECT_NEAR(f.t1.x, 0, kEps);
    f = MailBoxWindow::FoldOf({300, 100}, g.L, g);
    EXPECT_NEAR(f.t1.x, 0, kEps);
    // Straight above the start corner (dx = 0) the fold stays a few page widths out.
    for (Vec2 K : {g.R, g.L}) {
        // With C directly above K the bisector is horizontal and never meets the bottom line, so a
        // plain intersection would divide by zero. The result must stay finite and within
        // kFoldReach page widths.
        f = MailBoxWindow::FoldOf({K.x, 100}, K, g);
        EXPECT_TRUE(std::isfinite(f.t1.x) && std::isfinite(f.g));
        EXPECT_LE(std::abs(f.t1.x), MailBoxWindow::kFoldReach * g.w + kEps);
        EXPECT_GE(f.t1.x * K.x, 0);  // on K's side
    }
}

TEST(MailBoxGeometry, AReleasedPageFallsBackOnlyNearItsOwnCorner) {
    const auto g = Geo();
    // The limit lies 3/7 of a page width from the binding, about 192.9 here. The cases step one
    // unit to each side of it, and the sign is mirrored for a backward turn.
    const float edge = 3 * g.w / 7;
    struct Case {
        Mode mode;
        float x;
        bool back;
    } cases[] = {
        {Mode::RightToLeft, edge + 1, true}, {Mode::RightToLeft, edge - 1, false}, {Mode::RightToLeft, 0, false},
        {Mode::LeftToRight, -edge - 1, true}, {Mode::LeftToRight, -edge + 1, false}, {Mode::LeftToRight, 0, false},
    };
    // The height of the corner is fixed at the bottom edge, so x and the turning direction alone
    // vary between the cases.
    for (const Case& c : cases)
        EXPECT_EQ(MailBoxWindow::FallsBack({c.x, -g.H / 2}, c.mode, g), c.back) << c.x;
}

TEST(MailBoxGeometry, EntryNamesParseWithoutThrowing) {
    EXPECT_EQ(MailBoxWindow::SellerOf("1001_5top"), 1001);
    EXPECT_EQ(MailBoxWindow::SellerOf("20001_34bottom"), 20001);
    // The rejected names cover the idle entry, an empty name, a missing or non-numeric id, an id
    // too large for an integer, a negative id and a number with no underscore after it.
    for (const char* bad : {"idel", "", "_1top", "x_1top", "99999999999999999999999_1top", "-4_1top", "12"})
        EXPECT_FALSE(MailBoxWindow::SellerOf(bad)) << bad;
}

TEST(MailBoxGeometry, TheRefreshPriceIsTheSecondFieldOrZero) {
    PlatformLog::StartCapture();
    // The value is split at the bar and its second field is the price. A missing field, text that
    // is not a number and a negative number all give 0.
    for (auto [value, price] : {std::pair{"10001|5", 5}, {"7", 0}, {"10001|x", 0}, {"10001|-3", 0}}) {
        // Each pass loads a fresh table with a single row, and the load itself must succeed even
        // when the price inside the value is malformed.
        ASSERT_TRUE(RoadsideShopInfo::LoadText(std::string(R"([{"key": "adrefreshcost", "value": ")") + value + "\"}]"));
        EXPECT_EQ(MailBoxWindow::RefreshPrice(), price) << value;
    }
    PlatformLog::StopCapture();
}

// ---- the window ----------------------------------------------------------------------------

class MailBox : public TradingFixture {
protected:
    // The base fixture comes first because the tables, texts and player data installed here build
    // on it. Tests start with a refresh price of 5, 20 diamonds and no recorded sounds, and their
    // counts rely on that.
    void SetUp() override {
        TradingFixture::SetUp();
        ASSERT_TRUE(RoadsideShopInfo::LoadText(R"([{"key": "adtime:i", "value": 3600},
            {"key": "adrefreshcost", "value": "10001|5"}])"));
        PlayerState::LoadTexts({{"mailbook_refresh_title", "Refresh"}, {"mailbook_refresh_msg", "Pay {0}?"},
                                {"wheat", "Wheat"}});
        // Asset debug mode is on just for the sound initialisation and the two frames after it,
        // and is switched off again before the test body runs.
        AssetLoader::SetDebug(true);
        SoundCtrl::InitSound();
        HostLoop::StepFrames(2);
        AssetLoader::SetDebug(false);
        InstallOwn({{kDiamond, 20}}, {});
        SoundService::ClearPlayed();
    }
    // Touches and sounds are reset before the base fixture is taken down, in the reverse order of
    // SetUp, so a finger still held by one test cannot reach the next.
    void TearDown() override {
        GestureService::Reset();
        SoundCtrl::Reset();
        TradingFixture::TearDown();
    }

    // `n` adverts of sellers 20001, 20002, ... (wheat; every `highEvery`-th one milk, above
    // the player's level).
    static void SetAdverts(int n, int highEvery = 0) {
        farm_pb::adshopdata paper;
        for (int i = 1; i <= n; ++i) {
            auto* ad = paper.add_adshopitems();
            ad->mutable_ubase()->set_uid(20000 + i);
            ad->mutable_ubase()->set_farmname("Farm " + std::to_string(i));
            ad->mutable_ubase()->set_level(10);
            // The check for a non-zero highEvery comes first and guards the modulo against zero.
            // With n = 5 and highEvery = 2, adverts 2 and 4 are milk and three remain to be shown.
            ad->set_itemid(highEvery && i % highEvery == 0 ? kMilk : kWheat);
            ad->set_amount(i);
            ad->set_price(3);
            // Only the first advert asks for help, so a test can compare an entry with the prompt
            // mark against one without it.
            ad->set_needhelp(i == 1);
        }
        UserInfo::SetAdshopdata(paper);
    }
    // Shows the newspaper and runs the clock until the opening turn has flipped.
    static void Open() {
        UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
        // All three conditions are needed: the window must have appeared, the opening turn must be
        // over, and the page must have come to rest. Otherwise a following drag would be ignored.
        RunFor([] { return MailBoxWindow::IsActive() && !MailBoxWindow::Opening() && !MailBoxWindow::Animating(); });
    }
    // The condition is tested before each frame, so one that already holds costs no time. After
    // 300 frames the loop gives up without failing, and the assertions of the caller have to
    // notice that.
    static void RunFor(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) HostLoop::StepFrames(1);
    }
    static void Settle() { RunFor([] { return !MailBoxWindow::Animating(); }); }
    // This expects a window at rest. While a page is held, HidePanel() releases the page instead
    // of closing, and the wait would run to its limit.
    static void Close() {
        MailBoxWindow::HidePanel();
        RunFor([] { return !MailBoxWindow::IsActive() && !MailBoxWindow::Animating(); });
    }
    static SceneObject* BookNode() { return Node(std::string(kBook).substr(0, std::string(kBook).size() - 1)); }
    // The screen point of a point in the book's coordinates.
    static Vec2 ScreenOf(Vec2 book) {
        // The gesture service takes screen pixels, so the point goes from the book to the world
        // and then through the UI camera. Tests can thus use fractions of w and H whatever the
        // canvas scale is.
        const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
        const Vec3 s = cam->WorldToScreenPoint(BookNode()->TransformPoint({book.x, book.y, 0}));
        return {s.x, s.y};
    }
    // A one-finger drag in book coordinates: down at `from` (where it starts, just past the
    // threshold), on to `to`; released there unless `hold`.
    static void Drag(Vec2 from, Vec2 to, bool hold = false) {
        const Vec2 a = ScreenOf(from), b = ScreenOf(to);
        GestureService::TouchBegin(0, a);
        GestureService::TouchMove(0, a + (b - a) * (12 / (b - a).Length()));  // the drag starts here
        GestureService::TouchMove(0, b);
        HostLoop::StepFrames(1);  // injected touches are handled on the next pass
        // The release is injected only after a frame has handled the moves, so the page has
        // reached `to` before it is let go.
        if (!hold) GestureService::TouchEnd(0, b);
        HostLoop::StepFrames(1);
    }
    // Ends a drag that was started with `hold`; the finger id must be 0, the same as in Drag().
    static void Lift(Vec2 book) {
        GestureService::TouchEnd(0, ScreenOf(book));
        HostLoop::StepFrames(1);
    }
    static void TurnForward() {
        const auto g = MailBoxWindow::BookGeometry();
        // The corner is released at -0.5 w, well past the limit at +3/7 w, so the page turns
        // whenever there is a next one. CurrentPage() then grows by 2.
        Drag({0.9f * g.w, -0.4f * g.H}, {-0.5f * g.w, -g.H / 2});
        Settle();
    }
    // The entries of the page on the left or right resting image.
    static SceneObject* Entry(bool right, int which) {
        SceneObject* panel = Node(std::string(kBook) + (right ? "RightNext/RightNextPanel" : "LeftNext/LeftNextPanel"));
        // `which` is 0 for the top entry and 1 for the bottom one; the title takes child 0, hence
        // the offset.
        return panel ? panel->Child(static_cast<std::size_t>(which + 1)) : nullptr;  // after "Title"
    }
    // A missing entry yields a readable placeholder, so a failed comparison prints a name instead
    // of crashing on a null pointer.
    static std::string EntryName(bool right, int which) {
        SceneObject* e = Entry(right, which);
        return e ? e->Name() : "<none>";
    }
    static std::size_t Sounds() {
        std::size_t n = 0;
        // The comparison yields 0 or 1, which is added up as the count.
        for (const auto& s : SoundService::Played()) n += s.clip == "sound_newspaper";
        return n;
    }
};

TEST_F(MailBox, PagesCarryTheShownAdvertsTwoAPage) {
    struct Case {
        // The number in an entry name is the advert's place among the shown ones, not among all.
        // With five adverts and every second one hidden, seller 20003 therefore becomes
        // 20003_2bottom.
        int adverts, highEvery;
        std::vector<std::string> page1, page2;
        std::size_t shown;
    } cases[] = {
        {0, 0, {"idel", "idel"}, {"idel", "idel"}, 0},
        {3, 0, {"20001_1top", "20002_2bottom"}, {"20003_3top", "idel"}, 3},
        {5, 2, {"20001_1top", "20003_2bottom"}, {"20005_3top", "idel"}, 3},
        {40, 0, {"20001_1top", "20002_2bottom"}, {"20003_3top", "20004_4bottom"}, 40},
    };
    for (const Case& c : cases) {
        SetAdverts(c.adverts, c.highEvery);
        MailBoxWindow::UpdateData();
        // Only the first case opens the window. The later ones change the adverts under the open
        // book, so they also check that UpdateData() redraws the resting pages.
        if (!MailBoxWindow::IsActive()) Open();
        // CurrentPage() is the number of the right-hand page, so 2 means that pages 1 and 2 are
        // visible.
        ASSERT_EQ(MailBoxWindow::CurrentPage(), 2);
        EXPECT_EQ(MailBoxWindow::ShownList().size(), c.shown);
        EXPECT_EQ(EntryName(false, 0), c.page1[0]) << c.adverts;
        EXPECT_EQ(EntryName(false, 1), c.page1[1]) << c.adverts;
        EXPECT_EQ(EntryName(true, 0), c.page2[0]) << c.adverts;
        EXPECT_EQ(EntryName(true, 1), c.page2[1]) << c.adverts;
        EXPECT_EQ(TextOf(std::string(kBook) + "RightNext/RightNextPanel/Title/Text"), "2");
    }
    // The drawing of an advert, with its prompt mark.
    SceneObject* first = Entry(false, 0);
    // The texts follow from SetAdverts() with i = 1: farm name "Farm 1", amount 1, price 3 and the
    // translated name of the item.
    EXPECT_EQ(first->Find("Info/Name")->GetComponent<Text>()->text, "Farm 1");
    EXPECT_EQ(first->Find("Info/Amount")->GetComponent<Text>()->text, "1X");
    EXPECT_EQ(first->Find("Info/Price")->GetComponent<Text>()->text, "3");
    EXPECT_EQ(first->Find("Info/ItemName")->GetComponent<Text>()->text, "Wheat");
    EXPECT_TRUE(first->Find("Info/Prompt")->ActiveSelf());
    EXPECT_FALSE(Entry(false, 1)->Find("Info/Prompt")->ActiveSelf());
    // The last spread shows page 17 (adverts 33 and 34) and nothing of 35 to 40.
    for (int i = 0; i < 8; ++i) TurnForward();
    // Eight turns of two pages each lead from 2 to 2 + 8 * 2 = 18. Page 17 is on the left and
    // starts with advert 2 * 17 - 1 = 33, while the right side stays hidden.
    ASSERT_EQ(MailBoxWindow::CurrentPage(), 18);
    EXPECT_EQ(EntryName(false, 0), "20033_33top");
    EXPECT_EQ(EntryName(false, 1), "20034_34bottom");
    EXPECT_FALSE(Shown(std::string(kBook) + "RightNext"));
    TurnForward();  // nothing beyond the last spread
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 18);
}

TEST_F(MailBox, ADragReleasedNearTheBindingTurnsAndOneNearItsCornerFallsBack) {
    SetAdverts(10);
    Open();
    const auto g = MailBoxWindow::BookGeometry();
    SoundService::ClearPlayed();
    struct Case {
        float fromX, toX;
        // The cases run on the same open book, so each starts from the spread the one before it
        // left: 2, 2, 4, 4 and back to 2. Their order matters.
        int spread;
    } cases[] = {
        {0.9f, 0.5f, 2},    // forward, falls back
        {0.9f, 0.3f, 4},    // forward, turns
        {-0.9f, -0.5f, 4},  // backward, falls back
        {-0.9f, -0.3f, 2},  // backward, turns
    };
    for (const Case& c : cases) {
        // Only x decides the outcome: 0.5 w is beyond the limit of 3/7 w (about 0.43 w) and falls
        // back, while 0.3 w is inside it and turns.
        Drag({c.fromX * g.w, -0.45f * g.H}, {c.toX * g.w, -g.H / 2});
        EXPECT_TRUE(MailBoxWindow::Animating());
        Settle();
        EXPECT_EQ(MailBoxWindow::CurrentPage(), c.spread) << c.fromX << " -> " << c.toX;
        // The two images of the moving leaf must be hidden again at rest, whether the page turned
        // or fell back.
        EXPECT_FALSE(Shown(std::string(kBook) + "Left"));
        EXPECT_FALSE(Shown(std::string(kBook) + "Right"));
    }
    EXPECT_EQ(Sounds(), 4u);  // once per drag
    // The direction is fixed by the side the drag starts on.
    Drag({0.2f * g.w, -0.45f * g.H}, {-0.9f * g.w, -g.H / 2}, true);
    EXPECT_EQ(MailBoxWindow::Direction(), Mode::RightToLeft);
    Lift({-0.9f * g.w, -g.H / 2});
    Settle();
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 4);
}

TEST_F(MailBox, DragsOutsideTheBookDuringTheOpeningOrAnAnimationAreIgnored) {
    SetAdverts(10);
    UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
    // After 0.7 seconds the opening is still running, which the assertion confirms before anything
    // is tried.
    Advance(0.7);
    ASSERT_TRUE(MailBoxWindow::Opening());
    Gesture start;
    start.position = ScreenOf({200, -200});
    // The handler is called directly, so the refusal must come from the window's own state and not
    // from how touches are delivered.
    MailBoxWindow::On_DragStart(start);
    EXPECT_FALSE(MailBoxWindow::DragInProgress());
    RunFor([] { return !MailBoxWindow::Opening() && !MailBoxWindow::Animating(); });
    ASSERT_EQ(MailBoxWindow::CurrentPage(), 2);

    const auto g = MailBoxWindow::BookGeometry();
    // The start is 40 units outside the right edge while the end is over the book; what counts is
    // where the drag began.
    Drag({g.w + 40, 0}, {-0.5f * g.w, -g.H / 2});  // starts beside the book
    EXPECT_FALSE(MailBoxWindow::Animating());
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 2);

    Drag({0.9f * g.w, -0.45f * g.H}, {0, -g.H / 2});
    ASSERT_TRUE(MailBoxWindow::Animating());
    // The first turn is still running here. If this second drag were accepted, the book would end
    // on spread 6 instead of 4.
    Drag({0.9f * g.w, -0.45f * g.H}, {0, -g.H / 2}, true);  // during the animation
    EXPECT_FALSE(MailBoxWindow::DragInProgress());
    Lift({0, -g.H / 2});
    Settle();
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 4);  // one turn only
}

TEST_F(MailBox, ADragThatStartsOnAnEntryTapsNothing) {
    SetAdverts(4);
    Open();
    // A short drag from the bottom entry of the right page: the page falls back.
    ASSERT_EQ(EntryName(true, 1), "20004_4bottom");
    // The point is in the middle of the right page's width and over its bottom entry. The finger
    // ends 20 pixels further right, so the corner stays on the outer side of the fall-back limit.
    const Vec2 on = ScreenOf({0.5f * MailBoxWindow::BookGeometry().w, -125});
    GestureService::TouchBegin(0, on);
    GestureService::TouchMove(0, on + Vec2{30, 0});
    GestureService::TouchMove(0, on + Vec2{20, 0});
    GestureService::TouchEnd(0, on + Vec2{20, 0});
    // The whole touch, from down to up, is queued first and handled in this one step, so a drag
    // must be told from a tap even without frames in between.
    HostLoop::StepFrames(1);
    Settle();
    EXPECT_TRUE(MailBoxWindow::IsActive());
    EXPECT_TRUE(MailBoxWindow::Visited().empty());
    EXPECT_EQ(EntryName(true, 1), "20004_4bottom");
    // A plain tap on it visits.
    GestureService::TouchBegin(0, on);
    // The same point is used again, and only the missing movement makes this a tap. It also shows
    // that the earlier drag left the entry able to react.
    GestureService::TouchEnd(0, on);
    HostLoop::StepFrames(1);
    EXPECT_EQ(MailBoxWindow::Visited(), std::vector<std::string>{"20004_4bottom"});
}

TEST_F(MailBox, AClosePressedDuringADragReleasesThePageAndKeepsTheWindow) {
    SetAdverts(4);
    Open();
    const auto g = MailBoxWindow::BookGeometry();
    Drag({0.9f * g.w, -0.45f * g.H}, {-0.2f * g.w, -g.H / 2}, true);
    ASSERT_TRUE(MailBoxWindow::PageDragged());
    // The close request acts like lifting the finger. The page is held at -0.2 w, past the limit,
    // so it goes on to turn and the window stays open.
    MailBoxWindow::HidePanel();
    EXPECT_FALSE(MailBoxWindow::PageDragged());
    EXPECT_TRUE(MailBoxWindow::Animating());
    // At 0.8 w a held page would fall back. The final spread of 4 proves that neither this move
    // nor the lift after it had an effect.
    GestureService::TouchMove(0, ScreenOf({0.8f * g.w, -g.H / 2}));  // the animation owns the leaf
    Lift({0.8f * g.w, -g.H / 2});
    Settle();
    EXPECT_TRUE(MailBoxWindow::IsActive());
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 4);
}

TEST_F(MailBox, TheLeafIsPosedFromTheFold) {
    SetAdverts(10);
    Open();
    const auto g = MailBoxWindow::BookGeometry();
    SceneObject* book = BookNode();
    // One corner is below the middle of the page and right of the binding, the other above and
    // left of it, so the fold is checked at two quite different slopes. Both releases turn the
    // page, so the second pass starts on the next spread.
    for (Vec2 at : {Vec2{0.1f * g.w, -0.3f * g.H}, Vec2{-0.4f * g.w, 0.2f * g.H}}) {
        Drag({0.9f * g.w, -0.45f * g.H}, at, true);
        ASSERT_TRUE(MailBoxWindow::PageDragged());
        const Vec2 C = MailBoxWindow::ConstrainCorner(at, g);
        auto [gDeg, t1] = MailBoxWindow::FoldOf(C, g.R, g);
        // A fold line has the same direction after half a turn, so the angle is brought below -90
        // degrees before it is compared with the clip's rotation. An angle of -60, for example,
        // becomes -240 and the clip is expected at -150.
        if (gDeg >= -90) gDeg -= 180;
        SceneObject* clip = Node(std::string(kBook) + "TurnPageClip");
        EXPECT_NEAR(clip->LocalEulerAngles().z, gDeg + 90, 0.01f);
        EXPECT_NEAR(clip->AnchoredPosition().x, t1.x, 0.01f);
        EXPECT_NEAR(clip->AnchoredPosition().y, t1.y, 0.01f);
        SceneObject* flap = clip->Find("Right");
        ASSERT_TRUE(flap);
        // The flap hangs inside the rotated clip, so its position is taken to the world and back
        // into book coordinates. There it must match the constrained corner, not the raw finger
        // position.
        const Vec3 corner = book->InverseTransformPoint(flap->WorldPosition());
        EXPECT_NEAR(corner.x, C.x, 0.05f);
        EXPECT_NEAR(corner.y, C.y, 0.05f);
        EXPECT_EQ(clip->Child(0)->Name(), "Left");  // the flat part beneath the flap
        EXPECT_TRUE(Node(std::string(kBook) + "NextPageClip/RightNext"));
        Lift(at);
        Settle();
    }
}

TEST_F(MailBox, TheOpeningTurnsTheCoverAlongAParabolaAndLocksTheWindowUntilItFlips) {
    SetAdverts(4);
    UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
    std::vector<Vec2> corners;
    bool replied = false;
    // The second condition keeps the loop going until the first corner has been recorded, because
    // the window does not report Opening() right after ShowPage().
    for (int i = 0; i < 300 && (MailBoxWindow::Opening() || corners.empty()); ++i) {
        HostLoop::StepFrames(1);
        // Frames before the cover starts to move give no corner, so the list holds one entry for
        // each frame of the turn itself.
        if (!MailBoxWindow::PageDragged()) continue;
        corners.push_back(MailBoxWindow::Corner());
        if (corners.size() == 10) {
            // Everything is inert, and a look-up reply now leaves the cover on the leaf.
            MailBoxWindow::HidePanel();
            MailBoxWindow::ClickRefreshData();
            // On the moving leaf, too, the title is child 0, so child 1 is the top entry.
            MailBoxWindow::ClickItem(*Node(std::string(kBook) + "TurnPageClip/Right/RightPanel")->Child(1));
            SetAdverts(6);
            MailBoxWindow::UpdateData();
            replied = true;
            EXPECT_TRUE(Node(std::string(kBook) + "TurnPageClip/Left/FirstPanel"));
        }
    }
    ASSERT_TRUE(replied);
    // The turn runs from 0.9 w towards -0.9 w in 30 equal steps of 0.06 w. Index 15 is therefore
    // at x = 0, and the last recorded corner, index 29, is at -0.84 w, one step short of the end.
    ASSERT_EQ(corners.size(), 30u);
    const auto g = MailBoxWindow::BookGeometry();
    EXPECT_NEAR(corners.front().x, 0.9f * g.w, 0.01f);
    EXPECT_NEAR(corners.front().y, -0.9f * g.H / 2, 0.01f);
    EXPECT_NEAR(corners[15].y, 0, 0.01f);  // the vertex over the binding
    EXPECT_NEAR(corners.back().x, -0.9f * g.w + 2 * 0.9f * g.w / 30, 0.01f);
    Settle();
    EXPECT_FALSE(MailBoxWindow::Opening());
    EXPECT_TRUE(MailBoxWindow::IsActive());
    // No dialog and a single look-up request together show that the refresh click during the
    // opening was dropped, not merely delayed.
    EXPECT_FALSE(DialogPanel::IsUp());
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 2);
    EXPECT_EQ(EntryName(true, 0), "20003_3top");  // drawn from the reply once at rest
    EXPECT_EQ(EntryName(true, 1), "20004_4bottom");
    EXPECT_EQ(Sounds(), 1u);
    EXPECT_EQ(Sent<farm_pb::LookupDailydataReq>(farm_pb::cmdLookupDailydataReq, 1).size(), 1u);
}

TEST_F(MailBox, ReopeningKeepsOrForgetsByTheTimeClosed) {
    // `after` is the time in seconds between closing and reopening. At 60 s the visited mark and
    // the page survive; at 200 s the mark is gone but the page is kept; at 400 s the book starts
    // again at spread 2.
    struct Case {
        std::int64_t after;
        bool marked, lookedUp;
        int spread;
    } cases[] = {{60, true, false, 10}, {200, false, true, 10}, {400, false, true, 2}};
    std::size_t lookups = 0;  // sent so far: the first opening looks up, and the 400 s reopening
    for (const Case& c : cases) {
        // The clock goes back to the same start for every case, so the time spent closed is
        // exactly `after`.
        SetClock(kNow);
        SetAdverts(30);
        Open();
        if (lookups == 0) lookups = 1;
        while (MailBoxWindow::CurrentPage() < 10) TurnForward();
        // Spread 10 has page 10 on its right, whose top entry is advert 2 * 10 - 1 = 19.
        SceneObject* tapped = Entry(true, 0);
        const std::string name = tapped->Name();
        ASSERT_EQ(name, "20019_19top");
        MailBoxWindow::ClickItem(*tapped);  // closes the book on spread 10 and visits
        RunFor([] { return !MailBoxWindow::IsActive() && !MailBoxWindow::Animating(); });
        // The page is remembered on closing, and the time until the next opening decides whether
        // it is used.
        EXPECT_EQ(MailBoxWindow::SavedPage(), 10);
        SetClock(kNow + c.after);
        Open();
        EXPECT_EQ(MailBoxWindow::CurrentPage(), c.spread) << c.after;
        // The bool adds 0 or 1, so `lookups` is the running total over all cases and not the
        // number for the current one.
        lookups += c.lookedUp;
        EXPECT_EQ(Sent<farm_pb::LookupDailydataReq>(farm_pb::cmdLookupDailydataReq, lookups).size(), lookups) << c.after;
        // After a return to spread 2 the tapped entry is no longer on the right-hand page, so its
        // mask can be checked only where the page was kept.
        if (c.spread == 10) {
            EXPECT_EQ(Entry(true, 0)->Find("Info/Mask")->ActiveSelf(), c.marked) << c.after;
        }
        EXPECT_EQ(!MailBoxWindow::Visited().empty(), c.marked) << c.after;
        Close();
    }
}

TEST_F(MailBox, AnEntryTapClosesTheBookAndVisitsTheSellersStall) {
    SetAdverts(3);
    Open();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    // The tap does not visit at once in view of the player: the book has to close first, so the
    // test waits for both the window and its animation to end.
    MailBoxWindow::ClickItem(*Entry(false, 1));  // idle entries do nothing; this one is 20002's
    RunFor([] { return !MailBoxWindow::IsActive() && !MailBoxWindow::Animating(); });
    EXPECT_FALSE(MailBoxWindow::IsActive());
    EXPECT_EQ(MailBoxWindow::Visited(), std::vector<std::string>{"20002_2bottom"});
    const auto visits = Sent<farm_pb::LookupOtherdataReq>(farm_pb::cmdLookupOtherdataReq, 1);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].uid(), 20002);
    Open();
    // Three adverts fill page 1 and the top of page 2, which leaves the bottom entry of page 2
    // idle. Tapping it must neither close the book nor visit anyone.
    MailBoxWindow::ClickItem(*Entry(true, 1));  // "idel"
    EXPECT_TRUE(MailBoxWindow::IsActive());
    Close();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

TEST_F(MailBox, APaidRefreshNeedsTheDiamondsAndTakesThemAtOnce) {
    SetAdverts(3);
    Open();
    EXPECT_EQ(TextOf("PopUpRoot/MailBoxWindow/RefreshButton/Text"), "5");
    const std::size_t before = Sent<farm_pb::LookupDailydataReq>(farm_pb::cmdLookupDailydataReq, 1).size();  // the opening's
    // The poor player comes first: with 3 diamonds against a price of 5 nothing is sent or taken.
    // With 20 the request goes out and 15 remain.
    for (auto [diamonds, sends] : {std::pair{3, false}, {20, true}}) {
        // The difference is inserted, which may be negative: -17 to get from 20 to 3, then +17 to
        // get back to 20.
        UserInfo::InsertItemToBackpack(kDiamond, diamonds - Amount(kDiamond));
        ASSERT_TRUE(Click("PopUpRoot/MailBoxWindow/RefreshButton"));
        Advance(0.1);
        ASSERT_TRUE(DialogPanel::IsUp());
        EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText"), "Pay 5?");
        ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
        Advance(0.4);
        // The balance is checked before waiting for the request, so the diamonds must be gone
        // without any reply from the server.
        EXPECT_EQ(Amount(kDiamond), sends ? diamonds - 5 : diamonds) << diamonds;
        const bool expectSend = sends;  // clang 14 refuses to capture a structured binding
        // Where no request is expected the condition holds at once, and the count below is then
        // compared without a further wait.
        RunUntil([&] { return !expectSend || Sent<farm_pb::LookupDailydataReq>(farm_pb::cmdLookupDailydataReq).size() > before; });
        const auto sent = Sent<farm_pb::LookupDailydataReq>(farm_pb::cmdLookupDailydataReq);
        EXPECT_EQ(sent.size() - before, sends ? 1u : 0u) << diamonds;
        if (sends) {
            // This flag marks the look-up as paid.
            EXPECT_EQ(sent.back().payrefresh(), 1);
        }
    }
    EXPECT_EQ(MailBoxWindow::CurrentPage(), 2);
}

}  // namespace
