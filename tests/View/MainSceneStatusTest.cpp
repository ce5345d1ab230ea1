// The status panel over the repository's scene prefab: its modes, the one-second countdown
// (one task at most), and the speed-up purchase with its follow-ups.
#include <gtest/gtest.h>

#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Support/FarmSceneFixture.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

namespace {

constexpr std::int64_t kDiamond = 10001;
constexpr std::int64_t kField = 2101001, kCrop = 3105001;
constexpr std::int64_t kCoop = 2101003, kChicken = 2202002;
using GrowStatus = MainScene::GrowStatus;

// A test places habitats with their crop or animal, builds, and opens the panel by a tap or a
// direct ShowProductStatus call. Two kinds of time are moved separately: Advance runs the panel's
// countdown and other running tasks, while SetCurTime and TimerUpdate move the game clock that
// growth is measured by.
class MainSceneStatusTest : public FarmSceneFixture {
protected:
    void SetUp() override {
        FarmSceneFixture::SetUp();
        // Read from the table, so expected times are written relative to it. It must be above 100
        // because one case plants a crop with 100 seconds left, at an age of cropTotal - 100.
        cropTotal = BuildingInfo::GetCropTreeInfoById(kCrop)->total_grow_time;
        ASSERT_GT(cropTotal, 100);
    }
    // A field with a crop planted `age` seconds ago at (12 + 3k, 12).
    void AddField(std::int64_t objId, int k, std::int64_t age) {
        // Fields stand three columns apart, k = 0 at column 12 and k = 1 at column 15, so each can
        // be tapped on its own.
        auto record = Placed(objId, kField, 12 + 3 * k, 12);
        // The crop's id is the field's plus 100, so field 1 carries crop 101. Requests can then be
        // checked for which of the two ids they name.
        record->parasites.push_back(std::make_unique<Parasite>(Parasite{objId + 100, kCrop, TimerCtrl::GetCurTime() - age, {}}));
        farm.buildings.push_back(std::move(record));
    }
    // Takes a moment on the clock, not an age as AddField does; 0 stands for a hungry animal. The
    // animal's id is again the pen's plus 100.
    void AddCoop(std::int64_t objId, std::int64_t feedTime) {
        auto record = Placed(objId, kCoop, 20, 20);
        record->parasites.push_back(std::make_unique<Parasite>(Parasite{objId + 100, kChicken, feedTime, {}}));
        farm.buildings.push_back(std::move(record));
    }
    void Build() { BuildAndLook(farm, {14, 14}); }
    static HabitatModel* Habitat(std::int64_t objId) {
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            if (m->objId == objId) return static_cast<HabitatModel*>(m);
        return nullptr;
    }
    // Needs a habitat that exists and has at least one dependant, as neither is checked. It looks
    // the model up afresh each time, so after a rebuild it gives the new one.
    static BaseModel* Dependant(std::int64_t objId) { return Habitat(objId)->GetDependModels().front(); }
    static Vec2 OnHabitat(std::int64_t objId) {
        const HabitatModel* h = Habitat(objId);
        return ScreenOf(CellCoord{h->rect.x, h->rect.y});
    }
    static void Tap(std::int64_t objId) { MainScene::On_SimpleTap(At(OnHabitat(objId))); }
    static SceneObject* Status(std::string_view path = {}) {
        SceneObject* panel = MainScene::Instance()->rootObject->Find("GrowProgressPanel");
        return path.empty() ? panel : panel->Find(path);
    }
    static std::string StatusText(std::string_view path) { return Status(path)->GetComponent<Text>()->text; }
    static float Bar() { return Status("Slider")->GetComponent<Slider>()->Value(); }
    static void SetDiamonds(std::int64_t n) {
        // Inserts the difference, which is negative when there are too many: going from 1000 to 5
        // inserts -995.
        UserInfo::InsertItemToBackpack(kDiamond, n - UserInfo::GetAmountInBackpack(kDiamond));
    }
    // The click only starts the purchase; the tests run a moment with Advance before they look for
    // the confirm dialog.
    static void ClickClear() { ASSERT_TRUE(Status("CdClearPanel/ClearBtn")->GetComponent<Button>()->Click()); }
    FarmData farm;
    std::int64_t cropTotal = 0;
};

TEST_F(MainSceneStatusTest, AGrowingCropCountsDownOncePerSecondAndClosesWhenItsTimeIsUp) {
    AddField(1, 0, 0);
    Build();
    // The records are dropped once the scene stands, so the panel and its countdown have to work
    // from the models alone.
    farm.buildings.clear();
    Tap(1);
    ASSERT_EQ(MainScene::GetGrowStatus(), GrowStatus::Growing);
    EXPECT_EQ(MainScene::GetStatusModel(), Dependant(1));
    EXPECT_TRUE(Status()->ActiveSelf());
    EXPECT_EQ(StatusText("Name"), StringConfig::GetStringByKey(BuildingInfo::GetCropTreeInfoById(kCrop)->name));
    // The first step at once: the countdown, the bar, the price of the second after.
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetCDTimeStr(cropTotal));
    // The price is already for one second less than the time shown beside it: at the first step
    // the text says cropTotal and the price is that of cropTotal - 1.
    EXPECT_EQ(StatusText("CdClearPanel/Price"), std::to_string(GolbalDataInfo::CalcCDClearPrice(cropTotal - 1.0)));
    EXPECT_TRUE(Status("CdClearPanel")->ActiveSelf());
    EXPECT_FLOAT_EQ(Bar(), 0);
    Advance(1.0);
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetCDTimeStr(cropTotal - 1));
    // One step on, the bar shows the elapsed share, one second out of cropTotal.
    EXPECT_FLOAT_EQ(Bar(), 1.0f / static_cast<float>(cropTotal));
}

// A crop harvested while its panel counts down is the status object no longer; the panel
// hides when the countdown ends, and the speed-up does not act on it.
TEST_F(MainSceneStatusTest, ACropHarvestedWhileItsPanelCountsDownIsNoLongerTheStatusObject) {
    // Planted cropTotal - 2 seconds ago, so two seconds are left to count down.
    AddField(1, 0, cropTotal - 2);
    Build();
    Tap(1);
    ASSERT_EQ(MainScene::GetGrowStatus(), GrowStatus::Growing);
    BaseModel* crop = Dependant(1);
    ASSERT_EQ(MainScene::GetStatusModel(), crop);
    // Fetched while the crop is still valid, because RemoveModel comes before the object goes back
    // to the pool. After that, `crop` is not dereferenced.
    SceneObject* object = crop->m_tObj;
    Habitat(1)->RemoveDependModel(crop);
    ModelCtrl::RemoveModel(crop);
    PoolCtrl::DespawnObject(object);
    // The status object is gone at once, before any time passes, while the countdown is still left
    // to run out.
    EXPECT_EQ(MainScene::GetStatusModel(), nullptr);
    // Longer than the two seconds that were left, so the countdown has reached its end and taken
    // the panel with it.
    Advance(2.5);
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::None);
    EXPECT_FALSE(Status()->ActiveSelf());
}

TEST_F(MainSceneStatusTest, TwoTapsWithinASecondRunOneCountdownShowingTheSecondObject) {
    AddField(1, 0, 0);
    AddField(2, 1, 50);
    Build();
    Tap(1);
    Advance(0.5);
    Tap(2);
    EXPECT_EQ(MainScene::GetStatusModel(), Dependant(2));
    // Now 1.1 s after the first tap. The task started by that tap steps at 1.0 s and shows the
    // second crop, planted 50 seconds ago.
    Advance(0.6);  // the running task's next step
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetCDTimeStr(cropTotal - 50));
    // At 2.1 s the same task has stepped once more, from cropTotal - 50 to cropTotal - 51. A
    // second task started by the second tap would have counted further down.
    Advance(1.0);
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetCDTimeStr(cropTotal - 51)) << "one step a second";
}

TEST_F(MainSceneStatusTest, ACropPanelWithNoTimeLeftEndsAtOnce) {
    AddField(1, 0, 0);
    Build();
    Tap(1);
    MainScene::HideProductStatus();
    // Hiding does not stop the task at once; it ends at its next step, so a full second has to
    // pass before the panel is shown again.
    Advance(1.1);  // the hidden panel ends the running task
    // Both ends of the range count as over: nothing left, and more left than the whole growing
    // time.
    for (std::int64_t remaining : {std::int64_t{0}, cropTotal + 1}) {
        MainScene::ShowProductStatus("Growing", OnHabitat(1), remaining, cropTotal, Dependant(1));
        EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::None) << remaining;
        EXPECT_FALSE(Status()->ActiveSelf()) << remaining;
    }
}

TEST_F(MainSceneStatusTest, AnAnimalsPanelFollowsItsStage) {
    const std::int64_t production = BuildingInfo::GetMutableInfoById(kChicken)->production_time;
    AddCoop(1, 0);  // hungry
    Build();
    Tap(1);  // selects the coop
    auto* chicken = static_cast<AnimalModel*>(Dependant(1));
    ASSERT_EQ(chicken->Stage(), AnimalStage::Hungry);
    // Both times are passed as 0, because for an animal the panel takes state and countdown from
    // the animal itself.
    MainScene::ShowProductStatus("Animal", OnHabitat(1), 0, 0, chicken);
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::Hungry);
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetStringByKey("animal_hungry_tips"));
    EXPECT_FLOAT_EQ(Bar(), 0);
    EXPECT_FALSE(Status("CdClearPanel")->ActiveSelf());
    // Fed: growing, with the speed-up.
    ASSERT_TRUE(chicken->Feed());
    // Feeding changes the animal only; this call brings the open panel in line with its new stage.
    MainScene::UpdateModelStatus(chicken);
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::Growing);
    EXPECT_TRUE(Status("CdClearPanel")->ActiveSelf());
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetCDTimeStr(production));
    // Its time runs out while the panel shows, the clock ticking: full.
    chicken->growtime = production - 2;
    MainScene::UpdateModelStatus(chicken);
    // Each round moves the tasks, the clock and the animals by one second, in that order. Four
    // rounds run two past the end, so the panel is also seen to stay on its full state.
    for (int second = 0; second < 4; ++second) {
        Advance(1.0);
        TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + 1);
        ModelCtrl::UpdateAnimalsStatus();
    }
    ASSERT_EQ(chicken->Stage(), AnimalStage::Full);
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::Harvest);
    EXPECT_EQ(StatusText("CDTime"), StringConfig::GetStringByKey("animal_harvest_tips"));
    EXPECT_FLOAT_EQ(Bar(), 1);
    EXPECT_FALSE(Status("CdClearPanel")->ActiveSelf());
    // A full animal keeps its panel up with the harvest text, unlike a crop, whose panel closes
    // when its time is up.
    EXPECT_TRUE(Status()->ActiveSelf());
}

// ---- the speed-up ---------------------------------------------------------------------------------

TEST_F(MainSceneStatusTest, ExactlyThePriceClearsACropAndOpensTheHarvestPanel) {
    AddField(1, 0, 0);
    Build();
    Tap(1);
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(cropTotal - 1.0);
    ASSERT_GT(price, 0);
    // One diamond short is the nearest case that must be refused; the exact price below is the
    // nearest that must pass.
    SetDiamonds(price - 1);
    ClickClear();
    Advance(0.1);
    EXPECT_FALSE(DialogPanel::IsUp()) << "too few: the store opens instead";
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::None);
    // The refused purchase closed the panel, so it has to be opened again before the next try.
    Tap(1);
    SetDiamonds(price);
    ClickClear();
    Advance(0.1);
    EXPECT_FALSE(Status()->ActiveSelf());
    ASSERT_TRUE(DialogPanel::IsUp());
    EXPECT_NE(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText").find(std::to_string(price)), std::string::npos);
    ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 0);
    auto* crop = static_cast<CropTreeModel*>(Dependant(1));
    EXPECT_TRUE(crop->IsRipe());
    const auto sent = Sent(farm_pb::cmdCropsClearcdReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::CropsClearcdReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    // 1 is the field; the crop growing on it would be 101.
    EXPECT_EQ(req.objid(), 1) << "the field's id";
    const auto& shown = SectorPanelCtrl::LastShowRequest();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->operateType, SectorOperType::Field);
    // The harvest panel is opened for the field and not for the crop, with the crop's harvest tool
    // as its single entry.
    EXPECT_EQ(shown->model, Habitat(1));
    ASSERT_EQ(shown->pages.size(), 1u);
    ASSERT_EQ(shown->pages[0].size(), 1u);
    EXPECT_EQ(shown->pages[0][0].iconId, crop->info->harvest_tool);
}

TEST_F(MainSceneStatusTest, AnAnimalsSpeedUpMakesItFullAndNamesItsPen) {
    AddCoop(1, TimerCtrl::GetCurTime());  // fed just now
    Build();
    Tap(1);
    auto* chicken = static_cast<AnimalModel*>(Dependant(1));
    MainScene::ShowProductStatus("Animal", OnHabitat(1), 0, 0, chicken);
    ASSERT_EQ(MainScene::GetGrowStatus(), GrowStatus::Growing);
    SetDiamonds(1000);
    ClickClear();
    Submit();
    EXPECT_EQ(chicken->Stage(), AnimalStage::Full);
    const auto sent = Sent(farm_pb::cmdAnimalClearcdReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::AnimalClearcdReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    // The pen and the animal are both named: 1 for the coop and 101 for the chicken in it.
    EXPECT_EQ(req.objid(), 1);
    EXPECT_EQ(req.animalid(), 101);
}

struct FollowUpCase {
    const char* name;
    std::int64_t id;             // a fruit tree or a workshop under construction
    // Where the built model is found. Each case places a single object of its kind, so the first
    // entry is the one.
    ModelCtrl::List list;
    std::uint16_t request;
};

class MainSceneStatusFollowUp : public MainSceneStatusTest, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(MainSceneStatusFollowUp, TheSpeedUpSendsTheKindsRequestForTheObject) {
    const FollowUpCase& c = GetParam();
    farm.buildings.push_back(Placed(9, c.id, 12, 12, TimerCtrl::GetCurTime()));
    Build();
    BaseModel* m = ModelCtrl::GetList(c.list).front();
    // Called directly with 100 of 200 seconds left, so the price does not depend on the object's
    // real growing time. The first step takes one second off, which makes it the price of 99.
    MainScene::ShowProductStatus("Growing", ScreenOf(m->AnchoredPos()), 100, 200, m);
    SetDiamonds(1000);
    ClickClear();
    Submit();
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 1000 - GolbalDataInfo::CalcCDClearPrice(99));
    const auto sent = Sent(c.request);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::FruitTreeClearcdReq req;  // both requests carry the index and the object id
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.objid(), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneStatusFollowUp,
    ::testing::Values(FollowUpCase{"FruitTree", 2103001, ModelCtrl::List::FruitTree, farm_pb::cmdFruitTreeClearcdReq},
                      FollowUpCase{"WorkshopSite", 2102002, ModelCtrl::List::Mill, farm_pb::cmdWorkshopClearBuildcdReq}),
    [](const auto& info) { return std::string(info.param.name); });

// The confirm stays open while its object finishes growing on the tick: a confirm then takes
// nothing and sends nothing. Confirmed while it still grows, it pays the price of the time left.
struct FinishedCase {
    // Also picks the branch in OpenConfirm, so the spelling has to match there. A name that
    // matches none of the first three is treated as a workshop site.
    const char* name;
    std::uint16_t request;
};

class MainSceneStatusFinished : public MainSceneStatusTest, public ::testing::WithParamInterface<FinishedCase> {
protected:
    // The status object of the case, `left` seconds from done, with its panel's confirm open.
    BaseModel* OpenConfirm(std::int64_t left) {
        const std::string kind = GetParam().name;
        // Set before anything is placed, because each start time below is worked out backwards
        // from now.
        TimerCtrl::SetCurTime(1'000'000);
        const std::int64_t now = TimerCtrl::GetCurTime();
        BaseModel* m = nullptr;
        if (kind == "Crop") {
            // AddField takes an age, so 3 seconds left means planted cropTotal - 3 seconds ago.
            AddField(1, 0, cropTotal - left);
            Build();
            Tap(1);
            m = Dependant(1);
        } else if (kind == "Animal") {
            const std::int64_t production = BuildingInfo::GetMutableInfoById(kChicken)->production_time;
            AddCoop(1, now - (production - left));
            Build();
            Tap(1);
            m = Dependant(1);
            // The tap selects the coop; the chicken's own panel is then shown by this call.
            MainScene::ShowProductStatus("Animal", OnHabitat(1), 0, 0, m);
        } else if (kind == "FruitTree") {
            farm.buildings.push_back(Placed(9, 2103001, 12, 12, now));
            Build();
            auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetList(ModelCtrl::List::FruitTree).front());
            // The start is moved back after the build because the length of the current stage is
            // asked of the model. With 3 seconds left, the stage began its total minus 3 seconds
            // ago.
            tree->SetStartTime(now - (tree->GetStageTotalTime() - left));
            MainScene::ShowProductStatus("Growing", ScreenOf(tree->AnchoredPos()), tree->GetRemainTime(),
                                         tree->GetStageTotalTime(), tree);
            m = tree;
        } else {
            const std::int64_t site = 2102002;
            // For a site, the table's production_time is the length of its construction.
            const std::int64_t build = BuildingInfo::GetItemInfoById(site)->production_time;
            farm.buildings.push_back(Placed(9, site, 12, 12, now - (build - left)));
            Build();
            MainScene::On_SimpleTap(At(ScreenOf(CellCoord{12, 12})));
            m = ModelCtrl::GetList(ModelCtrl::List::Mill).front();
        }
        // These are EXPECTs because the function returns a value, and gtest's ASSERT macros work
        // only in functions that return void.
        EXPECT_EQ(MainScene::GetStatusModel(), m);
        EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::Growing);
        SetDiamonds(1000);
        ClickClear();
        Advance(0.1);
        EXPECT_TRUE(DialogPanel::IsUp());
        return m;
    }
    // Moves the game clock alone, one second a call. No Advance runs here, so the dialog stays as
    // it was while its object grows on.
    static void Tick(int seconds) {
        for (int i = 0; i < seconds; ++i) TimerCtrl::TimerUpdate();
    }
};

TEST_P(MainSceneStatusFinished, AConfirmAfterTheTimeIsOverTakesAndSendsNothing) {
    // Three seconds are left and five are ticked, so the object is finished before the confirm is
    // pressed.
    OpenConfirm(3);
    Tick(5);
    ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 1000);
    EXPECT_TRUE(Sent(GetParam().request).empty());
    // The dialog closes all the same, although nothing was bought.
    EXPECT_FALSE(DialogPanel::IsUp());
}

TEST_P(MainSceneStatusFinished, AConfirmWhileItStillGrowsPaysThePriceOfTheTimeLeftNow) {
    constexpr std::int64_t kLeft = 100, kWaited = 50;
    OpenConfirm(kLeft);
    Tick(kWaited);
    ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
    const std::int64_t paid = 1000 - UserInfo::GetAmountInBackpack(kDiamond);
    // The dialog opened with the price of 99 seconds, and 50 of the 100 have passed since, so the
    // price of 50 is what is taken.
    EXPECT_EQ(paid, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(kLeft - kWaited)));
    // Also makes sure the two prices differ, without which the check above could not tell the old
    // price from the new.
    EXPECT_LT(paid, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(kLeft - 1))) << "less than asked";
    EXPECT_EQ(Sent(GetParam().request).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, MainSceneStatusFinished,
                         ::testing::Values(FinishedCase{"Crop", farm_pb::cmdCropsClearcdReq},
                                           FinishedCase{"Animal", farm_pb::cmdAnimalClearcdReq},
                                           FinishedCase{"FruitTree", farm_pb::cmdFruitTreeClearcdReq},
                                           FinishedCase{"WorkshopSite", farm_pb::cmdWorkshopClearBuildcdReq}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneStatusTest, AConfirmAfterAFarmSwitchChangesNothing) {
    AddField(1, 0, 0);
    Build();
    Tap(1);
    SetDiamonds(1000);
    ClickClear();
    Advance(0.1);
    ASSERT_TRUE(DialogPanel::IsUp());
    // Rebuilds under the open dialog, whose purchase still belongs to the crop that was just
    // replaced.
    MainScene::CreateUserScene(farm);  // the same farm again: every object made anew
    // Capture starts after the rebuild, so the message found below can only come from the confirm.
    PlatformLog::StartCapture();
    ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kDiamond), 1000);
    // Dependant looks up the new crop here: the purchase must not pass to the one now standing in
    // the same place.
    EXPECT_FALSE(static_cast<CropTreeModel*>(Dependant(1))->IsRipe());
    EXPECT_TRUE(Sent(farm_pb::cmdCropsClearcdReq).empty());
    EXPECT_TRUE(PlatformLog::Contains("left the farm on screen"));
    PlatformLog::StopCapture();
}

}  // namespace

TEST_F(MainSceneStatusTest, ATappedSiteShowsItsConstructionCountdownAndAFinishedOneOpens) {
    constexpr std::int64_t kSite = 2102002;
    const std::int64_t build = BuildingInfo::GetItemInfoById(kSite)->production_time;
    ASSERT_GT(build, 100);
    TimerCtrl::SetCurTime(1'000'000);
    // Forty seconds into a construction of more than 100, so clearly unfinished. The other site
    // began one second longer ago than its construction takes, so it is just done.
    farm.buildings.push_back(Placed(9, kSite, 12, 12, TimerCtrl::GetCurTime() - 40));
    farm.buildings.push_back(Placed(10, kSite, 20, 12, TimerCtrl::GetCurTime() - build - 1));
    Build();
    auto mill = [](std::int64_t objId) {
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Mill))
            if (m->objId == objId) return static_cast<MillModel*>(m);
        // The cast gives both returns the same type, which a lambda without a declared return type
        // needs.
        return static_cast<MillModel*>(nullptr);
    };
    MainScene::On_SimpleTap(At(ScreenOf(CellCoord{12, 12})));
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::Growing);
    EXPECT_EQ(MainScene::GetStatusModel(), mill(9));
    EXPECT_TRUE(Sent(farm_pb::cmdWorkshopOpenReq).empty());

    // Clears the first site's panel, so the None below comes from the second tap opening no
    // countdown.
    MainScene::HideProductStatus();
    MainScene::On_SimpleTap(At(ScreenOf(CellCoord{20, 12})));
    EXPECT_EQ(MainScene::GetGrowStatus(), GrowStatus::None);
    // Exactly one request in all: the tap on the unfinished site sent none, and the finished one
    // is sent once.
    EXPECT_EQ(Sent(farm_pb::cmdWorkshopOpenReq).size(), 1u);
    EXPECT_FALSE(mill(10)->IsUnderConstruction());
    EXPECT_TRUE(mill(9)->IsUnderConstruction());
}

TEST_F(MainSceneStatusTest, ATapOnABuiltWorkshopLoopsItsWorkingLookAgainASecondLaterWhileItStillWorks) {
    constexpr std::int64_t kBakery = 2102001, kBread = 3102001;
    struct Case {
        const char* name;
        CellCoord cell;
        bool queued;       // a batch in production at the tap
        bool speedUp;      // the batch is sped up within the second after the tap
        const char* look;  // the look of "model" 1.1 s after the tap
        bool loops;
    };
    const Case cases[] = {
        {"working", {14, 14}, true, false, "work", true},
        {"idle", {18, 10}, false, false, "action_click", false},
        {"its only batch sped up meanwhile", {10, 18}, true, true, "idle", false},
    };
    // Gives what the workshop's "model" child is playing on track 0. It may be null, so it is
    // asserted before being read.
    auto Look = [](const MillModel* m) { return m->m_tObj->Find("model")->GetComponent<SkeletonAnimator>()->Current(0); };
    TimerCtrl::SetCurTime(1'000'000);
    for (const Case& c : cases) {
        auto record = Placed(farm.buildings.size() + 1, kBakery, c.cell.x, c.cell.y);
        record->maxobjects = 2;
        if (c.queued)
            record->parasites.push_back(std::make_unique<Parasite>(Parasite{60, kBread, TimerCtrl::GetCurTime(), {}}));
        farm.buildings.push_back(std::move(record));
    }
    Build();
    // Each tapped in turn (a tap closes the recipes the last one opened), then a second later.
    std::vector<MillModel*> mills;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* mill = static_cast<MillModel*>(ModelCtrl::FindModelByCell(MapRect::New(c.cell.x, c.cell.y, 1, 1)));
        ASSERT_TRUE(mill && mill->mType == ModelType::Mill);
        MainScene::On_SimpleTap(At(ScreenOf(mill->AnchoredPos() + Vec2{0, 60})));
        ASSERT_TRUE(Look(mill));
        // The tap plays the click look whether or not the workshop is working; the cases part only
        // later.
        EXPECT_EQ(Look(mill)->animation, "action_click");
        mills.push_back(mill);
    }
    // Halfway through the second. The batch sped up here was running at the tap but is done when
    // the working look would return, so the decision must rest on the state at that later moment.
    Advance(0.5);
    for (std::size_t i = 0; i < mills.size(); ++i)
        if (cases[i].speedUp) mills[i]->ClearProduceCD();
    // 0.5 + 0.6 = 1.1 s after the last tap, just past the second.
    Advance(0.6);
    for (std::size_t i = 0; i < mills.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(Look(mills[i]));
        // The idle workshop still has its click look because nothing replaced it, and the sped-up
        // one has gone to "idle". Only the one still working loops.
        EXPECT_EQ(Look(mills[i])->animation, cases[i].look);
        EXPECT_EQ(Look(mills[i])->loop, cases[i].loops);
    }
}
