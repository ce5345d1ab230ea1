/*
 * Builds the scene objects that pages hang from and holds them, with the page registry, in one
 * instance made on first use. InitRoot creates the scene canvas with its camera, then the
 * interface canvas with its camera, and last the event system. Each canvas gets its renderCamera
 * only after the camera object exists, because the camera is created as a child of the canvas.
 * LayerRoot then maps a page's type to one of the four sub-canvases.
 */
#include "Controller/UIRoot.h"

#include <optional>

#include "platform/AppEnvironment.h"
#include "platform/GestureService.h"
#include "platform/SceneGraph.h"

namespace {

std::optional<UIRoot> m_instance;

void OnUILayer(SceneObject& obj) { obj.SetLayer(UIRoot::kUILayer); }

CanvasScaler& AddScaler(SceneObject& obj) {
    auto& scaler = obj.AddComponent<CanvasScaler>();
    scaler.scaleWithScreenSize = true;
    scaler.referenceResolution = Vec2{static_cast<float>(UIRoot::screenWidth), static_cast<float>(UIRoot::screenHeight)};
    scaler.expand = true;
    return scaler;
}

}  // namespace

UIRoot& UIRoot::Instance() {
    if (!m_instance) {
        // This only default-constructs the instance, with every object pointer null; InitRoot
        // fills them in.
        m_instance.emplace();
        m_instance->InitRoot();
    }
    return *m_instance;
}

bool UIRoot::IsBuilt() { return m_instance.has_value(); }

void UIRoot::Reset() {
    if (!m_instance) return;
    // Has to run before the instance is dropped, because the instance holds these pointers. The
    // cameras and layer roots were created below these objects, so they are not listed themselves.
    for (SceneObject* obj : {m_instance->sceneRoot, m_instance->root, m_instance->eventSystem})
        if (obj) SceneGraph::Destroy(obj);
    // Destroys the pages too, as allPages owns them; a prefab still loading then finds no page
    // under its key.
    m_instance.reset();
}

SceneObject* UIRoot::LayerRoot(UIType type) const {
    switch (type) {
        case UIType::FarmScene: return farmSceneRoot;
        case UIType::FullScreen: return fullscreenRoot;
        case UIType::PopUp: return popupRoot;
        case UIType::Tips: return tipsRoot;
        case UIType::None: return nullptr;
    }
    // Reached only by a value that is none of the enumerators, which is then treated like
    // UIType::None.
    return nullptr;
}

SceneObject* UIRoot::CreateSubCanvasForRoot(SceneObject* parent, int order, std::string_view name) {
    SceneObject& obj = SceneGraph::Create("canvas", parent);
    obj.SetName(std::string(name));
    obj.SetLocalScale(Vec3::One());
    OnUILayer(obj);
    auto& canvas = obj.AddComponent<Canvas>();
    // Without the override the canvas would sort with its parent and the order below would have no
    // effect.
    canvas.overrideSorting = true;
    canvas.sortingOrder = order;
    // Stretched over the whole parent: zero insets, anchors from (0, 0) to (1, 1).
    obj.EnsureRect();
    obj.SetAnchors(Vec2{0, 0}, Vec2{1, 1});
    obj.SetOffsetMin(Vec2{0, 0});
    obj.SetOffsetMax(Vec2{0, 0});
    return &obj;
}

void UIRoot::InitRoot() {
    allPages.clear();

    // The farm scene's canvas, drawn first.
    SceneObject& scene = SceneGraph::Create("SceneRoot");
    OnUILayer(scene);
    scene.EnsureRect();
    scene.SetAnchoredPosition(Vec2{0, 0});
    auto& sceneCanvas = scene.AddComponent<Canvas>();
    sceneCanvas.renderMode = RenderMode::ScreenSpaceCamera;
    sceneCanvas.sortingOrder = 0;
    sceneCanvas.pixelPerfect = true;
    AddScaler(scene);
    sceneRoot = &scene;

    farmSceneRoot = CreateSubCanvasForRoot(&scene, 20, "FarmSceneRoot");

    SceneObject& sceneCam = SceneGraph::Create("SceneCamera", &scene);
    OnUILayer(sceneCam);
    sceneCam.EnsureRect();
    sceneCam.SetAnchoredPosition3D(Vec3{0, 0, -50});
    sceneCam.SetLocalScale(Vec3::One());
    auto& sceneCamera_ = sceneCam.AddComponent<Camera>();
    sceneCamera_.orthographic = false;
    sceneCamera_.fieldOfView = 60;
    sceneCamera_.nearClip = 2;
    sceneCamera_.farClip = 2000;
    sceneCamera_.clearNothing = true;
    // 1 << 5 is 32, the bit of layer 5 alone, so this camera draws only objects on that layer;
    // this is why OnUILayer is applied to the objects built here.
    sceneCamera_.cullingMask = 1 << kUILayer;
    sceneCanvas.renderCamera = ObjectRef(&sceneCam);
    GestureService::SetPickCamera(&sceneCam);  // farm objects are picked through it
    sceneCamera = &sceneCam;
    rectSceneCam = &sceneCam;

    // The interface canvas, far from the scene so the two never overlap in world space.
    SceneObject& ui = SceneGraph::Create("UIRoot");
    OnUILayer(ui);
    ui.EnsureRect();
    ui.SetAnchoredPosition(Vec2{20000, 20000});
    auto& uiCanvas = ui.AddComponent<Canvas>();
    uiCanvas.renderMode = RenderMode::ScreenSpaceCamera;
    uiCanvas.sortingOrder = 50;
    uiCanvas.pixelPerfect = true;
    root = &ui;

    SceneObject& uiCam = SceneGraph::Create("UICamera", &ui);
    OnUILayer(uiCam);
    auto& uiCamera_ = uiCam.AddComponent<Camera>();
    uiCamera_.orthographic = true;
    uiCamera_.nearClip = -20;
    uiCamera_.farClip = 1000;
    uiCamera_.clearNothing = true;
    uiCamera_.cullingMask = 1 << kUILayer;
    uiCam.AddComponent<AudioListener>();
    uiCam.EnsureRect();
    uiCam.SetAnchors(Vec2{0, 0}, Vec2{1, 1});
    uiCam.SetOffsetMin(Vec2{0, 0});
    uiCam.SetOffsetMax(Vec2{0, 0});
    uiCanvas.renderCamera = ObjectRef(&uiCam);
    uiCamera = &uiCam;
    AddScaler(ui);

    // The parent is the camera object, not the canvas object, so the three layers stretch over the
    // camera's rectangle, which was itself stretched over the canvas above.
    fullscreenRoot = CreateSubCanvasForRoot(&uiCam, 50, "FullScreenRoot");
    popupRoot = CreateSubCanvasForRoot(&uiCam, 250, "PopUpRoot");
    tipsRoot = CreateSubCanvasForRoot(&uiCam, 500, "TipsRoot");

    SceneObject& events = SceneGraph::Create("EventSystem");
    OnUILayer(events);
    const auto& env = AppEnvironment::Get();
    // A run in the editor uses mouse and keyboard even when the environment reports mobile.
    events.AddComponent<EventSystem>().touchInput = env.isMobile && !env.isEditor;
    eventSystem = &events;
}
