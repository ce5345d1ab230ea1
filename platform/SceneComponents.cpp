/*
 * Passes the factories for pools, skeleton animators and widgets to the caller's add function,
 * which decides where they are kept.
 */
#include "platform/SceneComponents.h"

#include "platform/PoolService.h"
#include "platform/SkeletonAnimator.h"
#include "platform/UiWidgets.h"

namespace SceneComponents {

void RegisterHostComponents(const std::function<void(std::string, SceneGraph::ComponentFactory)>& add) {
    add("SpawnPool", &SpawnPool::FromProps);
    add("SkeletonAnimator", &SkeletonAnimator::FromProps);
    UiWidgets::RegisterComponents(add);
}

}  // namespace SceneComponents
