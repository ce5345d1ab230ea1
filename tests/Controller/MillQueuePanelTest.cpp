// The workshop queue part of the action panel over the repository's scene prefab: the slots by
// unlocked count, slot maximum and queue; unlocking, speeding up, dropping recipes and the
// preview; a production ending while shown.
#include <gtest/gtest.h>

#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Data/WorkShopInfo.h"
#include "Model/MillModel.h"
#include "Support/FarmSceneFixture.h"
#include "User/UserData.h"
#include "Utils/CommonUtils.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/ProductInfoTips.h"
#include "View/TutorialNpcTalkWindow.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"
#include "platform/UiWidgets.h"

namespace {

constexpr std::int64_t kDiamond = 10001;
constexpr std::int64_t kBakery = 2102001;
constexpr std::int64_t kBread = 3102001;  // three wheat
constexpr std::int64_t kWheat = 2201001;

// Stands for the currency store: counts its openings.
class StoreProbe : public UIPage {
public:
    StoreProbe()
        : UIPage("UIView/popup", "popup_common", "TelephoneBoothWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}
    static std::unique_ptr<StoreProbe> New() { return std::make_unique<StoreProbe>(); }
    // The count is taken in Refresh and not in the constructor, so it follows how often the page
    // is shown, not how often it is made.
    void Refresh() override { ++opened; }
    int opened = 0;
};

// Shared ground for the queue tests. Open builds a farm with one bakery and shows its panel; the
// static helpers then read the widgets by node path, so the tests compare what the player would
// see and not just what the controller holds. Messages, diamonds and store openings have helpers
// of their own.
class MillQueuePanelTest : public FarmSceneFixture {
protected:
    void SetUp() override {
        FarmSceneFixture::SetUp();
        // The store is opened by its page name, so registering the probe under that name puts it
        // in the real window's place. This has to happen before a test runs out of diamonds.
        UIPage::RegisterClass<StoreProbe>("TopUpWindow");
        SetGuide(TutorialIndex::ProduceFeed, 3);
        recipe = WorkShopInfo::GetItemById(kBread);
        // The tests dereference the recipe and its input list without further checks, so a data
        // set lacking either must fail here and not crash later.
        ASSERT_TRUE(recipe && recipe->consume);
    }
    // The bakery at (14, 14) with `slots` unlocked and `queued` productions, shown in the panel.
    MillModel* Open(std::int64_t slots, int queued, SectorPages recipes = {}) {
        FarmData farm;
        // The bakery gets object id 7, which the requests sent to the server are later checked
        // against.
        auto record = Placed(7, kBakery, 14, 14);
        record->maxobjects = slots;
        // Task ids count up from 50 in queue order, so 50 is the running production and 51 the one
        // behind it. They share one time stamp; the waiting one still starts its countdown only
        // when its predecessor is done.
        for (int k = 0; k < queued; ++k)
            record->parasites.push_back(std::make_unique<Parasite>(Parasite{50 + k, kBread, TimerCtrl::GetCurTime(), {}}));
        farm.buildings.push_back(std::move(record));
        BuildAndLook(farm, {14, 14});
        auto* mill = static_cast<MillModel*>(ModelCtrl::GetList(ModelCtrl::List::Mill).front());
        // The layout number is the count of recipes on the first page, or 5 when a test brings no
        // recipes. It has to be worked out before the pages are moved into ShowPanel below.
        const int layout = recipes.empty() ? 5 : static_cast<int>(recipes.front().size());
        SectorPanelCtrl::ShowPanel(layout, SectorOperType::Mill, mill->AnchoredPos(), mill, std::move(recipes), 1);
        // Building the farm and showing the panel may send messages too. Dropping them here lets a
        // test count only what its own actions send.
        ForgetSent();
        // The model belongs to the farm that was just built. Another Open builds the farm again,
        // so a pointer kept from before must not be used after it.
        return mill;
    }
    static SceneObject* Mill(std::string_view path = {}) {
        SceneObject* panel = MainScene::Instance()->rootObject->Find("SectorOperPanel/SectorItems/MillPanel");
        return path.empty() ? panel : panel->Find(path);
    }
    // Slot 1 is a node of its own, while the waiting slots are children of WaitSlots counted from
    // 0: slot 3 is child 1 and exists once there are two children. A slot whose node was not made
    // yet gives null.
    static SceneObject* Slot(int i) {
        return i == 1 ? Mill("1") : Mill("WaitSlots")->ChildCount() >= static_cast<std::size_t>(i - 1)
                                        ? Mill("WaitSlots")->Child(i - 2)
                                        : nullptr;
    }
    // A null slot and an unknown path both count as off. ActiveSelf reads the node's own flag, so
    // a node below a hidden parent can still be on; State checks the slot itself first for that
    // reason.
    static bool On(SceneObject* slot, std::string_view path) {
        SceneObject* n = slot ? slot->Find(path) : nullptr;
        return n && n->ActiveSelf();
    }
    static std::string TextAt(SceneObject* slot, std::string_view path) {
        return slot->Find(path)->GetComponent<Text>()->text;
    }
    // What slot i shows: "running", "queued", "empty", "locked <price>" or "hidden".
    static std::string State(int i) {
        SceneObject* s = Slot(i);
        if (!s || !s->ActiveSelf()) return "hidden";
        // The order of these checks decides the answer. A lock outranks the rest, the idle text
        // means nothing is queued there, and an icon counts as running only when the speed-up
        // panel is on as well.
        if (On(s, "LockPanel")) return "locked " + TextAt(s, "LockPanel/CostPanel/Price");
        if (On(s, "IdelText")) return "empty";
        if (On(s, "Icon")) return On(s, "CDClearPanel") ? "running" : "queued";
        // A mix of widgets that fits no state gives a text no test expects, so the comparison
        // fails and shows which slot is wrong.
        return "?";
    }
    static std::vector<std::string> States(int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back(State(i));
        return out;
    }
    static Vec2 OnMill(const MillModel* m) { return ScreenOf(m->AnchoredPos()); }
    static Vec2 OffMill(const MillModel* m) { return ScreenOf(m->AnchoredPos() + Vec2{0, -600}); }
    // The backpack takes a change, not a total, so the difference is inserted, and it may be
    // negative: with 1000 held and 1 wanted, -999 goes in.
    static void SetDiamonds(std::int64_t n) { UserInfo::InsertItemToBackpack(kDiamond, n - UserInfo::GetAmountInBackpack(kDiamond)); }
    static int StoreOpenings() {
        Advance(0.1);  // the store's prefab arrives on a later pass
        // The page does not exist until the store is opened for the first time, so a missing page
        // counts as zero openings.
        auto* store = UIPage::FindPage<StoreProbe>("TopUpWindow");
        return store ? store->opened : 0;
    }
    const WorkShopRecord* recipe = nullptr;
};

// ---- drawing -------------------------------------------------------------------------------------

struct DrawCase {
    const char* name;
    std::int64_t slotMax, unlocked;
    int queued;
    std::vector<std::string> slots;
};

class MillQueueDraw : public MillQueuePanelTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(MillQueueDraw, ShowsEachSlotByTheQueue) {
    const DrawCase& c = GetParam();
    BuildingRecord& bakery = *BuildingInfo::GetMutableInfoById(kBakery);
    bakery.slot_max = c.slotMax;
    // Slot n costs entry n - 1 of this list. With two slots unlocked, the lock on slot 3 shows the
    // third entry, 20; with three unlocked, slot 4 shows 30. Both fields are set before Open,
    // because the panel draws from them.
    bakery.slot_price = {8, 12, 20, 30};
    Open(c.unlocked, c.queued);
    // Each expected list ends in "hidden", so a slot drawn past the last wanted one fails the
    // comparison too.
    EXPECT_EQ(States(static_cast<int>(c.slots.size())), c.slots);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MillQueueDraw,
    ::testing::Values(DrawCase{"TwoOfFourOneQueued", 4, 2, 1, {"running", "empty", "locked 20", "hidden"}},
                      DrawCase{"ThreeOfFourAllBusy", 4, 3, 3, {"running", "queued", "queued", "locked 30", "hidden"}},
                      DrawCase{"AllUnlocked", 3, 3, 0, {"empty", "empty", "empty", "hidden"}},
                      // Short of a price for slot 5: the slot shows locked, without a price.
                      DrawCase{"NoPriceForTheLockedSlot", 6, 4, 0, {"empty", "empty", "empty", "empty", "locked ", "hidden"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MillQueuePanelTest, NoStraySlotAfterABiggerWorkshopAndSlotNodesAreReused) {
    Open(6, 2);
    EXPECT_EQ(States(8), (std::vector<std::string>{"running", "queued", "empty", "empty", "empty", "empty", "locked 36", "hidden"}));
    const std::size_t made = SectorPanelCtrl::MillSlotCount();
    // Six unlocked slots and one locked slot behind them make seven nodes. Slot 8 reads as hidden
    // above because it has no node.
    EXPECT_EQ(made, 7u);
    MillModel* mill = Open(2, 0);
    // With the maximum equal to the unlocked count there is no further slot to sell, so no lock
    // may show. The record changes after the panel was drawn, and only ShowMillInfo brings the
    // change onto the screen.
    BuildingInfo::GetMutableInfoById(kBakery)->slot_max = 2;
    SectorPanelCtrl::ShowMillInfo(mill);
    EXPECT_EQ(States(8), (std::vector<std::string>{"empty", "empty", "hidden", "hidden", "hidden", "hidden", "hidden", "hidden"}));
    EXPECT_EQ(SectorPanelCtrl::MillSlotCount(), made) << "kept, not made again";
}

TEST_F(MillQueuePanelTest, BelowLevelThreeTheSpeedUpShowsFreeWhileTheCountdownAndPriceTick) {
    // The level is lowered before the panel is drawn, since drawing decides between the free text
    // and the price with its icon.
    UserInfo::GetUserData()->userbase.level = 2;
    MillModel* mill = Open(2, 1);
    SceneObject* s = Slot(1);
    EXPECT_TRUE(On(s, "CDClearPanel/CostPanel/FreeText"));
    EXPECT_FALSE(On(s, "CDClearPanel/CostPanel/Price"));
    EXPECT_FALSE(On(s, "CDClearPanel/CostPanel/DiamondIcon"));
    const std::int64_t remaining = recipe->time;
    EXPECT_EQ(TextAt(s, "Text"), TimerCtrl::GetCDTimeBySecond(remaining));
    TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + 61);
    SectorPanelCtrl::UpdateMillCDTime();
    EXPECT_EQ(TextAt(s, "Text"), TimerCtrl::GetCDTimeBySecond(remaining - 61));
    // The price node was found switched off above, yet its text follows the time left: 61 seconds
    // later it shows the price of the shorter remainder.
    EXPECT_EQ(TextAt(s, "CDClearPanel/CostPanel/Price"),
              std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(remaining - 61))));
    // Closed, the kind stays Mill: the hidden texts keep following the clock.
    SectorPanelCtrl::CloseSectorPanel();
    TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + 1);
    SectorPanelCtrl::UpdateMillCDTime();
    EXPECT_EQ(TextAt(s, "Text"), TimerCtrl::GetCDTimeBySecond(remaining - 62));
    (void)mill;
}

TEST_F(MillQueuePanelTest, AProductionEndingWhileShownShortensTheQueueThatSecond) {
    MillModel* mill = Open(3, 2);
    ASSERT_EQ(States(3), (std::vector<std::string>{"running", "queued", "empty"}));
    TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + recipe->time);
    // Both productions carry the same time stamp, but after one recipe time just the first is
    // gone, since they run one after another. No redraw is called here: the update itself has to
    // refresh the shown panel.
    ModelCtrl::UpdateMillInfo(TimerCtrl::GetCurTime());
    EXPECT_EQ(mill->processing.size(), 1u);
    EXPECT_EQ(States(3), (std::vector<std::string>{"running", "empty", "empty"}));
}

TEST_F(MillQueuePanelTest, PressingAQueuedProductShowsItsTipAFrameLaterAndTheReleaseHidesIt) {
    MillModel* mill = Open(3, 2);
    // The second production gets another recipe, so the tip's id proves that the pressed slot was
    // used and not the running one. The change is made behind the panel's back and needs the
    // redraw that follows.
    mill->processing[1].processid = 3102002;
    SectorPanelCtrl::ShowMillInfo(mill);
    UIButton* icon = Slot(2)->Find("Icon")->GetComponent<UIButton>();
    ASSERT_TRUE(icon);
    icon->PointerDown();
    Advance(0.1);
    auto* tips = UIPage::FindPage<ProductInfoTips>(ProductInfoTips::kPageName);
    ASSERT_TRUE(tips && tips->rootObject);
    // The pointer form of any_cast gives null for a page holding some other type, which the next
    // assertion reports without an exception.
    const auto* data = std::any_cast<ProductTipData>(&tips->m_data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->type, ProductTipType::ProductInfo);
    EXPECT_EQ(data->id, 3102002);
    EXPECT_TRUE(tips->rootObject->ActiveSelf());
    icon->PointerRelease();
    EXPECT_FALSE(tips->rootObject->ActiveSelf());
}

// ---- the row under the finger ------------------------------------------------------------------------

// Touches go through the gesture service, as a player's finger would press the slots.
class MillQueueTouchTest : public MillQueuePanelTest {
protected:
    void SetUp() override {
        MillQueuePanelTest::SetUp();
        // As the client's start-up does: a press on a button silences the scene's tap.
        TouchManager::SetUIButtonNotices(CommonUtils::UIButtonDown, CommonUtils::UIButtonUp);
        GestureHandlers probe;
        // Notes what each touch starts on, preferring the scene object over the UI element when
        // both were picked. A test can then tell a press that missed its slot from a slot that
        // failed to react.
        probe.On_TouchStart = [this](const Gesture& g) {
            pressed = ObjectRef(g.pickedObject ? g.pickedObject : g.pickedUIElement);
        };
        TouchManager::DefineModule("SlotProbe", probe);
        TouchManager::addTouchEventListener("SlotProbe");
    }
    void TearDown() override {
        TouchManager::removeTouchEventListener("SlotProbe");  // it writes into this fixture
        MillQueuePanelTest::TearDown();
    }
    // The panel shown, any camera move over.
    MillModel* OpenStill(std::int64_t slots, int queued, SectorPages recipes = {}) {
        MillModel* mill = Open(slots, queued, std::move(recipes));
        Advance(1.0);
        // The talk window has to go last, once the second has passed, because it may turn up while
        // the scene is still settling.
        HideGuideTalk();
        return mill;
    }
    // The guide's talk window of the scene's first show (before the fixture ended the guide)
    // would take every touch.
    static void HideGuideTalk() {
        if (TutorialNpcTalkWindow* talk = TutorialNpcTalkWindow::Instance(); talk && talk->rootObject)
            talk->rootObject->SetActive(false);
    }
    static void Frames(int n) { HostLoop::StepFrames(n); }
    // A page of the one recipe, bread, and its icon in the shown layout.
    static SectorPages Bread() {
        return {{SectorPageEntry{1, kBread, std::to_string(kBread), DataCtrl::GetDataInfoById(kBread)}}};
    }
    static SceneObject* BreadIcon() { return SectorPanelCtrl::GetCurPanel()->Find("Items/" + std::to_string(kBread)); }
    void Press(Vec2 p) {
        // The touch is held for one frame, so the press is worked on before the lift arrives.
        // Lifting within the same pass would not resemble a finger.
        GestureService::TouchBegin(0, p);
        Frames(1);
        GestureService::TouchEnd(0, p);
        Frames(10);  // past the double-tap time
    }
    ObjectRef pressed;  // what the last touch started on
    // A touch usually lands on some node inside a slot, such as its lock or icon, so the test asks
    // for descent from the slot and not for equality.
    bool PressedIn(int slot) const { return pressed.Get() && pressed.Get()->IsChildOf(*Slot(slot)); }
    std::string PressedPath() const { return pressed.Get() ? pressed.Get()->Path() : "nothing"; }
};

TEST_F(MillQueueTouchTest, EachSlotStandsInItsOwnPlaceSoAPressReachesTheSlotUnderTheFinger) {
    // Eight unlocked slots come first so that the later, smaller workshop is drawn with nodes left
    // from a longer row, where wrong places or old locks would show.
    OpenStill(8, 0);
    ASSERT_EQ(States(9), (std::vector<std::string>{"empty", "empty", "empty", "empty", "empty", "empty", "empty",
                                                   "empty", "locked 60"}));
    // Slots lying on top of one another would let the topmost take presses meant for its
    // neighbours. Each must therefore stand more than 50 screen units to the right of the one
    // before.
    for (int i = 2; i <= 9; ++i)
        EXPECT_GT(ScreenOfNode(*Slot(i)).x, ScreenOfNode(*Slot(i - 1)).x + 50) << "slot " << i << " right of slot " << i - 1;
    MillModel* mill = OpenStill(2, 0);
    ASSERT_EQ(States(3), (std::vector<std::string>{"empty", "empty", "locked 8"}));
    Press(ScreenOfNode(*Slot(2)));
    EXPECT_TRUE(PressedIn(2)) << PressedPath();
    // A dialog appears only after some time, so a wrongly opened one is given that time before its
    // absence is checked.
    Advance(0.1);
    EXPECT_FALSE(DialogPanel::IsUp()) << "the locked slot 3 heard a press on slot 2";
    ASSERT_TRUE(SectorPanelCtrl::IsMillPartShown());
    Press(ScreenOfNode(*Slot(3)));
    EXPECT_TRUE(PressedIn(3)) << PressedPath() << " at " << ScreenOfNode(*Slot(3)).x << ", " << ScreenOfNode(*Slot(3)).y;
    Advance(0.1);
    EXPECT_TRUE(DialogPanel::IsUp()) << "the locked slot offers its unlock";
    // The press only raises the question: until the player confirms, the number of unlocked slots
    // stays at 2.
    EXPECT_EQ(mill->m_slotAmount, 2);
}

TEST_F(MillQueueTouchTest, ARecipeDraggedByTheFingerOverTheSlotsPreviewsAndItsDropThereQueues) {
    // Bread takes three wheat, so ten cover the drop and no buying window comes between.
    UserInfo::InsertItemToBackpack(kWheat, 10);
    SectorPages recipes{{SectorPageEntry{1, kBread, std::to_string(kBread), DataCtrl::GetDataInfoById(kBread)}}};
    MillModel* mill = OpenStill(3, 1, recipes);
    SceneObject* icon = SectorPanelCtrl::GetCurPanel()->Find("Items/" + std::to_string(kBread));
    ASSERT_TRUE(icon);
    const Vec2 start = ScreenOfNode(*icon), over = ScreenOfNode(*Slot(2)) + Vec2{5, 5};
    // A drop on the workshop's own cells queues as well. The target is turned back into a map cell
    // to make sure that this drop can succeed only because it is over the slots.
    const CellCoord overCell = MapCtrl::GetClosestCellCoord(*MainScene::GetMapPosByScreenPos(over));
    ASSERT_FALSE(mill->rect.IsInside(overCell.x, overCell.y)) << "the slots lie off the workshop's footprint";
    GestureService::TouchBegin(0, start);
    Frames(1);
    ASSERT_EQ(SectorPanelCtrl::GetSelectedItem(), icon) << PressedPath() << " at " << start.x << ", " << start.y;
    // A short move first turns the press into a drag; the jump to the slots follows in a frame of
    // its own, so that start and move are handled in turn.
    GestureService::TouchMove(0, start + Vec2{0, -20});  // the drag starts
    Frames(1);
    GestureService::TouchMove(0, over);
    Frames(1);
    EXPECT_TRUE(On(Slot(2), "ShowIcon")) << "the preview shows in the first empty slot";
    EXPECT_FALSE(On(Slot(2), "IdelText"));
    GestureService::TouchEnd(0, over);
    Frames(2);
    // One production was there from the start, so two means exactly one was added. The widgets are
    // checked afterwards to see the preview give way to a real queue entry.
    ASSERT_EQ(mill->processing.size(), 2u) << "the drop on the slots queued the recipe";
    EXPECT_EQ(mill->processing.back().processid, kBread);
    EXPECT_EQ(Sent(farm_pb::cmdProcessedTaskReq).size(), 1u);
    EXPECT_EQ(State(2), "queued");
    EXPECT_FALSE(On(Slot(2), "ShowIcon"));
    // The finger has gone: a press and lift elsewhere right after queues nothing.
    Press(OffMill(mill));
    EXPECT_EQ(mill->processing.size(), 2u);
}

// A recipe's drag onto the workshop cut off before its touch up, then the panel shown again.
struct CutDragCase {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so each cut gets the workshop
    // it needs as its argument.
    void (*cut)(MillModel* mill);
};

class MillQueueCutDrag : public MillQueueTouchTest, public ::testing::WithParamInterface<CutDragCase> {};

TEST_P(MillQueueCutDrag, APressAndLiftAfterADragCutOffOverTheWorkshopQueuesNothing) {
    UserInfo::InsertItemToBackpack(kWheat, 10);
    MillModel* mill = OpenStill(3, 0, Bread());
    ASSERT_TRUE(BreadIcon());
    const Vec2 start = ScreenOfNode(*BreadIcon());
    GestureService::TouchBegin(0, start);
    Frames(1);
    ASSERT_TRUE(SectorPanelCtrl::GetSelectedItem());
    GestureService::TouchMove(0, start + Vec2{0, -20});  // the drag starts
    Frames(1);
    GestureService::TouchMove(0, OnMill(mill));
    Frames(1);
    // The finger has to be over the workshop at the moment of the cut. Otherwise there would be no
    // state for the next touch to inherit, and the test would pass without proving anything.
    ASSERT_TRUE(SectorPanelCtrl::GetMillInside()) << "the drag reached the workshop";
    GetParam().cut(mill);
    // The lift reaches the service only after the cut, when the panel that would have handled it
    // is closed or shows something else. The drag therefore ends without its usual clean-up by the
    // touch up.
    GestureService::TouchEnd(0, OnMill(mill));
    Frames(10);
    mill = static_cast<MillModel*>(ModelCtrl::GetList(ModelCtrl::List::Mill).front());
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Mill, mill->AnchoredPos(), mill, Bread(), 1);
    Advance(1.0);
    HideGuideTalk();
    ASSERT_TRUE(BreadIcon());
    ForgetSent();
    // Pressed and lifted, no drag: the old drag's point is not this touch's.
    const Vec2 again = ScreenOfNode(*BreadIcon());
    GestureService::TouchBegin(0, again);
    Frames(1);
    ASSERT_EQ(SectorPanelCtrl::GetSelectedItem(), BreadIcon()) << PressedPath();
    // No move lies between touch and lift. If the workshop were still marked as under the finger,
    // this lift would count as a drop and queue bread.
    GestureService::TouchEnd(0, again);
    Frames(10);
    // Queue, messages and wheat are checked separately, since a drop that got through would touch
    // all three.
    EXPECT_TRUE(mill->processing.empty());
    EXPECT_TRUE(Sent(farm_pb::cmdProcessedTaskReq).empty());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MillQueueCutDrag,
    ::testing::Values(CutDragCase{"PanelClosed", [](MillModel*) { SectorPanelCtrl::ClosePanel(); }},
                      CutDragCase{"ShownForAnotherKind",
                                  [](MillModel* mill) {
                                      SectorPanelCtrl::ShowPanel(1, SectorOperType::Field, mill->AnchoredPos(), nullptr, {}, 1);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A recipe dragged by the finger over the slots, its drag ended by the touch up or cut off
// mid-drag; afterwards (the panel shown again when it was cut off) the finger over the slots
// previews nothing, for no drag goes on.
struct DragEndCase {
    const char* name;
    bool locked;                // the recipe is above the player's level: it never queues
    void (*cut)();              // cuts the drag off before the lift; none: the lift ends it
    bool previewsWhileDragged;  // the first empty slot previews it under the finger
};

class MillQueueDragEnd : public MillQueueTouchTest, public ::testing::WithParamInterface<DragEndCase> {};

TEST_P(MillQueueDragEnd, AfterTheDragsEndTheSlotsPreviewNothing) {
    const DragEndCase& c = GetParam();
    // Bread has to be locked at level 1 and open at level 5. The next line checks that against the
    // data, so a changed unlock level fails there and not in the middle of the drag.
    UserInfo::GetUserData()->userbase.level = c.locked ? 1 : 5;
    ASSERT_EQ(DataCtrl::IsItemUnlock(kBread), std::optional<bool>(!c.locked));
    MillModel* mill = OpenStill(3, 1, Bread());
    const Vec2 start = ScreenOfNode(*BreadIcon()), over = ScreenOfNode(*Slot(2)) + Vec2{5, 5};
    GestureService::TouchBegin(0, start);
    Frames(1);
    ASSERT_TRUE(SectorPanelCtrl::GetSelectedItem()) << PressedPath();
    // A locked recipe can still be picked up, so it is the selected item, but its drag is marked
    // as unavailable. That mark keeps it from previewing and from queueing.
    ASSERT_EQ(SectorPanelCtrl::IsDragAvailable(), !c.locked);
    GestureService::TouchMove(0, start + Vec2{0, -20});  // the drag starts
    Frames(1);
    GestureService::TouchMove(0, over);
    Frames(1);
    EXPECT_EQ(On(Slot(2), "ShowIcon"), c.previewsWhileDragged);
    // Cases with a cut lose the drag before the finger lifts; the locked recipe has none and ends
    // through the ordinary lift below.
    if (c.cut) c.cut();
    GestureService::TouchEnd(0, over);
    Frames(10);
    EXPECT_EQ(mill->processing.size(), 1u) << "a drag cut off or of a locked recipe queues nothing";
    if (c.cut) {
        SectorPanelCtrl::ShowPanel(1, SectorOperType::Mill, mill->AnchoredPos(), mill, Bread(), 1);
        Advance(1.0);
    }
    ASSERT_TRUE(SectorPanelCtrl::IsMillPartShown());
    // Slot 2 has to be empty and drawn again, because a preview can appear only in an empty slot.
    // Without this check a missing preview would say nothing about the drag's end.
    ASSERT_EQ(State(2), "empty");
    SectorPanelCtrl::ProcessedSlotEnter();  // the finger, no recipe held, over the slots
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(On(Slot(i), "ShowIcon")) << "slot " << i;
    EXPECT_TRUE(On(Slot(2), "IdelText"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MillQueueDragEnd,
    ::testing::Values(DragEndCase{"LockedRecipe", true, nullptr, false},
                      DragEndCase{"LayoutHiddenMidDrag", false, [] { SectorPanelCtrl::CloseSectorPanel(); }, true},
                      DragEndCase{"PanelClosedMidDrag", false, [] { SectorPanelCtrl::ClosePanel(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- unlocking and speeding up ---------------------------------------------------------------------

TEST_F(MillQueuePanelTest, ExactlyTheUnlockPriceOpensTheStoreAndOneMoreUnlocks) {
    MillModel* mill = Open(2, 0);
    // Slot 3 is the next one to unlock, and its price is the entry at index 2.
    const std::int64_t price = *BuildingInfo::GetMutableInfoById(kBakery)->slot_price[2];
    ASSERT_GT(price, 0);
    // Holding exactly the price is not enough, as the check asks for more than the price. The
    // confirm leads to the store, and neither the slot count nor the server sees a change.
    SetDiamonds(price);
    ASSERT_TRUE(Slot(3)->Find("LockPanel")->GetComponent<Button>()->Click());
    Submit();
    EXPECT_EQ(StoreOpenings(), 1);
    EXPECT_EQ(mill->m_slotAmount, 2);
    EXPECT_TRUE(Sent(farm_pb::cmdOpenWorkshopSlotReq).empty());
    SetDiamonds(price + 1);
    Slot(3)->Find("LockPanel")->GetComponent<Button>()->Click();
    Submit();
    EXPECT_EQ(mill->m_slotAmount, 3);
    // The player held the price plus one, so a single diamond left shows that the price was taken
    // once.
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 1);
    EXPECT_EQ(State(3), "empty");
    const auto sent = Sent(farm_pb::cmdOpenWorkshopSlotReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::OpenWorkshopSlotReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.objid(), 7);
}

TEST_F(MillQueuePanelTest, BeforeTheGuidesEndTheLockTellsTheGuideAndAShortPriceListOffersNoUnlock) {
    Open(2, 0);
    // The guide's last index at 0 means it is still going, so the lock answers with the guide's
    // hint; at 1 the same click would go on to the price.
    SetGuide(TutorialIndex::TutorialReward, 0);
    Slot(3)->Find("LockPanel")->GetComponent<Button>()->Click();
    Advance(0.1);
    EXPECT_FALSE(DialogPanel::IsUp());
    EXPECT_EQ(SceneToastText(), StringConfig::GetStringByKey("guide_desc_26"));
    SetGuide(TutorialIndex::TutorialReward, 1);
    // Two entries cover slots 1 and 2 only. Slot 3 would read past the end, so the click has to
    // stop with a log line and no dialog. The capture starts just before the click, so the line
    // must come from it.
    BuildingInfo::GetMutableInfoById(kBakery)->slot_price = {0, 0};
    PlatformLog::StartCapture();
    Slot(3)->Find("LockPanel")->GetComponent<Button>()->Click();
    Advance(0.1);
    EXPECT_FALSE(DialogPanel::IsUp());
    EXPECT_TRUE(PlatformLog::Contains("has no price for slot 3"));
    PlatformLog::StopCapture();
}

TEST_F(MillQueuePanelTest, TheSpeedUpIsFreeWithoutADialogAtTheGuidesQuickenStep) {
    MillModel* mill = Open(3, 2);
    SetGuide(TutorialIndex::ProduceFeedQuicken, 1);
    // With no diamonds at all, a speed-up that asked for payment would fail here.
    SetDiamonds(0);
    ASSERT_TRUE(Slot(1)->Find("CDClearPanel/CDClearBtn")->GetComponent<Button>()->Click());
    Advance(0.1);
    EXPECT_FALSE(DialogPanel::IsUp());
    EXPECT_EQ(mill->processing.size(), 1u);
    // The free speed-up also moves the guide on by one step, from 1 to 2, and the request names
    // task 50, the production that was running.
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeedQuicken), 2);
    const auto sent = Sent(farm_pb::cmdWorkshopClearSlotcdReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::WorkshopClearSlotcdReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.taskid(), 50);
}

TEST_F(MillQueuePanelTest, TheSpeedUpOtherwiseNeedsMoreThanItsPrice) {
    MillModel* mill = Open(3, 1);
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(recipe->time));
    ASSERT_GT(price, 0);
    // The first round holds exactly the price and is sent to the store; the second holds one more,
    // pays and keeps 1. The checks after the loop cover both rounds, so one opening and one
    // request mean that each round did its own part.
    for (const std::int64_t diamonds : {price, price + 1}) {
        SetDiamonds(diamonds);
        Slot(1)->Find("CDClearPanel/CDClearBtn")->GetComponent<Button>()->Click();
        Submit();
    }
    EXPECT_EQ(StoreOpenings(), 1);
    EXPECT_TRUE(mill->processing.empty());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 1);
    EXPECT_EQ(Sent(farm_pb::cmdWorkshopClearSlotcdReq).size(), 1u);
}

// The speed-up's dialog, left open while the production it priced ends (the next one, a longer
// recipe, runs now): its answer speeds up nothing, pays nothing and sends nothing. The player
// agreed to a price for the bread, not to the next production at another price.
TEST_F(MillQueuePanelTest, ASpeedUpAnsweredAfterItsProductionEndedSpeedsUpNoOther) {
    MillModel* mill = Open(3, 2);
    mill->processing[1].processid = 3102002;
    // The duration is stored in the queue entry beside the recipe id, so both are changed
    // together. Otherwise the second production would keep the bread's time.
    mill->processing[1].totaltime = WorkShopInfo::GetItemById(3102002)->time;
    // There are plenty of diamonds, so if nothing is paid it is because the answer was turned down
    // and not for lack of money.
    SetDiamonds(1000);
    ASSERT_TRUE(Slot(1)->Find("CDClearPanel/CDClearBtn")->GetComponent<Button>()->Click());
    Advance(0.1);
    ASSERT_TRUE(DialogPanel::IsUp());
    TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + recipe->time);
    ModelCtrl::UpdateMillInfo(TimerCtrl::GetCurTime());
    ASSERT_EQ(mill->processing.size(), 1u);  // the bread is done, the other recipe runs
    // Task 51 has moved to the front, into the place the dialog was opened for. The answer must be
    // tied to the task and not to whatever is running now.
    ASSERT_EQ(mill->processing.front().taskid, 51);
    Submit();
    EXPECT_EQ(mill->processing.size(), 1u);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 1000);
    EXPECT_TRUE(Sent(farm_pb::cmdWorkshopClearSlotcdReq).empty());
}

// The speed-up's dialog left open until the time left costs nothing (a price table whose last
// minute is free): the confirm pays what the time left costs at the press, and a speed-up
// that has become free needs no diamonds, as the buy pop-up's free subject needs none.
TEST_F(MillQueuePanelTest, ASpeedUpThatBecameFreeWhileItsDialogStoodOpenNeedsNoDiamonds) {
    MillModel* mill = Open(3, 1);
    ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"clear_cd_diamond": "0|1|0|0;1|100000|1|0"})"));
    ASSERT_GT(recipe->time, 120);
    // The dialog opens with a real price, so the later free speed-up can come only from the time
    // that has passed while it stood open.
    ASSERT_GT(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(recipe->time)), 0);
    SetDiamonds(0);
    // The dialog opens although the player has no diamonds: the balance is compared when the
    // answer comes, not at this click.
    ASSERT_TRUE(Slot(1)->Find("CDClearPanel/CDClearBtn")->GetComponent<Button>()->Click());
    Advance(0.1);
    ASSERT_TRUE(DialogPanel::IsUp());
    TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + recipe->time - 30);  // 30 s left: free
    ASSERT_EQ(GolbalDataInfo::CalcCDClearPrice(30), 0);
    Submit();
    EXPECT_EQ(StoreOpenings(), 0) << "nothing to pay, nothing to buy";
    EXPECT_TRUE(mill->processing.empty()) << "sped up";
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 0);
    EXPECT_EQ(Sent(farm_pb::cmdWorkshopClearSlotcdReq).size(), 1u);
}

// ---- dropping recipes --------------------------------------------------------------------------------

TEST_F(MillQueuePanelTest, ARecipeDroppedOnTheWorkshopQueuesItAndPressAndLiftQueuesNothing) {
    MillModel* mill = Open(2, 0);
    UserInfo::InsertItemToBackpack(kWheat, 10);
    // Pressed and lifted without a drag: no drag point, not over the slots.
    EXPECT_FALSE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, OnMill(mill)));
    SectorPanelCtrl::MillDragStart(kBread);
    SectorPanelCtrl::MillDragMove(OnMill(mill));
    // The drag ends before the touch up is reported, so the drag point has to outlive MillDragEnd
    // and is used up by the touch up that follows. Clearing it here would lose the drop.
    SectorPanelCtrl::MillDragEnd();
    EXPECT_TRUE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, OnMill(mill)));
    ASSERT_EQ(mill->processing.size(), 1u);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 10 - recipe->consume->front().count);
    EXPECT_EQ(State(1), "running");
    // The drag point went with that touch: a press and lift right after queues nothing.
    EXPECT_FALSE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, OnMill(mill)));
    EXPECT_EQ(mill->processing.size(), 1u);
    const auto sent = Sent(farm_pb::cmdProcessedTaskReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::ProcessedTaskReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.objid(), 7);
    EXPECT_EQ(req.processid(), kBread);
    // The request carries the index of the new queue entry, so the server and the client's queue
    // refer to the same production.
    EXPECT_EQ(req.index(), mill->processing.front().index);
}

TEST_F(MillQueuePanelTest, ADropOnAFullQueueToastsAndDeductsNothing) {
    MillModel* mill = Open(2, 2);
    UserInfo::InsertItemToBackpack(kWheat, 10);
    SectorPanelCtrl::ProcessedSlotEnter();  // over the slots
    // The result is true although nothing is queued: the touch was a drop on the slots and has
    // been dealt with, here by the toast. The full queue is noticed before any wheat is taken.
    EXPECT_TRUE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, OnMill(mill)));
    EXPECT_EQ(mill->processing.size(), 2u);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 10);
    EXPECT_EQ(SceneToastText(), StringConfig::GetStringByKey("mill_slot_full"));
    EXPECT_TRUE(Sent(farm_pb::cmdProcessedTaskReq).empty());
}

TEST_F(MillQueuePanelTest, MissingInputsOpenTheBuyPopUpForExactlyThoseAndPayingQueues) {
    MillModel* mill = Open(2, 0);
    const ConsumeEntry need = recipe->consume->front();
    // One piece is already held, so the window may ask only for the rest: with three needed, two
    // are to be bought.
    UserInfo::InsertItemToBackpack(need.itemid, 1);
    SetDiamonds(1000);
    SectorPanelCtrl::ProcessedSlotEnter();
    ASSERT_TRUE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, OnMill(mill)));
    // The window is loaded after the drop, so some time has to pass before it can be found and its
    // data read.
    Advance(0.4);
    auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(window);
    const auto* data = std::any_cast<MaterialBuyData>(&window->m_data);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->materials.size(), 1u);
    EXPECT_EQ(data->materials[0].itemid, need.itemid);
    EXPECT_EQ(data->materials[0].count, need.count - 1);
    EXPECT_TRUE(mill->processing.empty());
    ASSERT_TRUE(Click("PopUpRoot/MaterialBuyWindow/Content/BuyBtn"));
    ASSERT_EQ(mill->processing.size(), 1u);
    // The held piece and the bought ones are used up together, and paying queues the recipe
    // without a second drop.
    EXPECT_EQ(UserInfo::GetAmountInBackpack(need.itemid), 0);
    EXPECT_EQ(Sent(farm_pb::cmdProcessedTaskReq).size(), 1u);
}

TEST_F(MillQueuePanelTest, ABuyAnsweredAfterAFarmSwitchQueuesNothing) {
    MillModel* mill = Open(2, 0);
    SetDiamonds(1000);
    SectorPanelCtrl::ProcessedSlotEnter();
    ASSERT_TRUE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, OnMill(mill)));
    Advance(0.4);
    // From here the old workshop's pointer is no longer used. The new bakery has the same object
    // id and place, so the pending purchase must not take it for the one it was opened for.
    MillModel* rebuilt = Open(2, 0);  // the farm is built again under the pop-up
    ASSERT_TRUE(Click("PopUpRoot/MaterialBuyWindow/Content/BuyBtn"));
    EXPECT_TRUE(rebuilt->processing.empty());
    EXPECT_TRUE(Sent(farm_pb::cmdProcessedTaskReq).empty());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10001), 1000) << "nothing is bought for the workshop gone";
    EXPECT_TRUE(Sent(farm_pb::cmdBuyMaterialReq).empty());
}

TEST_F(MillQueuePanelTest, TheDraggedRecipePreviewsInTheFirstEmptySlot) {
    MillModel* mill = Open(3, 1);
    SceneObject* second = Slot(2);
    // The drag has to start first, since it tells the slots which recipe is held; entering them
    // without one previews nothing.
    SectorPanelCtrl::MillDragStart(kBread);
    SectorPanelCtrl::ProcessedSlotEnter();
    EXPECT_TRUE(On(second, "ShowIcon"));
    EXPECT_TRUE(On(second, "LightBg"));
    EXPECT_FALSE(On(second, "IdelText"));
    // Slot 3 is empty as well, but the preview belongs to the first free place, where the dropped
    // recipe would be queued.
    EXPECT_FALSE(On(Slot(3), "ShowIcon"));
    SectorPanelCtrl::ProcessedSlotExit();
    EXPECT_FALSE(On(second, "ShowIcon"));
    EXPECT_TRUE(On(second, "IdelText"));
    // Over the workshop's footprint, then off it; the drag's end takes it away too.
    SectorPanelCtrl::MillDragMove(OnMill(mill));
    EXPECT_TRUE(On(second, "ShowIcon"));
    SectorPanelCtrl::MillDragMove(OffMill(mill));
    EXPECT_FALSE(On(second, "ShowIcon"));
    SectorPanelCtrl::MillDragMove(OnMill(mill));
    // The drag ends while the finger is still over the workshop, so no move off it clears the
    // preview; the end alone has to put the idle text back.
    SectorPanelCtrl::MillDragEnd();
    EXPECT_FALSE(On(second, "ShowIcon"));
    EXPECT_FALSE(On(second, "LightBg"));
    EXPECT_TRUE(On(second, "IdelText"));
}

}  // namespace
