/*
 * Sets up a locked parcel: takes its prerequisites from the config and hands its images to the
 * base class for colour changes.
 */
#include "Model/WastelandModel.h"

#include "platform/SceneGraph.h"

WastelandModel::WastelandModel(SceneObject* object, std::int64_t configId, MapRect rect, std::int64_t objId,
                               const BuildingRecord* config, const WastelandRecord* relation)
    : BaseModel(object, configId, rect, ModelType::Wasteland, config, objId, 0, 0), m_relationInfo(relation) {
    m_isShow = true;
    if (config && !config->v2_ids.empty()) m_front = config->v2_ids;
    std::vector<ColorPart> parts;
    // Only direct children are looked at, and those without an Image are skipped; a null object
    // gives an empty list.
    for (std::size_t i = 0; object && i < object->ChildCount(); ++i)
        if (auto* image = object->Child(i)->GetComponent<Image>()) parts.push_back({nullptr, image});
    SetColorChangeParts(std::move(parts));
}
