#pragma once
// A locked land parcel (ids of kind 2303), a fixed part of the scene made once at set-up. It
// stays shown (m_isShow) while the farm on screen has it locked; its prerequisite parcels are
// the config's `v2` ids.
#include <optional>
#include <vector>

#include "Model/BaseModel.h"

struct WastelandRecord;

class WastelandModel : public BaseModel {
public:
    // objId comes before the config, as the parcel's scene node carries it.
    WastelandModel(SceneObject* object, std::int64_t configId, MapRect rect, std::int64_t objId,
                   const BuildingRecord* config, const WastelandRecord* relation);

    const WastelandRecord* m_relationInfo = nullptr;  // its record of the wasteland table
    // The parcels that must be open first; absent when `v2` is absent, empty or 0.
    std::optional<std::vector<std::int64_t>> m_front;
};
