#pragma once
// A decoration (ids of kind 2104), placed from the build shop. Fences (config connect_type 1)
// show joints toward their neighbours ("model_right" toward x + 1, "model_left" toward y - 1);
// water (connect_type 2) shows one of sixteen shapes "model_1".."model_16". Culled.
#include <array>

#include "Model/BaseModel.h"

class DecorateModel : public BaseModel {
public:
    DecorateModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                  std::int64_t objId, std::int64_t opIndex, int rotate);

    // Part 1 shows or hides "model_right", part 2 "model_left"; other parts change nothing.
    void ShowConnect1Part(int part, bool show);
    // Shows the shape "model_<k>" and hides the other fifteen; k outside 1..16 hides all.
    void ShowConnect2Part(int k);

private:
    SceneObject* m_right = nullptr;
    SceneObject* m_left = nullptr;
    std::array<SceneObject*, 16> m_shapes{};
};
