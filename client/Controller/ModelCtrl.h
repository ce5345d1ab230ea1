#pragma once
// The manager of the farm's objects. Until the farm map is built there are no models: the
// per-second updates have nothing to update.
#include <cstddef>
#include <cstdint>

namespace ModelCtrl {

// Sets up the farm-object kinds and the seven empty render-layer lists of the farm. Runs on
// every verification of the account (also after a reconnect): a repeated call leaves exactly
// seven lists, it never appends more.
void Init();
std::size_t RenderLayerCount();

// The per-second updates of the game clock's tick.
void UpdateCropsStatus();
void UpdateAnimalsStatus();
void UpdateMillInfo(std::int64_t now);
void UpdateFruitTrees(std::int64_t now);
void UpdateNpcStatus(std::int64_t now);

}  // namespace ModelCtrl
