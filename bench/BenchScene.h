#pragma once
// The benchmarks share one process, each starting where the ones before it left the modules.
// What stands on the scene graph is dropped in the order the test fixtures use: the farm
// registry first (its models hold their scene objects, and it holds the scene page's layers),
// then the UI root with its layers and pages, then, for an empty scene, the graph itself.
// Dropping the UI root or the graph alone would leave the registry, or the UI root, of an
// earlier benchmark pointing into freed objects for the next one to use.
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Utils/CommonUtils.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

inline void DropUIRoot() {
    ModelCtrl::Reset();
    UIRoot::Reset();
}

inline void DropScene() {
    DropUIRoot();
    SceneGraph::Reset();
}

// A benchmark that loads the repository's pools and tables starts them from nothing, as a run
// does: an earlier benchmark may have replaced the tables with its own, and the pool chain loads
// them again only from a fresh start.
inline void FreshClient() {
    DropUIRoot();
    CoroutineRunner::Reset();
    TweenService::Reset();
    PoolCtrl::Reset();
    DataCtrl::Reset();
    SceneGraph::Reset();
    TimerCtrl::Reset();
    CommonUtils::Reset();
}
