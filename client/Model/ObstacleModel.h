#pragma once
// An obstacle (ids of kind 2302) that a tool clears: a normal look "model" and a clearing look
// "model_clear" (either may be missing). Culled.
#include "Model/BaseModel.h"

class ObstacleModel : public BaseModel {
public:
    ObstacleModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                  std::int64_t objId);

    void ShowNormalModel();
    void ShowClearModel();

private:
    SceneObject* m_normal = nullptr;
    SceneObject* m_clear = nullptr;
};
