// Planting a crop, end to end: the client signs in against the loopback server, the demo farm
// is built from the record the login brought, a crop is planted on the empty field with a fresh
// operation index as the action panel plants it, and the plant reply binds what it returns.
#include <gtest/gtest.h>

#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Model/CropTreeModel.h"
#include "Model/HabitatModel.h"
#include "Support/FarmBuilder.h"
#include "Support/LoginRoadFixture.h"

namespace {

constexpr int kPlantCropsRsp = 206;
constexpr std::int64_t kWheat = 3105001;

class CropPlantingLoopback : public LoginRoadFarmFixture {
protected:

    // What the action panel does: a crop with a fresh index on the field, then the request.
    CropTreeModel* Plant(HabitatModel* field) {
        const std::int64_t index = UserInfo::GetOpIndex();
        CropTreeModel* crop = CropTreeModel::CreateCropTreeModel(kWheat, TimerCtrl::GetCurTime(), 0, index,
                                                                 field->rect.x, field->rect.y, false, field);
        if (!crop || !field->AddDependModel(crop, 0)) return nullptr;
        Network::PlantCropsReq(index, field->objId, kWheat);
        return crop;
    }
};

TEST_F(CropPlantingLoopback, ThePlantReplyBindsItsExtraRewardToTheCropOfItsIndex) {
    auto* field = static_cast<HabitatModel*>(ModelCtrl::GetEmptyField());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->objId, 1003);  // the demo farm's third field stands empty
    CropTreeModel* crop = Plant(field);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->stage, 1);
    EXPECT_EQ(ModelCtrl::GetEmptyField(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return crop->m_extraReward.has_value(); }));
    ASSERT_EQ(crop->m_extraReward->size(), 1u);
    EXPECT_EQ(crop->m_extraReward->front().id, 10003);
    EXPECT_EQ(crop->m_extraReward->front().count, 5);
    // The farm's own crops bound nothing: theirs came with the record (the second one's).
    const auto& fields = ModelCtrl::GetList(ModelCtrl::List::Habitat);
    auto* second = static_cast<HabitatModel*>(fields[1]);
    ASSERT_EQ(second->GetDependModels().size(), 1u);
    auto* recorded = static_cast<CropTreeModel*>(second->GetDependModels().front());
    ASSERT_TRUE(recorded->m_extraReward);
    EXPECT_EQ(recorded->m_extraReward->front().id, 3107001);
}

TEST_F(CropPlantingLoopback, ACropWhoseReplyArrivesAfterAFarmSwitchBindsNothing) {
    server->Control("reply?id=" + std::to_string(kPlantCropsRsp) + "&delay_ms=400");
    auto* field = static_cast<HabitatModel*>(ModelCtrl::GetEmptyField());
    ASSERT_TRUE(field);
    const std::int64_t index = UserInfo::GetOpIndex() + 1;
    ASSERT_TRUE(Plant(field));
    ASSERT_TRUE(RunUntil([&] { return Count(kPlantCropsRsp - 1) >= 1; }));

    // The farm is built again (a farm switch) before the reply is back.
    PlatformLog::ClearCaptured();
    FarmBuilder::Build(*UserInfo::GetFarmData());
    ASSERT_TRUE(RunUntil([&] {
        return PlatformLog::Contains("ModelCtrl.SetCropTreeExtraReward(" + std::to_string(index) + ", 10003|5)");
    }));
    EXPECT_TRUE(PlatformLog::Contains("no model carries that operation index"));
    for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::CropTree)) {
        auto* crop = static_cast<CropTreeModel*>(m);
        EXPECT_EQ(crop->index, 0);
        EXPECT_FALSE(crop->m_extraReward && crop->m_extraReward->front().id == 10003);
    }
}

}  // namespace
