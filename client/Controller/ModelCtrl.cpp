#include "Controller/ModelCtrl.h"

#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/SoundCtrl.h"

namespace ModelCtrl {
namespace {

constexpr std::size_t kRenderLayers = 7;

// One list per render layer; the models themselves come with the farm map.
std::vector<std::vector<int>> m_layers;

// No farm is built: what a reply would bind finds no model of its kind.
void NoModel(std::string_view operation, std::int64_t index, std::string_view what) {
    log("ModelCtrl." + std::string(operation) + "(" + std::to_string(index) + ", " + std::string(what) +
        "): no model carries that operation index");
}

std::string RewardText(const std::vector<RewardItem>& reward) {
    std::string out;
    for (const auto& r : reward) {
        if (!out.empty()) out += ";";
        out += std::to_string(r.id) + "|" + std::to_string(r.count);
    }
    return out;
}

}  // namespace

void Init() {
    m_layers.clear();
    m_layers.resize(kRenderLayers);
}

std::size_t RenderLayerCount() { return m_layers.size(); }

void UpdateCropsStatus() {}
void UpdateAnimalsStatus() {}
void UpdateMillInfo(std::int64_t) {}
void UpdateFruitTrees(std::int64_t) {}
void UpdateNpcStatus(std::int64_t) {}

void SetHabitatSerIdByIndex(std::int64_t index, std::int64_t objId) {
    NoModel("SetHabitatSerIdByIndex", index, std::to_string(objId));
}
void SetAnimalObjIdByIndex(std::int64_t index, std::int64_t objId) {
    NoModel("SetAnimalObjIdByIndex", index, std::to_string(objId));
}
void SetMillSerIdByIndex(std::int64_t index, std::int64_t objId) {
    NoModel("SetMillSerIdByIndex", index, std::to_string(objId));
}
void SetPeocessTaskInfoByIndex(std::int64_t index, std::int64_t, std::int64_t taskId, std::vector<RewardItem>) {
    NoModel("SetPeocessTaskInfoByIndex", index, std::to_string(taskId));
}
void SetCropTreeExtraReward(std::int64_t index, std::vector<RewardItem> reward) {
    NoModel("SetCropTreeExtraReward", index, RewardText(reward));
}
void SetAnimalExtraReward(std::int64_t index, std::vector<RewardItem> reward) {
    NoModel("SetAnimalExtraReward", index, RewardText(reward));
}
void SetDecorateObjidByIndex(std::int64_t index, std::int64_t objId) {
    NoModel("SetDecorateObjidByIndex", index, std::to_string(objId));
}
FruitTreeModel* SetFruitTreeObjId(std::int64_t index, std::int64_t objId) {
    NoModel("SetFruitTreeObjId", index, std::to_string(objId));
    return nullptr;
}
void SetFruitTreeFruits(std::int64_t index, FruitList fruits) {
    NoModel("SetFruitTreeFruits", index, std::to_string(fruits.size()) + " fruits");
}
void AddMinerals(std::vector<Mineral> minerals) {
    // No mine on the farm: the ores have nowhere to wait. The blast is heard all the same, as it
    // is for a blast that yields no ore.
    log("ModelCtrl.AddMinerals(" + std::to_string(minerals.size()) + " ores): no mine on the farm");
    SoundCtrl::PlayMusic("sound_mine");
}

}  // namespace ModelCtrl
