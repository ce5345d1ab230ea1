/*
 * Checks the scene skeleton that UIRoot builds on first use: the scene and UI canvases, their
 * cameras, the four layer roots and the event system. The single test triggers the build through
 * Instance and then compares the layer roots found by scene path with the fields UIRoot holds for
 * them. Sorting orders and camera settings are pinned as numbers, so a change to them has to be
 * made here too.
 */
#include "Controller/UIRoot.h"

#include <gtest/gtest.h>

#include "Support/AssetFixture.h"
#include "platform/SceneGraph.h"

namespace {

using UIRootTest = AssetFixture;

TEST_F(UIRootTest, BuildsTheCanvasesCamerasAndLayerRootsOnce) {
    // Has to come before the first Instance call, which does the building.
    EXPECT_FALSE(UIRoot::IsBuilt());
    static_assert(UIRoot::screenWidth == 1334 && UIRoot::screenHeight == 750);
    UIRoot& ui = UIRoot::Instance();
    EXPECT_EQ(&UIRoot::Instance(), &ui);

    struct Expect {
        const char* path;
        SceneObject* field;
        int sortingOrder;
    };
    const Expect layers[] = {
        {"SceneRoot/FarmSceneRoot", ui.farmSceneRoot, 20},
        {"UIRoot/UICamera/FullScreenRoot", ui.fullscreenRoot, 50},
        {"UIRoot/UICamera/PopUpRoot", ui.popupRoot, 250},
        {"UIRoot/UICamera/TipsRoot", ui.tipsRoot, 500},
    };
    for (const auto& e : layers) {
        // The four layers share these assertions; the trace adds the path to a failure.
        SCOPED_TRACE(e.path);
        SceneObject* obj = SceneGraph::Find(e.path);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj, e.field);
        EXPECT_EQ(obj->Layer(), UIRoot::kUILayer);
        const Canvas* canvas = obj->GetComponent<Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_TRUE(canvas->overrideSorting);
        EXPECT_EQ(canvas->sortingOrder, e.sortingOrder);
        // Anchors from (0, 0) to (1, 1) with zero offsets make a layer fill its parent, whatever
        // the parent's size.
        EXPECT_EQ(obj->Rect()->anchorMin, (Vec2{0, 0}));
        EXPECT_EQ(obj->Rect()->anchorMax, (Vec2{1, 1}));
        EXPECT_EQ(obj->OffsetMin(), (Vec2{0, 0}));
        EXPECT_EQ(obj->OffsetMax(), (Vec2{0, 0}));
    }

    const Canvas* sceneCanvas = SceneGraph::Find("SceneRoot")->GetComponent<Canvas>();
    const Canvas* uiCanvas = ui.root->GetComponent<Canvas>();
    ASSERT_TRUE(sceneCanvas && uiCanvas);
    EXPECT_EQ(sceneCanvas->sortingOrder, 0);
    EXPECT_EQ(uiCanvas->sortingOrder, 50);
    EXPECT_EQ(sceneCanvas->renderCamera.Get(), ui.sceneCamera);
    EXPECT_EQ(uiCanvas->renderCamera.Get(), ui.uiCamera);
    EXPECT_EQ(ui.root->AnchoredPosition(), (Vec2{20000, 20000}));
    EXPECT_NE(ui.root->GetComponent<CanvasScaler>(), nullptr);

    const Camera* sceneCam = ui.sceneCamera->GetComponent<Camera>();
    ASSERT_NE(sceneCam, nullptr);
    EXPECT_FALSE(sceneCam->orthographic);
    EXPECT_EQ(sceneCam->fieldOfView, 60);
    EXPECT_EQ(sceneCam->nearClip, 2);
    EXPECT_EQ(sceneCam->farClip, 2000);
    // A culling mask has one bit per layer: 1 << 5 is 32, so this camera draws layer 5 alone.
    EXPECT_EQ(sceneCam->cullingMask, 1 << 5);
    EXPECT_EQ(ui.rectSceneCam->AnchoredPosition3D(), (Vec3{0, 0, -50}));

    const Camera* uiCam = ui.uiCamera->GetComponent<Camera>();
    ASSERT_NE(uiCam, nullptr);
    EXPECT_TRUE(uiCam->orthographic);
    EXPECT_EQ(uiCam->nearClip, -20);
    EXPECT_NE(ui.uiCamera->GetComponent<AudioListener>(), nullptr);
    ASSERT_NE(SceneGraph::Find("EventSystem"), nullptr);
    EXPECT_FALSE(SceneGraph::Find("EventSystem")->GetComponent<EventSystem>()->touchInput);
}

}  // namespace
