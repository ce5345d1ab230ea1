#include "Controller/ModelCtrl.h"

#include <vector>

namespace ModelCtrl {
namespace {

constexpr std::size_t kRenderLayers = 7;

// One list per render layer; the models themselves come with the farm map.
std::vector<std::vector<int>> m_layers;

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

}  // namespace ModelCtrl
