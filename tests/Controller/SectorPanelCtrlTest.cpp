// The action panel over the repository's scene prefab and a small farm: its layouts, pages and
// grey looks, pressing and releasing icons, and the sweeps a held icon makes over fields, a pen
// and an obstacle, with the requests they send and the buy pop-up's callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Data/BuildingInfo.h"
#include "Data/ListText.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/ProductInfoTips.h"
#include "platform/EventHub.h"
#include "platform/GestureService.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/PoolService.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"
#include "platform/UiWidgets.h"

namespace {

constexpr std::int64_t kField = 2101001;
// Seed ids run on without gaps from here: the tests count up from kWheat to reach the next seeds,
// up to 3105006.
constexpr std::int64_t kWheat = 3105001;  // free to plant
constexpr std::int64_t kCorn = 3105002;   // 1 gold to plant
constexpr std::int64_t kGold = 10002;
constexpr std::int64_t kChickenPen = 2101003, kChicken = 2202002, kChickenFeed = 3102011;
constexpr std::int64_t kRock = 2302002, kAxe = 3104002;  // a 1 x 1 obstacle and its tool
// Message numbers by which sent frames are picked out; each must match the type the frame is
// parsed as in Requests.
constexpr std::uint16_t kPlantCropsReq = 205, kHarvestCropsReq = 207, kFeedingAnimalReq = 213,
                        kHarvestAnimalReq = 215, kRemoveObstacleReq = 237;

// Holds the panel's test bench: helpers build a farm and aim the camera, deliver gestures at
// screen points, and read back slots, sent requests and the buy pop-up. The controllers are
// static, so the helpers are mostly static too and look models up afresh.
class SectorPanelCtrlTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The tests find these windows by page name, so the classes are registered before anything
        // can open them.
        UIPage::RegisterClass<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        UIPage::RegisterClass<ProductInfoTips>(ProductInfoTips::kPageName);
        PlatformLog::StartCapture();
        // A fatal failure here leaves SetUp, and the test body is then not run, though TearDown
        // still is.
        ASSERT_TRUE(ShowFarmScene());
        SetGuide(TutorialIndex::TutorialReward, 1);  // the guide has ended
        MainScene::SetSceneEnterEnd();
        // Ages are subtracted from this clock, so it has to exceed the largest one used: a crop
        // aged 500 gets build time 999,500, a chicken aged 100,000 gets 900,000.
        TimerCtrl::SetCurTime(1'000'000);
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }

    // `since` is a point on the game clock, not an age; callers subtract the age themselves. The
    // building takes ownership of the new parasite.
    static void Grow(PlacedBuilding& on, std::int64_t objId, std::int64_t id, std::int64_t since) {
        auto p = std::make_unique<Parasite>();
        p->objId = objId;
        p->buildingId = id;
        p->buildtime = since;
        on.parasites.push_back(std::move(p));
    }
    // Four fields in a row (objIds 11 to 14); `crops` plants a crop of that age on field k.
    void BuildFields(std::vector<std::pair<int, std::int64_t>> crops = {}) {
        FarmData farm;
        // The fields stand at x 12, 14, 16 and 18, all at y 8.
        for (int k = 0; k < 4; ++k) farm.buildings.push_back(Placed(11 + k, kField, 12 + 2 * k, 8));
        // A crop's objId is 100 plus its field number, so {2, 10} puts crop 102 on the field with
        // objId 13, built 10 seconds before now.
        for (auto [k, age] : crops) Grow(*farm.buildings[k], 100 + k, kWheat, TimerCtrl::GetCurTime() - age);
        Build(farm);
    }
    // Replaces the current farm: models of the earlier one are recycled, so pointers taken before
    // the call must not be used after it.
    void Build(const FarmData& farm) {
        MainScene::CreateUserScene(farm);
        const auto& list = ModelCtrl::GetList(ModelCtrl::List::Habitat);
        ASSERT_FALSE(list.empty());
        const Vec2 at = list.front()->AnchoredPos();
        // The offset from the first field moves the view along the row. Screen points are derived
        // from the camera, so it has to stand in its final place before a test computes them.
        MainScene::SetCameraPosition({at.x + 120, at.y - 60, -650});
        // The on-screen check runs as a coroutine and needs the loop to advance before taps are
        // delivered.
        CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
        Advance(0.05);
    }
    static HabitatModel* Field(int k) {
        // Looked up anew on each call because a rebuild replaces the models. Null when no field
        // has the objId, as after LookupReply, whose fields are numbered 51 to 54.
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            if (m->objId == 11 + k) return static_cast<HabitatModel*>(m);
        return nullptr;
    }
    // The farm look-up's reply for player `uid`, handled as it arrives: four empty fields where
    // BuildFields puts them (objIds 51 to 54).
    static void LookupReply(std::int64_t uid) {
        farm_pb::LookupOtherdataRsp rsp;
        rsp.set_timestamp(static_cast<std::int32_t>(TimerCtrl::GetCurTime()));
        farm_pb::userdata* data = rsp.mutable_data();
        data->mutable_base()->set_uid(static_cast<std::int32_t>(uid));
        data->mutable_base()->set_level(5);
        for (int k = 0; k < 4; ++k) {
            farm_pb::buildingObject* b = data->mutable_farmdata()->add_buildings();
            b->mutable_base()->set_objid(51 + k);
            b->mutable_base()->set_buildingid(static_cast<std::int32_t>(kField));
            b->set_x(12 + 2 * k);
            b->set_y(8);
        }
        // The reply is serialized and handed to the handler as a received frame would be, so the
        // test covers its parsing as well. The frame is a local, so the handler must finish with
        // it before returning.
        MessageBuffer frame(rsp.SerializeAsString());
        Network::LookupOtherdataRsp(EventArgs{&frame});
    }
    // The result holds for the current camera place and goes stale when the camera moves.
    static Vec2 ScreenOf(const BaseModel* m) { return MainScene::GetScreenPosByMapPos(m->AnchoredPos()); }
    // A cell without a map position falls back to the map origin, so a wrong cell shows up as a
    // touch that misses rather than as an error here.
    static Vec2 ScreenOfCell(int x, int y) {
        return MainScene::GetScreenPosByMapPos(MapCtrl::GetPosByCellCoord(x, y).value_or(Vec2{}));
    }
    static Gesture At(Vec2 position) {
        Gesture g;
        g.position = position;
        return g;
    }
    // The tap is delivered between touch start and touch up, so listeners see a whole touch and
    // none is left open.
    static void Tap(Vec2 p) {
        TouchManager::Deliver(GestureEvent::TouchStart, At(p));
        TouchManager::Deliver(GestureEvent::SimpleTap, At(p));
        TouchManager::Deliver(GestureEvent::TouchUp, At(p));
    }
    // Slots are found by the name given in their page entry, here the item id as text. Null when
    // no panel is open or the current page has no such slot.
    static SceneObject* Slot(std::string_view name) {
        SceneObject* panel = SectorPanelCtrl::GetCurPanel();
        return panel ? panel->Find("Items/" + std::string(name)) : nullptr;
    }
    // Presses the slot's drag button, then one touch from `from` through the points.
    static void Sweep(SceneObject* slot, Vec2 from, const std::vector<Vec2>& points, bool lift = true) {
        ASSERT_TRUE(slot);
        // The press comes before the touch start: it selects the icon, and the touch that follows
        // then belongs to that icon. A failed assertion above leaves only this helper, not the
        // calling test.
        slot->GetComponent<DragButton>()->PointerDown();
        TouchManager::Deliver(GestureEvent::TouchStart, At(from));
        TouchManager::Deliver(GestureEvent::DragStart, At(from));
        for (Vec2 p : points) TouchManager::Deliver(GestureEvent::Drag, At(p));
        // Leaves the finger down, so a test can change the farm or go on dragging by hand. The
        // touch must then be ended by the test or by the panel.
        if (!lift) return;
        // With no points the touch ends where it began, which makes a press without a move.
        const Vec2 end = points.empty() ? from : points.back();
        TouchManager::Deliver(GestureEvent::DragEnd, At(end));
        // What the drag caused may have destroyed the slot, hence the second look before the
        // release.
        if (slot && !slot->Destroyed()) slot->GetComponent<DragButton>()->PointerRelease();
        TouchManager::Deliver(GestureEvent::TouchUp, At(end));
    }
    static std::int64_t Amount(std::int64_t id) { return UserInfo::GetAmountInBackpack(id); }
    // Adds the difference, which may be negative: with 30 held, a wanted 100 inserts 70, and a
    // wanted 10 inserts -20.
    static void SetAmount(std::int64_t id, std::int64_t amount) {
        UserInfo::InsertItemToBackpack(id, amount - Amount(id));
    }
    // Points into the page's own data, so it is good only while the page keeps that data. Null
    // when the page is not found or holds data of another type.
    static const MaterialBuyData* BuyPopUp() {
        auto* page = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        return page ? std::any_cast<MaterialBuyData>(&page->m_data) : nullptr;
    }
    // Parses the sent frames of one number in the order they went out. A frame that does not parse
    // fails the test but still takes its place in the result, so sizes and indexes stay true.
    template <typename Msg>
    std::vector<Msg> Requests(std::uint16_t id) {
        std::vector<Msg> out;
        for (const auto& frame : Sent(id)) {
            Msg m;
            EXPECT_TRUE(m.ParseFromString(frame.payload));
            out.push_back(m);
        }
        return out;
    }
    // Compares with the scene's shared grey material. A missing slot or image counts as not grey,
    // so an EXPECT_FALSE on it needs the slot checked first.
    static bool Grey(SceneObject* slot) {
        const Image* img = slot ? slot->Find("Content/Icon")->GetComponent<Image>() : nullptr;
        return img && img->material == MainScene::GetGrayImgMaterial();
    }
    // Puts one entry in slot 1 of each page; 3 pages hold 3105001, 3105002 and 3105003.
    static SectorPages OnePerPage(int pages) {
        SectorPages all;
        for (int k = 0; k < pages; ++k)
            all.push_back({SectorPageEntry{1, kWheat + k, std::to_string(kWheat + k), DataCtrl::GetDataInfoById(kWheat + k)}});
        return all;
    }
    // Takes the dots from the layout's place in the scene, whether or not that layout is the one
    // on show.
    static SceneObject* Dots(int layout) {
        return MainScene::Instance()->rootObject->Find("SectorOperPanel/SectorItems/SectorItem" + std::to_string(layout) +
                                                        "/PageTurn/Dots");
    }
    // Pages and their dots count from 1, children from 0.
    static bool DotFocused(SceneObject* dots, int k) { return dots->Child(k - 1)->Find("Focus")->ActiveSelf(); }
};

// ---- layouts, pages and offers ----------------------------------------------------------------

TEST_F(SectorPanelCtrlTest, AnEmptyFieldOffersTheSeedsOfTheLevelOnPagesWithALockedNextSeedGreyed) {
    BuildFields();
    Tap(ScreenOf(Field(0)));
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Field);
    SceneObject* panel = SectorPanelCtrl::GetCurPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Name(), "SectorItem5");  // level 5: five seeds on page 1
    // Runs from 3105001 to 3105005, the five seeds that fill the first page.
    for (std::int64_t seed = kWheat; seed < kWheat + 5; ++seed) {
        SceneObject* slot = Slot(std::to_string(seed));
        ASSERT_TRUE(slot) << seed;
        EXPECT_TRUE(slot->ActiveSelf());
        EXPECT_FALSE(Grey(slot)) << seed;
    }
    EXPECT_TRUE(panel->Find("PageTurn")->ActiveSelf());
    EXPECT_TRUE(TouchManager::IsRegistered(SectorPanelCtrl::kListener, GestureEvent::Drag));

    // Page 2 holds the next seed to unlock (level 7), greyed; the other slots are hidden.
    SectorPanelCtrl::PageTurnClick();
    EXPECT_EQ(SectorPanelCtrl::GetCurPage(), 2);
    SceneObject* locked = Slot("3105006");
    ASSERT_TRUE(locked);
    EXPECT_TRUE(Grey(locked));
    // The page has one entry, so the second slot must not keep the seed it showed on page 1.
    EXPECT_FALSE(panel->Find("Items")->Child(1)->ActiveSelf());

    // Pressing it shows the unlock tip; dragging it over the empty field plants nothing.
    ForgetSent();
    locked->GetComponent<DragButton>()->PointerDown();
    TouchManager::Deliver(GestureEvent::TouchStart, At(ScreenOf(Field(3))));
    EXPECT_FALSE(SectorPanelCtrl::IsDragAvailable());
    // The tip needs some loop time after the press before its page can be found.
    Advance(0.1);
    auto* tips = UIPage::FindPage<ProductInfoTips>(ProductInfoTips::kPageName);
    ASSERT_TRUE(tips);
    const auto* tip = std::any_cast<ProductTipData>(&tips->m_data);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->type, ProductTipType::UnlockInfo);
    EXPECT_EQ(tip->id, 3105006);
    // Starts 80 pixels off the field and then moves onto field 1, far beyond the minimum drag
    // distance. That nothing is planted is thus due to the locked seed and not to a short move.
    TouchManager::Deliver(GestureEvent::DragStart, At(ScreenOf(Field(3)) + Vec2{0, 80}));
    TouchManager::Deliver(GestureEvent::Drag, At(ScreenOf(Field(1))));
    TouchManager::Deliver(GestureEvent::TouchUp, At(ScreenOf(Field(1))));
    EXPECT_TRUE(Field(1)->GetDependModels().empty());
    EXPECT_TRUE(Sent(kPlantCropsReq).empty());
    EXPECT_TRUE(locked->ActiveSelf());  // back in its slot
    EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), nullptr);
}

TEST_F(SectorPanelCtrlTest, DotsAreClonedForMorePagesAndHiddenForFewerAndThePageTurnWraps) {
    BuildFields();
    SceneObject* dots = Dots(1);
    ASSERT_TRUE(dots);
    // The layout comes with two dots, so three pages need one clone.
    ASSERT_EQ(dots->ChildCount(), 2u);
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Field, {}, Field(0), OnePerPage(3), 1);
    ASSERT_EQ(dots->ChildCount(), 3u);
    EXPECT_TRUE(dots->Child(2)->ActiveSelf());
    EXPECT_TRUE(DotFocused(dots, 1));
    // From page 1 the turns lead to 2, 3 and back to 1, with one dot focused at a time.
    for (int expected : {2, 3, 1}) {
        SectorPanelCtrl::PageTurnClick();
        EXPECT_EQ(SectorPanelCtrl::GetCurPage(), expected);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(DotFocused(dots, k), k == expected) << expected << " " << k;
    }
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Field, {}, Field(0), OnePerPage(2), 1);
    // The cloned dot is kept and hidden, so the child count stays 3 with two pages and must not be
    // read as the page count.
    EXPECT_EQ(dots->ChildCount(), 3u);
    EXPECT_FALSE(dots->Child(2)->ActiveSelf());
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Field, {}, Field(0), OnePerPage(1), 1);
    // A single page has nothing to turn, so the whole control goes, not just its dots.
    EXPECT_FALSE(SectorPanelCtrl::GetCurPanel()->Find("PageTurn")->ActiveSelf());
}

TEST_F(SectorPanelCtrlTest, SlotsOutsideTheLayoutAreSkippedAndALayoutAboveFiveIsFive) {
    BuildFields();
    SectorPages pages(1);
    const ConfigRecord* wheat = DataCtrl::GetDataInfoById(kWheat);
    // Slots count from 1. Slot 0 is below the range in any layout, and slot 3 is beyond a layout
    // of two but within one of five, so the same pages give different results in the two calls.
    pages[0] = {{1, kWheat, "3105001", wheat}, {0, kCorn, "3105002", wheat}, {3, kCorn, "3105002", wheat}};
    SceneObject* panel = SectorPanelCtrl::ShowPanel(2, SectorOperType::Field, {}, Field(0), pages, 1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Name(), "SectorItem2");
    EXPECT_TRUE(Slot("3105001"));
    EXPECT_FALSE(Slot("3105002"));
    EXPECT_TRUE(PlatformLog::Contains("names slot 3 of a panel of 2"));
    // There is no layout of seven; the request is cut to the largest, 5.
    panel = SectorPanelCtrl::ShowPanel(7, SectorOperType::Field, {}, Field(0), pages, 1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Name(), "SectorItem5");
    EXPECT_TRUE(Slot("3105002"));  // slot 3 fits now
}

TEST_F(SectorPanelCtrlTest, TheListenerIsRegisteredOnceAndTheClosesKeepOrDropTheSweep) {
    BuildFields();
    const auto registered = [] { return TouchManager::IsRegistered(SectorPanelCtrl::kListener, GestureEvent::Drag); };
    // Shown twice, closed once further down: the listener must be gone after that single close,
    // which a double registration would prevent.
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Mill, {}, nullptr, OnePerPage(1), 1);
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Mill, {}, nullptr, OnePerPage(1), 1);
    EXPECT_TRUE(registered());
    EXPECT_TRUE(SectorPanelCtrl::IsCurPanelType(SectorOperType::Mill));
    // Hidden but armed: the kind and the listener stay, the layout goes.
    SectorPanelCtrl::CloseSectorPanel();
    EXPECT_FALSE(SectorPanelCtrl::IsCurPanelType(SectorOperType::Mill));
    EXPECT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Mill);
    EXPECT_TRUE(registered());
    // This close also ends the kind and takes the listener off, where CloseSectorPanel just hides
    // the layout and lets a running sweep go on.
    SectorPanelCtrl::ClosePanel();
    EXPECT_FALSE(registered());
    EXPECT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::None);

    // A level-up while a seed is held closes the panel and lets the icon go.
    Tap(ScreenOf(Field(0)));
    SceneObject* slot = Slot("3105001");
    ASSERT_TRUE(slot);
    slot->GetComponent<DragButton>()->PointerDown();
    ASSERT_EQ(SectorPanelCtrl::GetSelectedItem(), slot);
    MainScene::LevelUpgrade();
    EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), nullptr);
    EXPECT_EQ(SectorPanelCtrl::GetCurPanel(), nullptr);
    EXPECT_FALSE(registered());
    // The scene lock belongs to the held icon, so it has to go when the icon is let go; otherwise
    // the map would stay blocked.
    EXPECT_FALSE(MainScene::IsLock(ScreenOf(Field(0))));
}

TEST_F(SectorPanelCtrlTest, APressLiftedWithoutAMoveRunsNothingAndTheIconGoesBack) {
    BuildFields();
    Tap(ScreenOf(Field(0)));
    SceneObject* slot = Slot("3105001");
    ASSERT_TRUE(slot);
    ForgetSent();
    // The finger stays on an empty field where the seed could be planted, so the empty result
    // comes from the missing move.
    Sweep(slot, ScreenOf(Field(0)), {});
    Advance(0.2);
    EXPECT_TRUE(slot->ActiveSelf());
    EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), nullptr);
    EXPECT_TRUE(Field(0)->GetDependModels().empty());
    // A release without a drag lets the icon go 0.1 s later even without a touch up.
    slot->GetComponent<DragButton>()->PointerDown();
    slot->GetComponent<DragButton>()->PointerRelease();
    // The release alone does not clear the selection; it is dropped after the delay, and 0.15 s is
    // past the 0.1 s.
    EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), slot);
    Advance(0.15);
    EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), nullptr);
}

TEST_F(SectorPanelCtrlTest, AHeldIconLocksTheSceneUntilItsTouchEnds) {
    BuildFields();
    Tap(ScreenOf(Field(0)));
    SceneObject* slot = Slot("3105001");
    ASSERT_TRUE(slot);
    const Vec2 p = ScreenOf(Field(1));
    slot->GetComponent<DragButton>()->PointerDown();
    // The lock is on from the press, before a touch reaches the scene.
    EXPECT_TRUE(MainScene::IsLock(p));
    const Vec3 camera = MainScene::GetCameraPosition();
    TouchManager::Deliver(GestureEvent::TouchStart, At(p));
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);  // nothing tinted under the icon
    TouchManager::Deliver(GestureEvent::DragStart, At(p));
    // A move of 60 by 40 pixels would count as a drag, so a still camera shows that the lock holds
    // it.
    TouchManager::Deliver(GestureEvent::Drag, At(p + Vec2{60, 40}));
    EXPECT_EQ(MainScene::GetCameraPosition(), camera);  // the map does not pan
    TouchManager::Deliver(GestureEvent::DragEnd, At(p + Vec2{60, 40}));
    TouchManager::Deliver(GestureEvent::TouchUp, At(p + Vec2{60, 40}));
    EXPECT_FALSE(MainScene::IsLock(p));
}

// ---- sweeps over fields --------------------------------------------------------------------------

TEST_F(SectorPanelCtrlTest, ASeedSweptOverThreeEmptyFieldsAndAPlantedOnePlantsThree) {
    BuildFields({{2, 10}});  // field 2 holds a young crop
    // Corn costs 1 gold a field: three plantings take 100 to 97, and the occupied field takes
    // none.
    SetAmount(kGold, 100);
    Tap(ScreenOf(Field(0)));
    ForgetSent();
    // Read before the sweep, since each planting uses up one operation index.
    const std::int64_t next = UserInfo::GetOpIndex() + 1;
    // The drag starts 120 pixels away, so that the first point, on field 0, is already a move and
    // not the start.
    Sweep(Slot("3105002"), ScreenOf(Field(0)) + Vec2{0, 120},
          {ScreenOf(Field(0)), ScreenOf(Field(1)), ScreenOf(Field(2)), ScreenOf(Field(3))});
    const auto sent = Requests<farm_pb::PlantCropsReq>(kPlantCropsReq);
    ASSERT_EQ(sent.size(), 3u);
    // objId 13 is missing because field 2 already has a crop. The requests follow the path of the
    // finger.
    const std::int64_t fields[] = {11, 12, 14};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].index(), next + static_cast<std::int64_t>(i));
        EXPECT_EQ(sent[i].objid(), fields[i]);
        EXPECT_EQ(sent[i].cropid(), kCorn);
    }
    EXPECT_EQ(Amount(kGold), 97);
    for (int k : {0, 1, 3}) {
        ASSERT_EQ(Field(k)->GetDependModels().size(), 1u) << k;
        EXPECT_EQ(Field(k)->GetDependModels().front()->id, kCorn);
    }
    EXPECT_EQ(Field(2)->GetDependModels().front()->id, kWheat);
    EXPECT_EQ(SectorPanelCtrl::GetCurPanel(), nullptr);  // hidden at the first planting
}

TEST_F(SectorPanelCtrlTest, AMissingCostAtTheSecondFieldOpensThePopUpWhosePaymentPlantsThatField) {
    BuildFields();
    // Enough for one planting: the first field takes the gold and the second finds none.
    SetAmount(kGold, 1);
    Tap(ScreenOf(Field(0)));
    ForgetSent();
    // The third field lies beyond the one that opened the pop-up. The sweep has ended by then, so
    // it gets neither a request nor a pop-up of its own.
    Sweep(Slot("3105002"), ScreenOf(Field(0)) + Vec2{0, 120},
          {ScreenOf(Field(0)), ScreenOf(Field(1)), ScreenOf(Field(2))});
    EXPECT_EQ(Requests<farm_pb::PlantCropsReq>(kPlantCropsReq).size(), 1u);
    EXPECT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::None);  // closed fully
    EXPECT_FALSE(TouchManager::IsRegistered(SectorPanelCtrl::kListener, GestureEvent::Drag));
    const MaterialBuyData* buy = BuyPopUp();
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->type, 2);
    // The pop-up asks for what is short, 1 gold for one field.
    EXPECT_EQ(buy->materials, (ConsumeList{{kGold, 1}}));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    // Paid: the gold is there and the callback plants the second field, nothing more.
    SetAmount(kGold, 1);
    // Runs what the pop-up would run after a payment, with the data it carries. The data has to
    // name the field that was refused, since the panel is closed and no longer knows it.
    buy->callback(buy->cbdata);
    const auto sent = Requests<farm_pb::PlantCropsReq>(kPlantCropsReq);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].objid(), 12);
    EXPECT_EQ(Field(1)->GetDependModels().size(), 1u);
    EXPECT_TRUE(Field(2)->GetDependModels().empty());
    // The 1 gold put in for the payment is spent on the second field.
    EXPECT_EQ(Amount(kGold), 0);
}

// A farm switch that no scene tap starts (a visit's look-up reply; the own farm loaded again
// after a pause or a re-login) ends the panel of the farm it recycles: the seed held across it
// plants nothing on the next farm's fields, sends nothing and takes no gold.
TEST_F(SectorPanelCtrlTest, ASeedHeldAcrossAFarmSwitchPlantsNothingOnTheNextFarm) {
    const struct {
        const char* name;
        std::function<void()> switchFarm;
        bool home;
    } cases[] = {
        {"a visit's look-up reply", [] { LookupReply(2002); }, false},
        {"the own farm built again", [this] { BuildFields(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends on another player's farm, so each round has to come home before it
        // builds its fields.
        GoHome();
        BuildFields();
        SetAmount(kGold, 100);
        Tap(ScreenOf(Field(0)));
        SceneObject* corn = Slot("3105002");
        ASSERT_TRUE(corn);
        const Vec2 from = ScreenOf(Field(0)) + Vec2{0, 120};
        // Off the fields and not lifted, the held seed has planted nothing yet and is still
        // selected when the farm changes.
        Sweep(corn, from, {}, false);  // held, the finger still down off the fields
        // Requests from opening the panel are dropped, so a planting request found later must come
        // from after the switch.
        ForgetSent();
        c.switchFarm();
        ASSERT_EQ(UserInfo::IsHomeFarm(), c.home);
        // Taken from the list and not through Field, because the visited farm's objIds are 51 to
        // 54 and Field looks for 11 to 14.
        const ModelCtrl::ModelList fields = ModelCtrl::GetList(ModelCtrl::List::Habitat);
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::None);
        EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), nullptr);
        EXPECT_FALSE(TouchManager::IsRegistered(SectorPanelCtrl::kListener, GestureEvent::Drag));
        // The finger goes on over the new farm's fields and lifts.
        for (const BaseModel* f : fields) TouchManager::Deliver(GestureEvent::Drag, At(ScreenOf(f)));
        const Vec2 end = ScreenOf(fields.back());
        TouchManager::Deliver(GestureEvent::DragEnd, At(end));
        // The slot belongs to the panel and not to the farm, so it can still get its release after
        // the switch.
        corn->GetComponent<DragButton>()->PointerRelease();
        TouchManager::Deliver(GestureEvent::TouchUp, At(end));
        // Lets the delayed release of the icon, 0.1 s after a pointer release, run out before the
        // results are read.
        Advance(0.2);
        EXPECT_TRUE(Sent(kPlantCropsReq).empty());
        EXPECT_EQ(Amount(kGold), 100);
        for (const BaseModel* f : fields)
            EXPECT_TRUE(static_cast<const HabitatModel*>(f)->GetDependModels().empty()) << f->objId;
        EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::CropTree).empty());
    }
}

// A seed the field cannot take (its prefab lacks the "Root" a crop stands under) costs nothing
// and leaves no crop standing: the crop's pooled object goes back to its pool.
TEST_F(SectorPanelCtrlTest, ASeedTheFieldRefusesCostsNothingAndItsCropGoesBackToThePool) {
    BuildFields();
    SetAmount(kGold, 100);
    // Gives the model the state it would have without a "Root" in its prefab: there is no node to
    // stand a crop under.
    Field(1)->dependRoot = nullptr;
    SpawnPool* crops = PoolService::Find("CropPool");
    ASSERT_TRUE(crops);
    // The count is compared with itself after the sweep, so crops already out of the pool do not
    // disturb the check.
    const std::size_t out = crops->SpawnedCount("CropCorn");
    Tap(ScreenOf(Field(0)));
    ForgetSent();
    // Just the refusing field is crossed, so neither a request nor a cost can come from another
    // one.
    Sweep(Slot("3105002"), ScreenOf(Field(0)) + Vec2{0, 120}, {ScreenOf(Field(1))});
    EXPECT_TRUE(Sent(kPlantCropsReq).empty());
    EXPECT_EQ(Amount(kGold), 100);
    EXPECT_TRUE(Field(1)->GetDependModels().empty());
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::CropTree).empty());
    EXPECT_EQ(crops->SpawnedCount("CropCorn"), out);
}

TEST_F(SectorPanelCtrlTest, APaymentAfterTheFarmWasRebuiltPlantsNothing) {
    BuildFields();
    // Without gold the first field already opens the pop-up, whose callback then refers to that
    // field.
    SetAmount(kGold, 0);
    Tap(ScreenOf(Field(0)));
    Sweep(Slot("3105002"), ScreenOf(Field(0)) + Vec2{0, 120}, {ScreenOf(Field(0))});
    const MaterialBuyData* buy = BuyPopUp();
    ASSERT_TRUE(buy);
    // A copy, since the pointer leads into the page's data and the rebuild may change or drop it.
    const MaterialBuyData saved = *buy;
    BuildFields();  // a farm switch recycled the field
    ForgetSent();
    SetAmount(kGold, 1);
    // The new farm has a field with the same objId, 11. The callback must not take it for the old
    // one, so being found by objId is not enough.
    saved.callback(saved.cbdata);
    EXPECT_TRUE(Sent(kPlantCropsReq).empty());
    EXPECT_TRUE(Field(0)->GetDependModels().empty());
    EXPECT_EQ(Amount(kGold), 1);  // the bought gold stays
}

TEST_F(SectorPanelCtrlTest, TheSickleHarvestsRipeCropsAndAFullStorageRefusesEveryCrop) {
    BuildFields({{0, 500}, {1, 10}, {2, 500}});  // ripe, growing, ripe
    Tap(ScreenOf(Field(0)));
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Field);
    ASSERT_TRUE(Slot("3104001"));
    const auto* crop = static_cast<CropTreeModel*>(Field(0)->GetDependModels().front());
    // Copied now because the harvest removes the crop, and the request must carry this index.
    const std::int64_t cropIndex = crop->index;

    // Full storage: refused at every field with a crop, ripe or not; the crops stay.
    UserInfo::InsertItemToBackpack(2201005, 100000);
    ForgetSent();
    // Crosses a ripe, a growing, a ripe and an empty field, one of each kind a sickle can meet.
    const std::vector<Vec2> path = {ScreenOf(Field(0)), ScreenOf(Field(1)), ScreenOf(Field(2)), ScreenOf(Field(3))};
    Sweep(Slot("3104001"), ScreenOf(Field(0)) + Vec2{0, 120}, path);
    EXPECT_TRUE(Sent(kHarvestCropsReq).empty());
    EXPECT_EQ(Field(0)->GetDependModels().size(), 1u);

    // Room again: the two ripe crops go, the growing one stays.
    UserInfo::InsertItemToBackpack(2201005, -100000);
    // The panel is opened again because the slot is looked up in the panel on show.
    Tap(ScreenOf(Field(0)));
    const std::int64_t wheatBefore = Amount(2201001);
    Sweep(Slot("3104001"), ScreenOf(Field(0)) + Vec2{0, 120}, path);
    const auto sent = Requests<farm_pb::HarvestCropsReq>(kHarvestCropsReq);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].index(), cropIndex);
    EXPECT_EQ(sent[0].objid(), 11);
    EXPECT_EQ(sent[1].objid(), 13);
    EXPECT_TRUE(Field(0)->GetDependModels().empty());
    EXPECT_EQ(Field(1)->GetDependModels().size(), 1u);
    EXPECT_TRUE(Field(2)->GetDependModels().empty());
    // The two harvested crops bring 4 between them; the growing one adds nothing.
    EXPECT_EQ(Amount(2201001), wheatBefore + 4);
}

TEST_F(SectorPanelCtrlTest, MovesUnderFourPixelsFromTheDragStartDoNothing) {
    BuildFields();
    Tap(ScreenOf(Field(0)));
    SceneObject* dragIcon = MainScene::Instance()->rootObject->Find("SectorOperPanel/DragIcon");
    ASSERT_TRUE(dragIcon);
    ForgetSent();
    const Vec2 p = ScreenOf(Field(1));
    // The offsets are 3 and 3.5 pixels long, both short of 4. The drag starts on the field itself,
    // so a planting here could only come from ignoring the limit.
    Sweep(Slot("3105001"), p, {p + Vec2{3, 0}, p + Vec2{0, -3.5f}}, false);
    const Vec3 still = dragIcon->LocalPosition();
    EXPECT_TRUE(Field(1)->GetDependModels().empty());
    // Five pixels from the drag start but only 1.5 from the last point: the distance is measured
    // from the start, so small moves add up.
    TouchManager::Deliver(GestureEvent::Drag, At(p + Vec2{0, -5}));
    EXPECT_NE(dragIcon->LocalPosition(), still);
    EXPECT_EQ(Field(1)->GetDependModels().size(), 1u);
    TouchManager::Deliver(GestureEvent::TouchUp, At(p));
}

// ---- a pen and an obstacle ---------------------------------------------------------------------

class SectorPanelPenTest : public SectorPanelCtrlTest {
protected:
    void SetUp() override {
        SectorPanelCtrlTest::SetUp();
        // The base SetUp must run first, as the farm needs the scene and the clock it sets.
        Build(PenFarm());
        pen = static_cast<HabitatModel*>(ModelCtrl::GetList(ModelCtrl::List::Habitat).front());
        ASSERT_EQ(pen->GetDependModels().size(), 3u);
        for (BaseModel* m : pen->GetDependModels()) animals.push_back(static_cast<AnimalModel*>(m));
        // Aims straight at the pen, where Build leaves the camera beside the first habitat, and
        // runs the on-screen check again for the new view.
        const Vec2 at = pen->AnchoredPos();
        MainScene::SetCameraPosition({at.x, at.y, -650});
        CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
        Advance(0.05);
    }
    // A chicken pen (objId 21) with three chickens, and a rock.
    static FarmData PenFarm() {
        FarmData farm;
        farm.buildings.push_back(Placed(21, kChickenPen, 16, 8));
        const std::int64_t now = TimerCtrl::GetCurTime();
        // A build time of 0 lies further back than that of the full chicken, yet this one is
        // hungry; the stage does not follow from age alone.
        Grow(*farm.buildings[0], 201, kChicken, 0);             // hungry
        Grow(*farm.buildings[0], 202, kChicken, now - 100000);  // full
        Grow(*farm.buildings[0], 203, kChicken, 0);             // hungry
        farm.buildings.push_back(Placed(31, kRock, 10, 2));
        return farm;
    }
    // Searches the pointers collected in SetUp, which are good until the farm is built again.
    AnimalModel* Animal(std::int64_t objId) {
        for (AnimalModel* a : animals)
            if (a->objId == objId) return a;
        return nullptr;
    }
    // The screen point of the footprint cell of the pen's point an animal stands on (the pen's
    // points run column by column from the anchor, `height` to a column).
    Vec2 On(const BaseModel* m) {
        if (m == pen) return ScreenOf(pen);
        // `pos` counts from 1. With a height of 3, pos 5 gives k = 4: 4 / 3 = 1 column back from
        // the anchor's x and 4 % 3 = 1 row on from its y.
        const int k = m->pos - 1, h = static_cast<int>(pen->rect.height);
        return ScreenOfCell(static_cast<int>(pen->rect.x) - k / h, static_cast<int>(pen->rect.y) + k % h);
    }
    void OpenPen() {
        Tap(ScreenOf(pen));
        ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Habitat);
    }
    // Neither this pointer nor the animals are refreshed by Build; a test that rebuilds the farm
    // must not use them afterwards.
    HabitatModel* pen = nullptr;
    std::vector<AnimalModel*> animals;
};

TEST_F(SectorPanelPenTest, FeedGoesToTheHungryAnimalsOnlyAndWithoutFeedTheTouchEndsInThePopUp) {
    SetAmount(kChickenFeed, 1);
    OpenPen();
    ForgetSent();
    // The full chicken is crossed first: had it taken the single feed, none would be left for 201.
    // The finger stays down for the next animal.
    Sweep(Slot(std::to_string(kChickenFeed)), On(pen) + Vec2{0, 150}, {On(Animal(202)), On(Animal(201))}, false);
    const auto fed = Requests<farm_pb::FeedingAnimalReq>(kFeedingAnimalReq);
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_EQ(fed[0].objid(), 21);
    EXPECT_EQ(fed[0].animalobjid(), 201);
    // The request carries the index the animal itself keeps, so client and server speak of the
    // same operation.
    EXPECT_EQ(fed[0].index(), Animal(201)->index);
    EXPECT_EQ(Animal(201)->Stage(), AnimalStage::Normal);
    EXPECT_EQ(Animal(202)->Stage(), AnimalStage::Full);
    EXPECT_EQ(Amount(kChickenFeed), 0);
    // No feed left: the next hungry animal ends the touch and the pop-up offers one feed.
    TouchManager::Deliver(GestureEvent::Drag, At(On(Animal(203))));
    // The touch is ended by the panel itself; no touch up has been delivered.
    EXPECT_EQ(SectorPanelCtrl::GetSelectedItem(), nullptr);
    const MaterialBuyData* buy = BuyPopUp();
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->materials, (ConsumeList{{kChickenFeed, 1}}));
    EXPECT_EQ(Animal(203)->Stage(), AnimalStage::Hungry);
    SetAmount(kChickenFeed, 1);
    // The bought feed goes to the animal that was refused, without a new drag, and makes the
    // second request.
    buy->callback(buy->cbdata);
    EXPECT_EQ(Animal(203)->Stage(), AnimalStage::Normal);
    EXPECT_EQ(Requests<farm_pb::FeedingAnimalReq>(kFeedingAnimalReq).size(), 2u);
}

// The feed's buy pop-up answered after the own farm was built again under it: nothing is bought
// for the animal that is gone.
TEST_F(SectorPanelPenTest, AFeedBuyPressedAfterTheFarmWasRebuiltBuysNothing) {
    SetAmount(kChickenFeed, 0);
    // There is enough of 10001 to pay with, so an unchanged amount shows that the purchase was
    // refused and not that it was too dear.
    SetAmount(10001, 100);
    OpenPen();
    Sweep(Slot(std::to_string(kChickenFeed)), On(pen) + Vec2{0, 150}, {On(Animal(201))}, false);
    // Gives the window time to open and set up its offer; the button does nothing useful before
    // that.
    Advance(0.4);
    auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(window && window->IsWindowOpen() && window->Offered());
    Build(PenFarm());
    // Clears the log between the rebuild and the click, so the checks below see just what the
    // click sends.
    ForgetSent();
    // Presses the window's own button instead of calling the callback, so the check that comes
    // before paying is covered too.
    window->BuyBtnClick();
    EXPECT_FALSE(window->IsWindowOpen());
    EXPECT_EQ(Amount(10001), 100);
    EXPECT_EQ(Amount(kChickenFeed), 0);
    Advance(0.2);
    EXPECT_TRUE(Sent(farm_pb::cmdBuyMaterialReq).empty());
    EXPECT_TRUE(Sent(kFeedingAnimalReq).empty());
}

TEST_F(SectorPanelPenTest, TheHarvestEntryTakesTheFullAnimalAndGreysOnceNoneIsLeft) {
    OpenPen();
    SceneObject* harvest = Slot(std::to_string(kChicken));
    ASSERT_TRUE(harvest);
    const std::int64_t eggs = Amount(3101002);
    ForgetSent();
    // The hungry chicken is crossed first and gives nothing; the full one gives one egg and turns
    // hungry.
    Sweep(harvest, On(pen) + Vec2{0, 150}, {On(Animal(201)), On(Animal(202))});
    const auto sent = Requests<farm_pb::HarvestAnimalReq>(kHarvestAnimalReq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].animalobjid(), 202);
    EXPECT_EQ(Animal(202)->Stage(), AnimalStage::Hungry);
    EXPECT_EQ(Amount(3101002), eggs + 1);
    // None is full now: pressing the entry holds it unavailable, and a drag harvests nothing.
    harvest->GetComponent<DragButton>()->PointerDown();
    // Availability is worked out at the press, from the animals as they are now, not as they were
    // when the panel opened.
    EXPECT_FALSE(SectorPanelCtrl::IsDragAvailable());
    // Ends the press, which would otherwise leave the icon held.
    TouchManager::Deliver(GestureEvent::TouchUp, At(On(pen)));
}

// The feed panel open while the own farm is built again (a pause, a re-login): the panel ends
// with the farm it stood on, and what it hears afterwards (an icon press, a redraw, a release)
// reads nothing of the recycled pen, which is freed at the end of the pass.
TEST_F(SectorPanelPenTest, AFeedPanelOpenAcrossARebuildOfTheOwnFarmReadsNothingOfTheRecycledPen) {
    SetAmount(kChickenFeed, 3);
    OpenPen();
    SceneObject* feed = Slot(std::to_string(kChickenFeed));
    ASSERT_TRUE(feed);
    // Computed while the pen still exists; the rebuild below frees it, and the point is needed
    // afterwards.
    const Vec2 onPen = ScreenOf(pen);
    Build(PenFarm());  // `pen` is gone with it
    Advance(0.05);  // past the end of the pass that recycled the pen
    EXPECT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::None);
    EXPECT_EQ(SectorPanelCtrl::GetCurPanel(), nullptr);
    ForgetSent();
    // The panel has ended, yet its slot can still be pressed. From here to the release, each call
    // is one that would have reached for the pen.
    feed->GetComponent<DragButton>()->PointerDown();
    SectorPanelCtrl::ShowCurPageInfo();
    // Called directly, because a panel that has ended is no longer registered to hear the touch.
    SectorPanelCtrl::On_TouchUp(At(onPen));
    feed->GetComponent<DragButton>()->PointerRelease();
    Advance(0.2);
    EXPECT_TRUE(Sent(kFeedingAnimalReq).empty());
    // None of the 3 feeds may be used, although the new pen has hungry chickens too.
    EXPECT_EQ(Amount(kChickenFeed), 3);
}

TEST_F(SectorPanelPenTest, AToolDraggedTwiceOverTheObstacleClearsItOnce) {
    BaseModel* rock = ModelCtrl::GetList(ModelCtrl::List::Obstacle).front();
    // The rock stands apart from the pen, so the camera is moved to it before its screen point is
    // computed.
    MainScene::SetCameraPosition({rock->AnchoredPos().x, rock->AnchoredPos().y, -650});
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
    Advance(0.05);
    // The point is that of the rock's anchor cell; with a 1 x 1 footprint that is the whole
    // obstacle.
    const Vec2 p = ScreenOfCell(static_cast<int>(rock->rect.x), static_cast<int>(rock->rect.y));
    Tap(p);
    ASSERT_EQ(MainScene::GetSelectedModel(), rock);
    SectorPages pages(1);
    // The panel is put up by hand with the axe alone in slot 1, so the test does not depend on
    // which tools the obstacle would offer.
    pages[0] = {{1, kAxe, std::to_string(kAxe), DataCtrl::GetDataInfoById(kAxe)}};
    SectorPanelCtrl::ShowPanel(1, SectorOperType::Obstacle, {}, rock, pages, 1);
    SetAmount(kAxe, 2);
    ForgetSent();
    // Onto the rock, 150 pixels off it, and back to almost the same point. The second pass finds
    // the rock gone, so one request is sent and one axe of two is used.
    Sweep(Slot(std::to_string(kAxe)), p + Vec2{0, 150}, {p, p + Vec2{0, 150}, p + Vec2{2, 1}});
    EXPECT_EQ(Sent(kRemoveObstacleReq).size(), 1u);
    EXPECT_EQ(Amount(kAxe), 1);
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Obstacle).empty());
    // The listener is not taken off at once after the clearing; the wait lets the delayed close
    // finish.
    Advance(0.25);
    EXPECT_FALSE(TouchManager::IsRegistered(SectorPanelCtrl::kListener, GestureEvent::Drag));
}

// ---- a withered fruit tree --------------------------------------------------------------------

// The tree's offers come from the sample tables: the help tool, then its clearing tool (the first
// item of its record's `consume_1`), which the fruit-tree step tells apart by kind.
TEST_F(SectorPanelCtrlTest, TheTreesClearingEntryDigsTheWitheredTreeOutAndTakesOneToolWithItsBadge) {
    constexpr std::int64_t kAppleTree = 2103001;
    FarmData farm;
    farm.buildings.push_back(Placed(41, kAppleTree, 12, 8));
    // Built just now, so the tree's age has no part in what follows; its withered state is set by
    // hand further down.
    farm.buildings.back()->base.buildtime = TimerCtrl::GetCurTime();
    MainScene::CreateUserScene(farm);
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::FruitTree).size(), 1u);
    auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetList(ModelCtrl::List::FruitTree).front());
    MainScene::SetCameraPosition({tree->AnchoredPos().x, tree->AnchoredPos().y, -650});
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
    Advance(0.05);
    // Set before the tap, because the panel picks its offers by the state of the tree at that
    // time.
    tree->IsWithered = true;
    const BuildingRecord* record = BuildingInfo::GetFruitTreeInfoById(kAppleTree);
    ASSERT_TRUE(record && record->consume_1 && !record->consume_1->empty());
    // Read from the record, so the test follows the table if the clearing tool changes there.
    const std::int64_t tool = record->consume_1->front().itemid;
    EXPECT_EQ(DataType::KindOfId(tool), DataKind::ConsumeTool) << tool;
    // Two are given so that the badge reads "2" and one is left over to show that a single tool
    // was taken.
    SetAmount(tool, 2);
    const Vec2 p = ScreenOf(tree);
    Tap(p);
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::FruitTree);
    ASSERT_TRUE(Slot(std::to_string(SectorPanelCtrl::kHelpTool)));
    SceneObject* clearing = Slot(std::to_string(tool));
    ASSERT_TRUE(clearing);
    // A missing badge and an inactive one both read as "hidden". The path is a parameter because
    // the slot keeps its badge under Content and the dragged icon directly beneath itself.
    auto badgeOf = [](SceneObject* node, std::string_view panel) -> std::string {
        SceneObject* badge = node ? node->Find(panel) : nullptr;
        if (!badge || !badge->ActiveSelf()) return "hidden";
        return badge->Find("Num")->GetComponent<Text>()->text;
    };
    EXPECT_EQ(badgeOf(clearing, "Content/CountPanel"), "2");
    ForgetSent();
    clearing->GetComponent<DragButton>()->PointerDown();
    // While held, the dragged icon goes by the tool's id, so it is searched for after the press
    // and not as "DragIcon".
    SceneObject* dragIcon = MainScene::Instance()->rootObject->Find("SectorOperPanel/" + std::to_string(tool));
    EXPECT_EQ(badgeOf(dragIcon, "CountPanel"), "2") << "the dragged icon, named by what it holds";
    // Crosses the tree twice, the second time 2 by 1 pixels beside the first; a tree already dug
    // out must not be dug again.
    Sweep(clearing, p + Vec2{0, 150}, {p, p + Vec2{2, 1}});
    const auto dug = Requests<farm_pb::WeedoutFruitTreeReq>(farm_pb::cmdWeedoutFruitTreeReq);
    ASSERT_EQ(dug.size(), 1u);
    EXPECT_EQ(dug[0].objid(), 41);
    // The help tool's request must not go out: both tools work on a withered tree, and the one
    // held decides which step runs.
    EXPECT_TRUE(Sent(farm_pb::cmdFruitTreeReviveReq).empty());
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(41), nullptr);
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::FruitTree).empty());
    EXPECT_EQ(Amount(tool), 1);
}

// ---- the storage check ----------------------------------------------------------------------------

TEST_F(SectorPanelCtrlTest, TheStorageCheckCountsGoodsOnlySoCurrenciesAlonePassAFullStorage) {
    // Overfills the storage, so that a single unit of goods has no room.
    UserInfo::InsertItemToBackpack(2201005, 100000);
    EXPECT_TRUE(SectorPanelCtrl::CheckOverflow({{kGold, 5}, {10003, 2}}));
    EXPECT_TRUE(SectorPanelCtrl::CheckOverflow({}));
    // One storable item is enough to refuse the whole list, even beside a currency that would pass
    // alone.
    EXPECT_FALSE(SectorPanelCtrl::CheckOverflow({{kGold, 5}, {2201001, 1}}));
}

}  // namespace
