#pragma once
// The components of the host layer beyond the scene graph's own (pools, skeletons, widgets),
// made known to the prefab reader in one place so that every prefab can name them.
#include <functional>
#include <string>

#include "platform/SceneGraph.h"

namespace SceneComponents {

void RegisterHostComponents(const std::function<void(std::string, SceneGraph::ComponentFactory)>& add);

}  // namespace SceneComponents
