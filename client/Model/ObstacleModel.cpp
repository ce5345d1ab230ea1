/*
 * Switches an obstacle between two child nodes looked up once at construction; both Show methods
 * set both nodes, so they can be called repeatedly and in either order.
 */
#include "Model/ObstacleModel.h"

#include "platform/SceneGraph.h"

ObstacleModel::ObstacleModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                             std::int64_t objId)
    : BaseModel(object, configId, rect, ModelType::Obstacle, config, objId, 0, 0),
      m_normal(Child("model")),
      m_clear(Child("model_clear")) {
    ReadDistCheck();
}

void ObstacleModel::ShowNormalModel() {
    if (m_normal) m_normal->SetActive(true);
    if (m_clear) m_clear->SetActive(false);
}

// Without a clearing node this only hides the normal look.
void ObstacleModel::ShowClearModel() {
    if (m_normal) m_normal->SetActive(false);
    if (m_clear) m_clear->SetActive(true);
}
