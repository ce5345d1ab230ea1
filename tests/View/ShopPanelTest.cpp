// The build shop panel over the HUD prefab and the demo tables: row states by level and count,
// the unlock badges and the first opening, the decoration pages, scrolling to a product and
// the new-player guide's gates.
#include <gtest/gtest.h>

#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Support/ShopFixture.h"
#include "User/UserInfo.h"
#include "View/ChatPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/ShopPanel.h"
#include "View/TutorialUIArrow.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"
#include "platform/UiWidgets.h"

namespace {

// Ids from the demo tables that recur below. The row cases use kChickenPen for pens and kPond for
// decorations, and the opening test expects kField at the head of the first tab's list.
constexpr std::int64_t kField = 2101001, kCowPen = 2101002, kChickenPen = 2101003, kPond = 2104006;

// The panel is built anew in SetUp, after the base fixture, so badges, tab and scroll offset start
// clean for a test. The lookups below tolerate a null row, so a missing widget shows up as a
// failed expectation instead of a crash.
class ShopPanelTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        Build({});
    }
    static std::string TextAt(SceneObject* row, std::string_view path) {
        SceneObject* n = row ? row->Find(path) : nullptr;
        ::Text* t = n ? n->GetComponent<::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // Reads the node's own flag, not that of its parents, so a row can be checked whatever the
    // state of the panel around it. A missing node counts as inactive.
    static bool Active(SceneObject* row, std::string_view path) {
        SceneObject* n = row ? row->Find(path) : nullptr;
        return n && n->ActiveSelf();
    }
    static SceneObject* Tab(std::string_view name) { return Shop("ContentPanel/Tab/" + std::string(name)); }
    // Expected texts are looked up by key, so rewording the string table does not break a
    // comparison.
    static std::string Txt(std::string_view key) { return StringConfig::GetStringByKey(key); }
};

// ---- row states ------------------------------------------------------------------------------

struct RowCase {
    // One line of the table: level, steps, own and stock are the input, the rest is what the row
    // must show. The count text is compared only when countShown is set, so it stays empty
    // elsewhere.
    const char* name;
    std::int64_t level;
    std::vector<OpenCount> steps;
    std::int64_t own;
    std::int64_t stock;  // decoration pieces in stock (-1: the product is a pen)
    bool pressable, grey, countShown;
    const char* count;
    bool countGrey, priceShown, stockShown;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the struct's raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }


class ShopRowState : public ShopPanelTest, public ::testing::WithParamInterface<RowCase> {};

// Sets up level, limits and ownership first, then opens the shop and redraws one row from that
// state. The parts of the row are checked separately, so one failing case can report several
// differences.
TEST_P(ShopRowState, Draws) {
    const RowCase& c = GetParam();
    UserInfo::GetUserBaseData()->level = c.level;
    // Zero is still a decoration, one with nothing in stock; only a negative stock selects the
    // pen.
    const bool decoration = c.stock >= 0;
    const std::int64_t id = decoration ? kPond : kChickenPen;
    BuildingRecord* record = BuildingInfo::GetMutableInfoById(id);
    // Replaces the table's own steps in place; the same record is handed to SetItemInfo below, so
    // the row is drawn from the case's limits.
    record->open_count = c.steps;
    for (int i = 0; i < c.own; ++i) UserInfo::IncreaseBuildingCount(*UserInfo::GetFarmData(), id);
    DecorateEntry* entry = decoration ? UserInfo::GetDecorateDataByTypeId(1, id) : nullptr;
    if (entry) entry->amount = c.stock;
    ShopPanel::OpenShopPanel();
    // Has to follow the opening, because the first opening lands on "Habitats" while the
    // decoration case needs a row of this tab.
    if (decoration) ShopPanel::TabItemClick(Tab("Decorates"));

    // Any product row will do: SetItemInfo overwrites it with the record under test, and the name
    // check proves that the redraw reached this row.
    SceneObject* row = ShopPanel::GetProductItem(1);
    ShopPanel::SetItemInfo(row, {record, decoration});
    EXPECT_EQ(row->Name(), std::to_string(id));
    SceneObject* icon = row->Find("Icon");
    // A row that cannot be bought is recognised by its icon having no press handler, so a drag
    // cannot start from it.
    EXPECT_EQ(icon->GetComponent<DragButton>()->HasPointDown(), c.pressable);
    EXPECT_EQ(icon->GetComponent<Image>()->material, c.grey ? MainScene::GetGrayImgMaterial() : "");
    EXPECT_EQ(Active(row, "Count"), c.countShown);
    if (c.countShown) {
        EXPECT_EQ(TextAt(row, "Count"), c.count);
        const Color colour = row->Find("Count")->GetComponent<::Text>()->color;
        // Compares with the exact grey; any other colour counts as not grey.
        EXPECT_EQ(colour == (Color{0.6f, 0.6f, 0.6f, 1}), c.countGrey);
    }
    EXPECT_EQ(Active(row, "Price"), c.priceShown);
    if (c.priceShown) EXPECT_EQ(TextAt(row, "Price/Item1/Text"), std::to_string(record->consume->front().count));
    EXPECT_EQ(Active(row, "Stock"), c.stockShown);
    if (c.stockShown) EXPECT_EQ(TextAt(row, "Stock/Text"), std::to_string(c.stock));
    // The tip names the level of the first step. In "Locked" the level is 5 and that step opens at
    // 7, so the description must be the tip; in the other cases the first step opens at 1 and it
    // must differ.
    const std::string unlockTip =
        StringConfig::ReplaceAll(Txt("store_item_unlock_tips"), "{1}", std::to_string(c.steps.front().openlv));
    EXPECT_EQ(TextAt(row, "Desc") == unlockTip, c.level < c.steps.front().openlv);
}

// A step is an opening level and the count allowed from it on. With {1, 2}, {10, 4} and two owned,
// level 9 gives a grey "2/2" and no price, while level 10 gives "2/4" and can be bought again. A
// count of 0 lifts the limit: seven owned pens still sell and no count is drawn. For decorations,
// pieces in stock replace the price.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShopRowState,
    ::testing::Values(
        RowCase{"Locked", 5, {{7, 1}}, 0, -1, false, true, false, "", false, false, false},
        RowCase{"Buyable", 5, {{1, 2}, {10, 4}}, 1, -1, true, false, true, "1/2", false, true, false},
        RowCase{"AtTheLimitBelowTheNextStep", 9, {{1, 2}, {10, 4}}, 2, -1, false, false, true, "2/2", true, false, false},
        RowCase{"TheNextStepReached", 10, {{1, 2}, {10, 4}}, 2, -1, true, false, true, "2/4", false, true, false},
        RowCase{"NoLimit", 5, {{1, 2}, {5, 0}}, 7, -1, true, false, false, "", false, true, false},
        RowCase{"DecorationWithStock", 5, {{1, 0}}, 0, 3, true, false, false, "", false, false, true},
        RowCase{"DecorationWithoutStock", 5, {{1, 0}}, 0, 0, true, false, false, "", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- opening, tabs and badges ----------------------------------------------------------------

TEST_F(ShopPanelTest, OpeningSlidesInOnTheFirstTabLocksItsAreaAndHidesTheChatButton) {
    ShopPanel::ShopSwtich(Shop("SwitchButton"));
    // Lets the slide finish; the position below is the resting one.
    Advance(0.3);
    EXPECT_TRUE(ShopPanel::IsOpen());
    SceneObject* panel = Shop("ContentPanel");
    EXPECT_TRUE(panel->ActiveSelf());
    // The slide rests at half the panel's width, so the expectation follows the prefab's size.
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().x, panel->SizeDelta().x / 2);
    EXPECT_EQ(ShopPanel::GetCurTabName(), "Habitats");
    EXPECT_TRUE(Tab("Habitats")->Find("Focus")->ActiveSelf());
    EXPECT_EQ(ShopText("ContentPanel/Title"), Txt("store_title_animal_home"));
    EXPECT_GT(MainScene::GetLockArea("ShopPanel").width, 0);
    EXPECT_TRUE(TouchManager::IsRegistered("ShopPanel", GestureEvent::Drag));
    // The list is sorted by index: the field first.
    ASSERT_FALSE(ShopPanel::GetCurProductInfos().empty());
    EXPECT_EQ(ShopPanel::GetCurProductInfos().front().info->id, kField);
    EXPECT_TRUE(Row(kField));

    ShopPanel::CloseShopPanel();
    Advance(0.3);
    EXPECT_FALSE(ShopPanel::IsOpen());
    EXPECT_FALSE(panel->ActiveSelf());
    // Closing must put back the default area, or the map would stay blocked where the panel was.
    EXPECT_EQ(MainScene::GetLockArea("ShopPanel"), MainScene::LockArea{});
    EXPECT_FALSE(TouchManager::IsRegistered("ShopPanel", GestureEvent::Drag));

    // After a level-up the next opening shows the first tab again, the only one marked.
    ShopPanel::OpenShopPanel();
    // Leaves the first tab, so that finding "Habitats" again later can only come from the refresh.
    ShopPanel::TabItemClick(Tab("Mills"));
    ShopPanel::CloseShopPanel();
    ShopPanel::RefreshTabInfo();
    ShopPanel::OpenShopPanel();
    EXPECT_EQ(ShopPanel::GetCurTabName(), "Habitats");
    int marked = 0;
    // The flags add up as 0 or 1, so a second marked tab gives 2 and none gives 0.
    for (const char* t : {"Habitats", "Animals", "Mills", "Fruits", "Decorates"}) marked += Tab(t)->Find("Focus")->ActiveSelf();
    EXPECT_EQ(marked, 1);
}

// The fixture has already set the panel up. A repeated Init that ran in full would append to the
// five tab entries or drop the badge added just before it.
TEST_F(ShopPanelTest, ASecondInitKeepsTheOneSetUpAndItsBadges) {
    ShopPanel::AddUpgradeUnLockInfo(kChickenPen, 1);
    ShopPanel::Init(Hud("ShopPanel"));
    ASSERT_EQ(ShopPanel::GetUnLockTable().size(), 5u);
    EXPECT_EQ(ShopPanel::GetTotalUnLock(), 1);
}

// The two pens share a tab, so 1 + 2 gives 3 and the second one leaves itemId alone. The 5 of the
// item without a tab must not reach the total either, since no tab could ever clear it.
TEST_F(ShopPanelTest, BadgesAddUpPerTabAndKeepTheFirstAnnouncedProduct) {
    ShopPanel::AddUpgradeUnLockInfo(kChickenPen, 1);
    ShopPanel::AddUpgradeUnLockInfo(kCowPen, 2);
    ShopPanel::AddUpgradeUnLockInfo(3101001, 5);  // a reward item: no tab
    const auto& table = ShopPanel::GetUnLockTable();
    EXPECT_EQ(table[0].name, "Habitats");
    EXPECT_EQ(table[0].count, 3);
    EXPECT_EQ(table[0].itemId, kChickenPen);
    EXPECT_EQ(ShopPanel::GetTotalUnLock(), 3);
    EXPECT_TRUE(Tab("Habitats")->Find("UnlockCount")->ActiveSelf());
    EXPECT_EQ(HudText("ShopPanel/ContentPanel/Tab/Habitats/UnlockCount/Count"), "3");
    EXPECT_TRUE(Shop("SwitchButton/UnlockCount")->ActiveSelf());
    EXPECT_EQ(ShopText("SwitchButton/UnlockCount/Count"), "3");
}

// The total starts at 1 + 5 = 6; opening on "Habitats" takes off that tab's 1 and leaves the 5 of
// "Animals".
TEST_F(ShopPanelTest, TheFirstOpeningClearsItsTabsBadgeAndPulsesTheProductLaterOpeningsDoNot) {
    ShopPanel::AddUpgradeUnLockInfo(kChickenPen, 1);
    ShopPanel::AddUpgradeUnLockInfo(2202002, 5);  // the chicken, on "Animals"
    ShopPanel::OpenShopPanel();
    EXPECT_EQ(ShopPanel::GetUnLockTable()[0].count, 0);
    EXPECT_FALSE(Tab("Habitats")->Find("UnlockCount")->ActiveSelf());
    EXPECT_EQ(ShopPanel::GetTotalUnLock(), 5);
    SceneObject* pen = Row(kChickenPen);
    ASSERT_TRUE(pen);
    EXPECT_EQ(ShopPanel::GetPulsingIcon(), pen->Find("Icon"));
    // Stops partway through the pulse, while the icon is enlarged.
    Advance(0.15);
    EXPECT_GT(pen->Find("Icon")->LocalScale().x, 1.0f);
    // Ending the pulse has to restore the scale exactly, since a row left enlarged would carry
    // that size on to its next product.
    ShopPanel::RestTarget();
    EXPECT_EQ(pen->Find("Icon")->LocalScale().x, 1.0f);

    ShopPanel::CloseShopPanel();
    ShopPanel::TabItemClick(Tab("Animals"));  // becomes current while closed: no clearing
    // Gives "Habitats" a new badge with the field as its target, while "Animals" is the current
    // tab.
    ShopPanel::AddUpgradeUnLockInfo(kField, 2);
    ShopPanel::OpenShopPanel();  // a later opening, on "Animals": its badge stays
    EXPECT_EQ(ShopPanel::GetUnLockTable()[1].count, 5);
    ShopPanel::TabItemClick(Tab("Habitats"));  // a click while open clears
    EXPECT_EQ(ShopPanel::GetUnLockTable()[0].count, 0);
    EXPECT_EQ(ShopPanel::GetTargetId(), 0);  // the field's row was drawn and pulses
    EXPECT_EQ(ShopPanel::GetPulsingIcon(), Row(kField)->Find("Icon"));
}

// ---- decoration pages and scrolling ---------------------------------------------------------

TEST_F(ShopPanelTest, TheCarouselWrapsAroundItsSixPages) {
    ShopPanel::OpenShopPanel();
    ShopPanel::TabItemClick(Tab("Decorates"));
    EXPECT_TRUE(Shop("ContentPanel/DecorateType")->ActiveSelf());
    EXPECT_EQ(ShopPanel::GetCurDecorateType(), 1);
    SceneObject* left = Shop("ContentPanel/DecorateType/LeftMoveBtn");
    SceneObject* right = Shop("ContentPanel/DecorateType/RightMoveBtn");
    ShopPanel::DecorateTypeMoveClick(left);
    EXPECT_EQ(ShopPanel::GetCurDecorateType(), 0);
    EXPECT_EQ(ShopText("ContentPanel/Title"), Txt("store_title_decorate_storage"));
    EXPECT_TRUE(ShopPanel::GetCurProductInfos().empty());  // nothing in stock
    ShopPanel::DecorateTypeMoveClick(left);
    EXPECT_EQ(ShopPanel::GetCurDecorateType(), 5);
    EXPECT_EQ(ShopText("ContentPanel/Title"), Txt("store_title_decorate_ornaments"));
    for (const ShopPanel::ShopEntry& e : ShopPanel::GetCurProductInfos()) EXPECT_EQ(e.info->page, 5);
    ShopPanel::DecorateTypeMoveClick(right);
    EXPECT_EQ(ShopPanel::GetCurDecorateType(), 0);
    // Waits for the slots to finish moving and resizing before they are measured.
    Advance(0.2);
    // The centre slot is the big one and shows the current page's icon.
    SceneObject* group = Shop("ContentPanel/DecorateType/Group");
    int big = 0;
    for (std::size_t i = 0; i < group->ChildCount(); ++i) {
        SceneObject* slot = group->Child(i);
        // The centre slot is known by its width of 94, not by its child index, because the slots
        // change places as the carousel turns.
        if (slot->SizeDelta().x == 94) {
            ++big;
            EXPECT_EQ(slot->AnchoredPosition().x, 0);
        }
    }
    EXPECT_EQ(big, 1);
}

TEST_F(ShopPanelTest, SlideTargetOfADecorationWhilePageThreeShowsGoesToPageOneAndScrolls) {
    ShopPanel::OpenShopPanel();
    ShopPanel::TabItemClick(Tab("Decorates"));
    ShopPanel::DecorateTypeMoveClick(Shop("ContentPanel/DecorateType/RightMoveBtn"));
    ShopPanel::DecorateTypeMoveClick(Shop("ContentPanel/DecorateType/RightMoveBtn"));
    ASSERT_EQ(ShopPanel::GetCurDecorateType(), 3);
    const std::int64_t last = 2104012;  // page 5, the last of all decorations
    // Page 1 lists the decorations of all pages, so the target can be found there although it
    // belongs to page 5 and is absent from page 3.
    ShopPanel::SlideTarget(last, true);
    EXPECT_EQ(ShopPanel::GetCurDecorateType(), 1);
    EXPECT_EQ(ShopText("ContentPanel/Title"), Txt("store_title_decorate"));
    const auto& list = ShopPanel::GetCurProductInfos();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.back().info->id, last);
    Advance(0.6);
    SceneObject* content = Shop("ContentPanel/ProductList/Viewport/Content");
    // Content height less view height: 13 * 165 - 500 = 1645, the furthest the list can scroll.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, (12 + 1) * 165.0f - 500);  // h - H
    ASSERT_TRUE(Row(last));  // the list followed the scroll and drew the row
    EXPECT_EQ(ShopPanel::GetPulsingIcon(), Row(last)->Find("Icon"));
    Advance(0.5);  // 0.4 s after the scroll the next row fill ends the pulse
    // Jumping back to the top makes the list refill its rows, and it is this refill that ends the
    // pulse.
    content->SetAnchoredPosition({0, 0});
    Advance(0.05);
    EXPECT_EQ(ShopPanel::GetPulsingIcon(), nullptr);
}

TEST_F(ShopPanelTest, SlideTargetOfAnUnknownIdOpensNothingAndScrollsToTheTop) {
    SceneObject* content = Shop("ContentPanel/ProductList/Viewport/Content");
    // Starts away from the top, so an offset of 0 afterwards shows that the call reset it.
    content->SetAnchoredPosition({0, 300});
    ShopPanel::SlideTarget(999, true);
    EXPECT_FALSE(ShopPanel::IsOpen());
    EXPECT_EQ(ShopPanel::GetCurTabName(), "");
    EXPECT_EQ(content->AnchoredPosition().y, 0);
    EXPECT_EQ(ShopPanel::GetTargetId(), 0);
}

TEST_F(ShopPanelTest, AfterTheTwelveDecorationsWereScrolledToTheirEndATabOfFiveShowsItsRows) {
    ShopPanel::OpenShopPanel();
    ShopPanel::TabItemClick(Tab("Decorates"));
    ASSERT_EQ(ShopPanel::GetCurProductInfos().size(), 12u);
    SceneObject* content = Shop("ContentPanel/ProductList/Viewport/Content");
    auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
    // The list keeps one content node for all tabs, so this offset is still there when the next
    // tab fills it. Five rows are only 5 * 165 = 825 high; an offset left over from twelve would
    // push them out of view.
    content->SetAnchoredPosition({0, grid->ScrollRange()});  // the player scrolled to the end
    Advance(0.05);

    ShopPanel::TabItemClick(Tab("Mills"));
    Advance(0.05);
    ASSERT_EQ(ShopPanel::GetCurProductInfos().size(), 5u);
    const float y = content->AnchoredPosition().y;
    EXPECT_GE(y, 0);
    EXPECT_LE(y, grid->ScrollRange());
    const float view = Shop("ContentPanel/ProductList")->RectSize().y;
    int inView = 0;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        SceneObject* row = content->Child(i);
        // Positions run downwards as negative y, and the scroll offset lifts them. A row counts
        // when its top is above the view's lower edge and its bottom, 165 further down, is below
        // the upper edge. With no offset and a view of 500, a row at -165 counts and one at -660
        // does not.
        const float top = row->AnchoredPosition().y + y;
        if (row->ActiveSelf() && top > -view && top - 165 < 0) ++inView;
    }
    EXPECT_GE(inView, 3);
}

// ---- the guide's gates ----------------------------------------------------------------------

TEST_F(ShopPanelTest, TheGuideGatesTheSwitchAndTheTabs) {
    // Marks the guide as still running; without this the stages set below would not hold anything
    // back.
    SetGuide(TutorialIndex::TutorialReward, 0);
    SetGuide(TutorialIndex::PlantField, 3);
    ShopPanel::ShopSwtich(Shop("SwitchButton"));
    EXPECT_FALSE(ShopPanel::IsOpen());
    EXPECT_EQ(ToastText(), Txt("guide_desc_26"));

    // In this stage the same button opens the shop, but the player is kept on the first tab.
    SetGuide(TutorialIndex::PlantField, 1);
    ShopPanel::ShopSwtich(Shop("SwitchButton"));
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_EQ(ShopPanel::GetCurTabName(), "Habitats");
    ShopPanel::TabItemClick(Tab("Mills"));
    EXPECT_EQ(ShopPanel::GetCurTabName(), "Habitats");
    EXPECT_EQ(ShopPanel::GetCurOperType(), "Habitats");
    // SlideTarget passes the same gate.
    ShopPanel::SlideTarget(2102003, false);
    EXPECT_EQ(ShopPanel::GetCurTabName(), "Habitats");
}

TEST_F(ShopPanelTest, OpeningClosesAnOpenChatPanel) {
    ChatPanel::ShowChatPanel();
    // Makes sure the chat was really open, so that its closing below means something.
    ASSERT_TRUE(ChatPanel::IsOpen());
    ShopPanel::OpenShopPanel();
    EXPECT_FALSE(ChatPanel::IsOpen());
    EXPECT_TRUE(ShopPanel::IsOpen());
}

}  // namespace

namespace {

TEST_F(ShopPanelTest, DuringThePlantFieldStageTheArrowPointsAtTheSwitchThenAtTheFirstRow) {
    UIPage::RegisterClass<TutorialUIArrow>(TutorialUIArrow::kPageName);
    // The arrow exists only once its page has loaded, hence the wait and the null check before it
    // is used.
    UIPage::ShowPage(TutorialUIArrow::kPageName, TutorialUIArrow::LoadFinish);
    Advance(0.1);
    SceneObject* arrow = TutorialUIArrow::Arrow();
    ASSERT_TRUE(arrow);
    SetGuide(TutorialIndex::TutorialReward, 0);
    SetGuide(TutorialIndex::PlantField, 1);

    ShopPanel::ShopSwtich(Shop("SwitchButton"));  // opens: the arrow goes to the first row
    Advance(0.1);
    // While the panel slides in the arrow stays hidden, since the row it is to point at is still
    // moving.
    EXPECT_FALSE(arrow->ActiveSelf());
    Advance(0.5);
    EXPECT_TRUE(arrow->ActiveSelf());
    SceneObject* icon = ShopPanel::GetProductItem(1)->Find("Icon");
    // Only x is compared, within one unit.
    EXPECT_NEAR(arrow->WorldPosition().x, icon->WorldPosition().x, 1.0f);

    ShopPanel::ShopSwtich(Shop("SwitchButton"));  // closes: hidden, then at the switch button
    Advance(0.1);
    EXPECT_TRUE(arrow->ActiveSelf());
    // The wide tolerance accepts an arrow set beside the button, yet still tells it from one left
    // at the row.
    EXPECT_NEAR(arrow->WorldPosition().x, Shop("SwitchButton")->WorldPosition().x, 200.0f);

    SetGuide(TutorialIndex::PlantField, 2);  // the stage is over: no arrow from the shop
    // Hidden by hand first, so an arrow seen at the end could only have been brought up by the
    // shop.
    TutorialUIArrow::HideObj();
    ShopPanel::ShopSwtich(Shop("SwitchButton"));
    // Longer than the 0.6 seconds after which the arrow was showing in the first half, so a late
    // one would be caught too.
    Advance(0.7);
    EXPECT_FALSE(arrow->ActiveSelf());
}

}  // namespace
