// The farm scene page over the repository's scene prefab and the demo tables: its set-up, the
// farm build's refusals, the camera and the scene toast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Data/AchievementInfo.h"
#include "Data/StringConfig.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Model/AnimalModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "View/MainScene.h"
#include "View/AchievementCompleteTips.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/PoolService.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/TouchManager.h"

namespace {

class MainSceneFarmTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        ASSERT_TRUE(ShowFarmScene());
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }
    // The camera placed there, with the tracked position, view and bounds read back from it.
    void Place(Vec3 at) {
        MainScene::SetCameraPosition(at);
        CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
        Advance(0.05);
    }
    static std::unique_ptr<PlacedBuilding> Record(std::int64_t objId, std::int64_t id, int x, int y, std::int64_t slots = 0) {
        auto r = std::make_unique<PlacedBuilding>();
        r->base.objId = objId;
        r->base.buildingId = id;
        r->x = x;
        r->y = y;
        r->maxobjects = slots;
        return r;
    }
};

TEST_F(MainSceneFarmTest, TheSetUpMakesTheFixedObjectsOfThePrefabOnce) {
    EXPECT_TRUE(PlatformLog::Contains("Refresh UI--->>MainScene"));
    EXPECT_FALSE(PlatformLog::Contains(PlatformLog::Level::Warn, "the scene has no node"));
    // Fifteen fixed buildings, each renamed to its id and made once, also those that moved
    // from layers 3 and 4 into their own layer when they were made.
    const auto& fixed = ModelCtrl::GetList(ModelCtrl::List::SceneBuilding);
    EXPECT_EQ(fixed.size(), 15u);
    for (std::int64_t id = 2301001; id <= 2301015; ++id) {
        BaseModel* m = ModelCtrl::FindSceneModelById(id);
        ASSERT_TRUE(m) << id;
        EXPECT_EQ(m->m_tObj->Name(), std::to_string(id));
        EXPECT_EQ(std::count(fixed.begin(), fixed.end(), m), 1) << id;
    }
    EXPECT_TRUE(dynamic_cast<MineModel*>(ModelCtrl::FindSceneModelById(2301005)));
    EXPECT_TRUE(dynamic_cast<HabitatModel*>(ModelCtrl::FindSceneModelById(2301011)));
    // Parcels and walls from their tags; the buyers by their numbers, the road points are none.
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Wasteland).size(), 6u);
    EXPECT_FALSE(ModelCtrl::GetAllEnclosingWallId().empty());
    const auto buyers = MainScene::GetNpcNodes();
    ASSERT_EQ(buyers.size(), 3u);
    EXPECT_EQ(buyers[2].npcId, 3);
    EXPECT_EQ(buyers[2].node->Name(), "model_npc_3");
    EXPECT_NE(MainScene::GetNpcWalkInPos(), MainScene::GetNpcWalkOutPos());
    EXPECT_EQ(MainScene::GetNpcWalkParent()->Name(), "Layer_6");
    // The first build has run; the enter sequence waits for the login screen.
    EXPECT_TRUE(MainScene::IsLoadEnd());
    EXPECT_FALSE(MainScene::IsSceneEnterEnd());
    for (GestureEvent e : {GestureEvent::TouchStart, GestureEvent::PinchIn, GestureEvent::Drag2Fingers,
                           GestureEvent::LongTap, GestureEvent::SimpleTap})
        EXPECT_TRUE(TouchManager::IsRegistered("MainScene", e));
    EXPECT_FALSE(TouchManager::IsRegistered("MainScene", GestureEvent::DoubleTap));
    MainScene::Instance()->OnDisable();
    EXPECT_FALSE(TouchManager::IsRegistered("MainScene", GestureEvent::TouchStart));
    const Vec3 cam = MainScene::GetCameraPosition();
    EXPECT_EQ(cam, MainScene::kCameraStart);
}

TEST_F(MainSceneFarmTest, FaultyRecordsAreSkippedWithAWarningAndTheRestIsBuilt) {
    FarmData farm;
    farm.buildings.push_back(Record(1, 2101001, 12, 8));       // a field
    farm.buildings.push_back(Record(2, 9999999, 14, 8));       // no such config
    farm.buildings.push_back(Record(3, 2101001, 300, 8));      // off the grid
    farm.buildings.push_back(Record(4, 2102001, 6, 18, 500));  // far too many queue slots
    farm.buildings.push_back(Record(5, 2303099, 0, 0));        // a parcel the scene lacks
    farm.buildings.push_back(Record(6, 2104001, 10, 11));      // a decoration
    MainScene::CreateUserScene(farm);
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Habitat).size(), 1u);
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Decorate).size(), 1u);
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Mill).size(), 1u);
    auto* mill = static_cast<MillModel*>(ModelCtrl::GetList(ModelCtrl::List::Mill)[0]);
    EXPECT_LE(mill->m_slotAmount, mill->info->slot_max);
    EXPECT_GE(mill->m_slotAmount, 0);
    for (const char* what : {"objId 2 id 9999999 has no building record", "objId 3 id 2101001 stands off the grid",
                             "objId 4 id 2102001 has 500 queue slots", "objId 5 id 2303099"})
        EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, what)) << what;
}

// A pen record with one chicken more than the pen has free places: the refused chicken is
// unregistered before its object goes back to the pool, so no model is left driving an object
// the next animal takes.
TEST_F(MainSceneFarmTest, AnAnimalThePenHasNoPlaceForLeavesTheRegistryWithItsObject) {
    FarmData empty;
    empty.buildings.push_back(Record(1, 2101003, 12, 8));  // a chicken pen
    MainScene::CreateUserScene(empty);
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Habitat).size(), 1u);
    const int places = static_cast<HabitatModel*>(ModelCtrl::GetList(ModelCtrl::List::Habitat)[0])->GetIdlePosCount();
    ASSERT_GT(places, 0);
    FarmData farm;
    farm.buildings.push_back(Record(1, 2101003, 12, 8));
    for (int k = 0; k <= places; ++k) {
        auto chicken = std::make_unique<Parasite>();
        chicken->objId = 100 + k;
        chicken->buildingId = 2202002;
        farm.buildings[0]->parasites.push_back(std::move(chicken));
    }
    MainScene::CreateUserScene(farm);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "has no room for animal " + std::to_string(100 + places)));
    ModelCtrl::ModelList animals = ModelCtrl::GetList(ModelCtrl::List::Animal);
    const auto* pen = static_cast<HabitatModel*>(ModelCtrl::GetList(ModelCtrl::List::Habitat)[0]);
    ModelCtrl::ModelList attached = pen->GetDependModels();
    std::ranges::sort(animals);
    std::ranges::sort(attached);
    EXPECT_EQ(animals.size(), static_cast<std::size_t>(places));
    EXPECT_EQ(attached, animals);
    EXPECT_EQ(PoolService::Find("AnimalPool")->SpawnedCount("AnimalChicken"), static_cast<std::size_t>(places));
}

TEST_F(MainSceneFarmTest, ThePanStopsExactlyOnTheBoundsAndAPinchStaysWithinItsRange) {
    Advance(0.1);
    Place({0, 0, -650});
    const auto& cam = MainScene::GetCameraState();
    const float maxX = cam.m_curMaxX;
    EXPECT_NEAR(maxX, (6400 - cam.m_curFov.width) / 2, 0.01);
    MainScene::MovePostion({-100000, 0}, false);  // the camera moves against the finger
    EXPECT_NEAR(MainScene::GetCameraPosition().x, maxX, 0.01);
    MainScene::MovePostion({100000, 100000}, false);
    EXPECT_NEAR(MainScene::GetCameraPosition().x, -maxX, 0.01);
    EXPECT_NEAR(MainScene::GetCameraPosition().y, cam.m_curMinY, 0.01);

    // Zoom clamps: far inward stops at -325, far outward at -1000; not a number changes nothing.
    MainScene::MapZoom(1e6f, {667, 375}, 1);
    EXPECT_FLOAT_EQ(cam.m_cameraCurDist, MainScene::m_cameraMaxDist);
    MainScene::MapZoom(1e6f, {667, 375}, 1);
    EXPECT_FLOAT_EQ(cam.m_cameraCurDist, MainScene::m_cameraMaxDist);
    MainScene::MapZoom(std::numeric_limits<float>::quiet_NaN(), {667, 375}, 2);
    EXPECT_FLOAT_EQ(cam.m_cameraCurDist, MainScene::m_cameraMaxDist);
    EXPECT_TRUE(std::isfinite(MainScene::GetCameraPosition().z));
    MainScene::MapZoom(1e6f, {667, 375}, 2);
    EXPECT_FLOAT_EQ(cam.m_cameraCurDist, MainScene::m_cameraMinDist);
}

TEST_F(MainSceneFarmTest, ACentredPinchOnlyZoomsAndAnEdgePinchKeepsThePinchedPoint) {
    Place({0, 0, -650});
    MainScene::MapZoom(100, {667, 375}, 1);
    EXPECT_FLOAT_EQ(MainScene::GetCameraPosition().x, 0);
    EXPECT_FLOAT_EQ(MainScene::GetCameraPosition().y, 0);
    const Vec2 edge{1200, 375};
    const Vec2 before = MainScene::GetMapPosByScreenPos(edge).value();
    MainScene::MapZoom(100, edge, 1);
    const Vec2 after = MainScene::GetMapPosByScreenPos(edge).value();
    EXPECT_NEAR(after.x, before.x, 1.0);
    EXPECT_NEAR(after.y, before.y, 1.0);
    EXPECT_GT(MainScene::GetCameraPosition().x, 0);
}

TEST_F(MainSceneFarmTest, TheActionPanelFitMovesTheCameraByTheBoxOverhang) {
    Place({0, 0, -650});
    MainScene::CameraMoveFixSector({1000, 0}, 3);  // nothing while the guide runs
    Advance(1.1);
    EXPECT_EQ(MainScene::GetCameraPosition(), (Vec3{0, 0, -650}));
    SetGuide(TutorialIndex::TutorialReward, 1);

    const auto& cam = MainScene::GetCameraState();
    const float k = cam.curZoom, hw = cam.m_curFov.width / 2, hh = cam.m_curFov.height / 2;
    struct Case {
        Vec2 anchor;
        int slots;
        std::optional<float> statusBarX;
        Vec2 offset;
    };
    const Case cases[] = {
        {{0, 0}, 3, {}, {0, 0}},                   // the box in view
        {{-hw, 0}, 3, {}, {-250 * k, 0}},          // 250 to the left of the anchor
        {{hw, 0}, 1, {}, {180 * k, 0}},            // 90 a slot, one more than the slots
        {{hw, 0}, 9, {}, {450 * k, 0}},            // at most five
        {{0, 0}, 1, hw, {260 * k, 0}},             // the status panel's right reaches further
        {{hw - 400 * k, 0}, 1, -hw, {0, 0}},       // ... only when it does
        {{0, hh}, 3, {}, {0, 300 * k}},            // 300 above and below
        {{-hw, -hh}, 3, {}, {-250 * k, -300 * k}},
    };
    for (const Case& c : cases) {
        Place({0, 0, -650});
        MainScene::CameraMoveFixSector(c.anchor, c.slots, c.statusBarX);
        Advance(1.1);
        const Vec3 at = MainScene::GetCameraPosition();
        EXPECT_NEAR(at.x, c.offset.x, 0.01) << c.anchor.x << "," << c.anchor.y << " slots " << c.slots;
        EXPECT_NEAR(at.y, c.offset.y, 0.01) << c.anchor.x << "," << c.anchor.y << " slots " << c.slots;
        EXPECT_FLOAT_EQ(at.z, -650);
        EXPECT_FLOAT_EQ(cam.distanceX, at.x);  // the re-sync followed the move
        EXPECT_FLOAT_EQ(cam.distanceY, at.y);
    }

    // The fit may leave the pan bounds; the next pan pulls the camera back onto them.
    Place({cam.m_curMaxX, 0, -650});
    MainScene::CameraMoveFixSector({cam.m_curMaxX + hw, 0}, 4);
    Advance(1.1);
    EXPECT_GT(MainScene::GetCameraPosition().x, cam.m_curMaxX + 1);
    MainScene::MovePostion({0, 0}, false);
    EXPECT_FLOAT_EQ(MainScene::GetCameraPosition().x, cam.m_curMaxX);
}

TEST_F(MainSceneFarmTest, APinchAfterAGuideMoveContinuesFromTheZoomStateAndKeepsThePinchedPoint) {
    Place({0, 0, -650});
    MainScene::MapZoom(1e6f, {667, 375}, 2);
    const auto& cam = MainScene::GetCameraState();
    ASSERT_FLOAT_EQ(cam.m_cameraCurDist, MainScene::m_cameraMinDist);
    // The guide's camera move: a 1 s tween to its z with the re-sync beside it.
    SceneTweens::AnchorPos3D(*UIRoot::Instance().rectSceneCam, {200, 100, MainScene::m_cameraTutorialDist}, 1.0);
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(1.0));
    Advance(1.2);
    ASSERT_EQ(MainScene::GetCameraPosition(), (Vec3{200, 100, MainScene::m_cameraTutorialDist}));
    EXPECT_FLOAT_EQ(cam.m_cameraCurDist, MainScene::m_cameraMinDist);  // the tween left the zoom state

    const Vec2 edge{1200, 375};
    const Vec2 before = MainScene::GetMapPosByScreenPos(edge).value();
    const float step = 10;
    MainScene::MapZoom(step / (static_cast<float>(HostLoop::FrameInterval()) * 20), edge, 1);
    const Vec3 at = MainScene::GetCameraPosition();
    EXPECT_NEAR(at.z, MainScene::m_cameraMinDist + step, 1e-3);
    EXPECT_FLOAT_EQ(cam.m_cameraCurDist, at.z);
    const Vec2 after = MainScene::GetMapPosByScreenPos(edge).value();
    EXPECT_NEAR(after.x, before.x, 1.0);
    EXPECT_NEAR(after.y, before.y, 1.0);
    // The tracked position, view, zoom and bounds agree with where the camera now is.
    EXPECT_FLOAT_EQ(cam.distanceX, at.x);
    EXPECT_FLOAT_EQ(cam.distanceY, at.y);
    EXPECT_NEAR(cam.m_curFov.height, 2 * std::fabs(at.z) * 0.57735f, 0.05);
    EXPECT_NEAR(cam.curZoom, cam.m_curFov.width / 1334, 1e-5);
    EXPECT_NEAR(cam.m_curMaxX, (MainScene::mapWidth - cam.m_curFov.width) / 2, 0.01);
    EXPECT_NEAR(cam.m_curMaxY, (MainScene::mapHeight - cam.m_curFov.height) / 2, 0.01);
}

TEST_F(MainSceneFarmTest, TheEdgeScrollMovesNearTheEdgeOnly) {
    Place({0, 0, -650});
    MainScene::CameraMoveByDrag({1334 - 10, 375});
    EXPECT_NEAR(MainScene::GetCameraPosition().x, 1.9, 1e-4);
    MainScene::CameraMoveByDrag({1334 - 200, 375});
    MainScene::CameraMoveByDrag({667, 375});
    EXPECT_NEAR(MainScene::GetCameraPosition().x, 1.9, 1e-4);
    EXPECT_NEAR(MainScene::GetCameraPosition().y, 0, 1e-4);
}

TEST_F(MainSceneFarmTest, AScreenPointComesBackAsTheCellItShows) {
    MainScene::SetCameraPosition({120, -60, -650});
    const Vec2 centre = MapCtrl::GetPosByCellCoord(3, 5).value();
    const Vec2 screen = MainScene::GetScreenPosByMapPos(centre);
    const CellCoord cell = MainScene::GetCellPosByScreenPos(screen);
    EXPECT_EQ(cell.x, 3);
    EXPECT_EQ(cell.y, 5);
}

TEST_F(MainSceneFarmTest, EachSceneToastKeepsItsFullTwoSeconds) {
    SceneObject* toast = MainScene::GetWorldContent()->Find("SceneToast");
    MainScene::ShowSceneToast({100, 50}, "first");
    Advance(1.0);
    MainScene::ShowSceneToast({300, 80}, "second");
    Advance(0.1);
    EXPECT_EQ(toast->GetComponent<Text>()->text, "second");
    Advance(1.0);  // the first toast's 2 s are over: the second stays
    EXPECT_TRUE(toast->ActiveSelf());
    Advance(1.0);
    EXPECT_FALSE(toast->ActiveSelf());
    EXPECT_EQ(toast->Parent()->Child(toast->Parent()->ChildCount() - 1), toast);
}

TEST_F(MainSceneFarmTest, ACompletedAchievementShowsTheIconAndItsNameWithTheLevelNumeral) {
    SceneObject* icon = ModelCtrl::FindSceneModelById(2301001)->m_tObj->Find("AchievementIcon");
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->ActiveSelf());
    const AchievementRecord* second = nullptr;
    for (const AchievementRecord& r : AchievementInfo::GetAll())
        if (r.level == 2) second = &r;
    ASSERT_TRUE(second);
    EventHub::Broadcast("11002", {std::any(static_cast<std::int64_t>(second->id))});
    EXPECT_TRUE(icon->ActiveSelf());
    Advance(0.1);
    UIPage* tips = UIPage::FindPage("AchievementCompleteTips");
    ASSERT_TRUE(tips && tips->rootObject);
    const std::string shown = tips->rootObject->Find("Content/Text")->GetComponent<Text>()->text;
    EXPECT_NE(shown.find(StringConfig::GetStringByKey(second->name) + "II"), std::string::npos) << shown;
}

}  // namespace
