#pragma once
// The manager of the farm's objects. Until the farm map is built there are no models: the
// per-second updates have nothing to update, and what a reply binds by operation index finds
// no model (each such call is logged, so that what a reply would have bound can be followed).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Model/FruitTreeModel.h"
#include "User/UserData.h"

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

// ---- what replies bind by operation index ------------------------------------------------
// Each walks the models of its kind and acts on the first whose operation index equals
// `index`; when none does, nothing happens. Callers never pass an index of 0 or below: models
// loaded from the farm record carry none.

// The field or pen gets its server object id; "sound_pay" plays.
void SetHabitatSerIdByIndex(std::int64_t index, std::int64_t objId);
// The animal gets its server object id; "sound_pay" plays.
void SetAnimalObjIdByIndex(std::int64_t index, std::int64_t objId);
// The workshop gets its server object id; no sound.
void SetMillSerIdByIndex(std::int64_t index, std::int64_t objId);
// The workshop queue entry (over all workshops) gets its task id; the start time is not applied,
// the extra reward is stored on the entry.
void SetPeocessTaskInfoByIndex(std::int64_t index, std::int64_t starttime, std::int64_t taskId,
                               std::vector<RewardItem> extraReward = {});
// The crop stores the list as its extra reward, paid out at its harvest.
void SetCropTreeExtraReward(std::int64_t index, std::vector<RewardItem> reward);
// The animal stores the list as its extra reward, paid out at its next harvest and then cleared.
void SetAnimalExtraReward(std::int64_t index, std::vector<RewardItem> reward);
// The decoration gets its server object id; "sound_pay" plays.
void SetDecorateObjidByIndex(std::int64_t index, std::int64_t objId);
// The fruit tree gets its server object id, "sound_pay" plays and the tree is handed back;
// nothing when no tree matches.
FruitTreeModel* SetFruitTreeObjId(std::int64_t index, std::int64_t objId);
// The fruit tree takes the records as its fruits (FruitTreeModel::SetFruits).
void SetFruitTreeFruits(std::int64_t index, FruitList fruits);
// The mine appends the ores to its waiting ores and redraws their icons; "sound_mine" plays,
// also for an empty list.
void AddMinerals(std::vector<Mineral> minerals);

}  // namespace ModelCtrl
