// The main road of play against the loopback server, with touches injected through the
// gesture service: a tap on an empty field opens the seeds, a seed swept over three empty
// fields and a planted one plants three crops (the server hears three plantings with
// consecutive operation indexes, each reply binds its extra reward to its crop); once ripe the
// sickle swept over them harvests all three into the backpack.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Model/CropTreeModel.h"
#include "Model/HabitatModel.h"
#include "Support/Fingers.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"

namespace {

constexpr const char* kFixture = FARM_SOURCE_DIR "/assets/fixtures/empty_fields.json";
constexpr std::int64_t kCorn = 3105002;  // 1 gold a planting, ripe after 300 s
constexpr std::int64_t kSickle = 3104001;
constexpr std::int64_t kGold = 10002;
constexpr int kPlantCropsReq = 205, kHarvestCropsReq = 207;

class PlantHarvestSweepLoopback : public LoopbackFarmFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoopbackFarmFixture::SetUp());
        ASSERT_TRUE(testsupport::LoadOwnRecord(kFixture));  // the record the server serves too
        ASSERT_TRUE(ShowFarmScene());
        MainScene::SetSceneEnterEnd();
        TimerCtrl::New();  // the game clock's tick, as the login starts it
        ASSERT_TRUE(testsupport::ConnectToServer(server));
    }

    static HabitatModel* Field(std::int64_t objId) {
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            if (m->objId == objId) return static_cast<HabitatModel*>(m);
        return nullptr;
    }
    static Vec2 ScreenOf(const BaseModel* m) { return MainScene::GetScreenPosByMapPos(m->AnchoredPos()); }
    static void Frames(int n) { HostLoop::StepFrames(n); }
    static void TapAt(Vec2 p) { fingers::TapAt(p); }
    static void SweepFrom(std::string_view name, const std::vector<Vec2>& points) { fingers::SweepFrom(name, points); }
    template <typename Msg>
    std::vector<Msg> Received(int id) {
        std::vector<Msg> out;
        for (const auto& f : server.FramesWithId(id)) {
            Msg m;
            EXPECT_TRUE(google::protobuf::util::JsonStringToMessage(f.json, &m).ok()) << f.json;
            out.push_back(m);
        }
        return out;
    }

    TestServerProcess server{"", {"--fixture", kFixture}};
};

TEST_F(PlantHarvestSweepLoopback, ASeedSweepPlantsThreeEmptyFieldsAndTheSickleHarvestsThemOnceRipe) {
    const std::vector<std::int64_t> row = {1101, 1102, 1103};
    HabitatModel* planted = Field(1001);  // the demo's field with a crop
    ASSERT_TRUE(planted && Field(1101) && Field(1102) && Field(1103));
    ASSERT_EQ(planted->GetDependModels().size(), 1u);
    const Vec2 at = Field(1102)->AnchoredPos();
    MainScene::SetCameraPosition({at.x, at.y, -700});
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
    Frames(3);

    TapAt(ScreenOf(Field(1101)));
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Field);
    const std::int64_t gold = UserInfo::GetAmountInBackpack(kGold);
    const std::int64_t next = UserInfo::GetOpIndex() + 1;
    std::vector<Vec2> path;
    for (std::int64_t id : row) path.push_back(ScreenOf(Field(id)));
    path.push_back(ScreenOf(planted));
    SweepFrom(std::to_string(kCorn), path);

    ASSERT_TRUE(testsupport::PumpUntil([&] { return server.FramesWithId(kPlantCropsReq).size() >= 3; }));
    const auto plants = Received<farm_pb::PlantCropsReq>(kPlantCropsReq);
    ASSERT_EQ(plants.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plants[i].index(), next + static_cast<std::int64_t>(i));
        EXPECT_EQ(plants[i].objid(), row[i]);
        EXPECT_EQ(plants[i].cropid(), kCorn);
    }
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kGold), gold - 3);
    std::vector<CropTreeModel*> crops;
    for (std::int64_t id : row) {
        ASSERT_EQ(Field(id)->GetDependModels().size(), 1u) << id;
        crops.push_back(static_cast<CropTreeModel*>(Field(id)->GetDependModels().front()));
    }
    EXPECT_EQ(planted->GetDependModels().size(), 1u);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        for (CropTreeModel* c : crops)
            if (!c->m_extraReward) return false;
        return true;
    }));

    // Ripe after 300 s of ticks; the sickle sweeps the three.
    Advance(302);
    for (CropTreeModel* c : crops) ASSERT_GT(c->growtime, c->info->total_grow_time);
    TapAt(ScreenOf(Field(1101)));
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Field);
    const std::int64_t corn = UserInfo::GetAmountInBackpack(2201002);
    std::vector<std::int64_t> indexes;
    for (CropTreeModel* c : crops) indexes.push_back(c->index);
    path.pop_back();
    SweepFrom(std::to_string(kSickle), path);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return server.FramesWithId(kHarvestCropsReq).size() >= 3; }));
    const auto harvests = Received<farm_pb::HarvestCropsReq>(kHarvestCropsReq);
    ASSERT_EQ(harvests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(harvests[i].index(), indexes[i]);
        EXPECT_EQ(harvests[i].objid(), row[i]);
        EXPECT_TRUE(Field(row[i])->GetDependModels().empty());
    }
    EXPECT_EQ(UserInfo::GetAmountInBackpack(2201002), corn + 6);
}

}  // namespace
