#include "platform/SceneComponents.h"

#include "platform/PoolService.h"
#include "platform/SkeletonAnimator.h"

namespace SceneComponents {

void RegisterHostComponents(const std::function<void(std::string, SceneGraph::ComponentFactory)>& add) {
    add("SpawnPool", &SpawnPool::FromProps);
    add("SkeletonAnimator", &SkeletonAnimator::FromProps);
}

}  // namespace SceneComponents
