#pragma once
// The UI's scene structure, built once per run by the first `Instance` call (the first
// `ShowPage`), and the page registry.
//
//   "SceneRoot"   scene canvas, rendered by the scene camera, sorting order 0
//     "FarmSceneRoot"   layer root, order 20      (farm scene pages)
//     "SceneCamera"     perspective camera; its layout rectangle pans and zooms the farm
//   "UIRoot"      UI canvas, rendered by the UI camera, sorting order 50, anchored at (20000, 20000)
//     "UICamera"        orthographic camera with the audio listener
//       "FullScreenRoot"  layer root, order 50   (the HUD)
//       "PopUpRoot"       layer root, order 250  (pop-ups)
//       "TipsRoot"        layer root, order 500  (tips)
//   "EventSystem" the input event system (mouse and keyboard off mobile, touches on mobile)
//
// A layer root of higher order draws above, and takes pointer input before, one of lower order.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"

class SceneObject;

struct UIRoot {
    // The reference resolution of both canvases, the logical screen size of the system.
    static constexpr int screenWidth = 1334;
    static constexpr int screenHeight = 750;
    static constexpr int kUILayer = 5;

    // Builds the structure on the first call.
    static UIRoot& Instance();
    static bool IsBuilt();
    // Drops the registry and the structure (tests; a run builds it once).
    static void Reset();

    // A new child of `parent` named `name`, stretched over it, with a canvas of its own that
    // overrides the sorting with `order`, and a receiver of pointer input.
    static SceneObject* CreateSubCanvasForRoot(SceneObject* parent, int order, std::string_view name);
    // The layer root of a page layer, or null for UIType::None.
    SceneObject* LayerRoot(UIType type) const;

    SceneObject* sceneRoot = nullptr;  // the scene canvas object "SceneRoot"
    SceneObject* root = nullptr;       // the UI canvas object "UIRoot"
    SceneObject* fullscreenRoot = nullptr;
    SceneObject* popupRoot = nullptr;
    SceneObject* tipsRoot = nullptr;
    SceneObject* farmSceneRoot = nullptr;
    SceneObject* uiCamera = nullptr;
    SceneObject* sceneCamera = nullptr;
    SceneObject* rectSceneCam = nullptr;  // the scene camera's object, whose layout rectangle moves
    SceneObject* eventSystem = nullptr;
    // Page name (class name) -> its page; pages stay for the rest of the run.
    std::map<std::string, std::unique_ptr<UIPage>, std::less<>> allPages;

private:
    void InitRoot();
};
