/*
 * Wires up a decoration's child objects according to the config's connect_type and later switches
 * them on and off. The constructor looks the children up once and hands their skeletons or images
 * to SetColorChangeParts; the two Show methods then work on the kept pointers, any of which may be
 * null when the prefab lacks that child.
 */
#include "Model/DecorateModel.h"

#include <string>

#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

DecorateModel::DecorateModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                             std::int64_t objId, std::int64_t opIndex, int rotate)
    : BaseModel(object, configId, rect, ModelType::Decorate, config, objId, opIndex, rotate) {
    ReadDistCheck();
    // Without a config this is 0, so neither joints nor shapes are looked up and both Show methods
    // change nothing.
    const std::int64_t connect = config ? config->connect_type : 0;
    if (config && config->isfreeze == 0)
        if (SceneObject* model = Child("model"))
            if (auto* skeleton = model->GetComponent<SkeletonAnimator>()) skeleton->freeze = false;
    if (connect == 1) {
        m_right = Child("model_right");
        m_left = Child("model_left");
        std::vector<ColorPart> parts;
        for (SceneObject* joint : {m_right, m_left})
            if (auto* skeleton = joint ? joint->GetComponent<SkeletonAnimator>() : nullptr)
                parts.push_back({skeleton, nullptr});
        SetColorChangeParts(std::move(parts));
    } else if (connect == 2) {
        std::vector<ColorPart> parts;
        for (int k = 1; k <= 16; ++k) {
            // Shape names count from 1 and the array from 0: "model_16" lands in m_shapes[15].
            m_shapes[k - 1] = Child("model_" + std::to_string(k));
            if (auto* image = m_shapes[k - 1] ? m_shapes[k - 1]->GetComponent<Image>() : nullptr)
                parts.push_back({nullptr, image});
        }
        SetColorChangeParts(std::move(parts));
    }
}

void DecorateModel::ShowConnect1Part(int part, bool show) {
    SceneObject* joint = part == 1 ? m_right : part == 2 ? m_left : nullptr;
    if (joint) joint->SetActive(show);
}

void DecorateModel::ShowConnect2Part(int k) {
    for (int i = 1; i <= 16; ++i)
        if (m_shapes[i - 1]) m_shapes[i - 1]->SetActive(i == k);
}
