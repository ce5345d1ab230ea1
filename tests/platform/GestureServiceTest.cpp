#include "platform/GestureService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SceneTestSupport.h"
#include "platform/SoundService.h"
#include "platform/TouchManager.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

// A farm canvas seen through the pick camera, a UI canvas above it with one button, and a
// module "MainScene" that logs every gesture it hears.
class GestureTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GestureService::Reset();
        TouchManager::Reset();
        SoundService::Reset();

        SceneObject& scene = SceneGraph::Create("SceneRoot");
        auto& sc = scene.AddComponent<Canvas>();
        scene.AddComponent<CanvasScaler>();
        SceneObject& cam = SceneGraph::Create("SceneCamera", &scene);
        cam.AddComponent<Camera>();
        cam.SetAnchoredPosition3D({0, 0, -650});
        sc.renderMode = RenderMode::ScreenSpaceCamera;
        sc.renderCamera = ObjectRef(&cam);
        map = &SceneGraph::Create("Map", &scene);
        map->SetSizeDelta({6400, 3700});
        map->AddComponent<Image>();
        GestureService::SetPickCamera(&cam);

        SceneObject& ui = SceneGraph::Create("UIRoot");
        auto& uc = ui.AddComponent<Canvas>();
        uc.sortingOrder = 50;
        ui.AddComponent<CanvasScaler>();
        ui.SetAnchoredPosition({20000, 20000});
        SceneObject& uiCam = SceneGraph::Create("UICamera", &ui);
        uiCam.AddComponent<Camera>().orthographic = true;
        uc.renderMode = RenderMode::ScreenSpaceCamera;
        uc.renderCamera = ObjectRef(&uiCam);
        button = &SceneGraph::Create("CloseBtn", &ui);
        button->SetAnchoredPosition({500, 300});  // screen (1167, 675)
        button->SetSizeDelta({80, 80});
        button->AddComponent<Image>();
        UiFuncUtil::AddUIButtonOnclick(button, [this](SceneObject& o) { log.push_back("click " + o.Name()); });
        TouchManager::SetUIButtonNotices([this] { log.push_back("button down"); }, [this] { log.push_back("button up"); });

        GestureHandlers h;
        auto rec = [this](const char* name) {
            return [this, name](const Gesture& g) {
                log.push_back(name);
                last = g;
            };
        };
        h.On_TouchStart = rec("TouchStart");
        h.On_TouchUp = rec("TouchUp");
        h.On_DragStart = rec("DragStart");
        h.On_Drag = rec("Drag");
        h.On_DragEnd = rec("DragEnd");
        h.On_PinchIn = rec("PinchIn");
        h.On_PinchOut = rec("PinchOut");
        h.On_PinchEnd = rec("PinchEnd");
        h.On_DragStart2Fingers = rec("DragStart2Fingers");
        h.On_Drag2Fingers = rec("Drag2Fingers");
        h.On_DragEnd2Fingers = rec("DragEnd2Fingers");
        h.On_LongTapStart = rec("LongTapStart");
        h.On_LongTapEnd = rec("LongTapEnd");
        h.On_SimpleTap = rec("SimpleTap");
        h.On_DoubleTap = rec("DoubleTap");
        TouchManager::DefineModule("MainScene", h);
        TouchManager::addTouchEventListener("MainScene");
        TouchManager::addPinchEventListener("MainScene");
        TouchManager::add2FingersEventListener("MainScene");
        TouchManager::addLongTapEventListener("MainScene");
        TouchManager::addSampleTapEventListener("MainScene");
        TouchManager::addDoubleTapEventListener("MainScene");
    }
    void TearDown() override {
        GestureService::Reset();
        TouchManager::Reset();
        SceneTest::TearDown();
    }
    void Tap(Vec2 p, int heldFrames = 2) {
        GestureService::TouchBegin(0, p);
        HostLoop::StepFrames(heldFrames);
        GestureService::TouchEnd(0, p);
        HostLoop::StepFrames(1);
    }
    SceneObject* map = nullptr;
    SceneObject* button = nullptr;
    std::vector<std::string> log;
    Gesture last;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(GestureTest, SimpleDoubleAndLongTapsAreToldApart) {
    Tap({300, 200});
    EXPECT_EQ(log, (Log{"TouchStart", "SimpleTap", "TouchUp"}));
    EXPECT_EQ(last.pickedObject, map);
    EXPECT_FALSE(last.isOverGui);

    // A second tap starting 0.1 s after the first release is a double tap ...
    log.clear();
    HostLoop::StepFrames(2);
    Tap({302, 201});
    EXPECT_EQ(log, (Log{"TouchStart", "DoubleTap", "TouchUp"}));
    // ... and one starting later than 0.15 s is a simple tap again.
    log.clear();
    HostLoop::StepFrames(5);
    Tap({300, 200});
    EXPECT_EQ(log, (Log{"TouchStart", "SimpleTap", "TouchUp"}));

    // Held: the long tap starts at 0.7 s, not before; its release makes no tap.
    log.clear();
    HostLoop::AdvanceSeconds(1.0);
    GestureService::TouchBegin(0, {300, 200});
    HostLoop::StepFrames(20);  // 19 frames after the touch start: 0.63 s
    EXPECT_EQ(log, (Log{"TouchStart"}));
    HostLoop::StepFrames(2);
    EXPECT_EQ(log, (Log{"TouchStart", "LongTapStart"}));
    EXPECT_NEAR(last.actionTime, 0.7, 1e-6);
    EXPECT_EQ(last.pickedObject, map);
    HostLoop::StepFrames(5);
    GestureService::TouchEnd(0, {300, 200});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"TouchStart", "LongTapStart", "LongTapEnd", "TouchUp"}));
}

TEST_F(GestureTest, DragsAfterTheThresholdAndEndsBeforeTouchUp) {
    GestureService::TouchBegin(0, {100, 100});
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {105, 100});  // within the threshold
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {120, 100});
    HostLoop::StepFrames(1);
    EXPECT_EQ(last.position, (Vec2{120, 100}));
    GestureService::TouchMove(0, {130, 110});
    HostLoop::StepFrames(1);
    EXPECT_EQ(last.deltaPosition, (Vec2{10, 10}));
    EXPECT_EQ(last.startPosition, (Vec2{100, 100}));
    HostLoop::StepFrames(30);  // held still past 0.7 s while dragging: no long tap
    GestureService::TouchEnd(0, {130, 110});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"TouchStart", "DragStart", "Drag", "DragEnd", "TouchUp"}));

    // A long tap that turns into a drag ends first (a picked-up object can then be moved).
    log.clear();
    GestureService::TouchBegin(0, {100, 100});
    HostLoop::StepFrames(25);
    GestureService::TouchMove(0, {150, 100});
    HostLoop::StepFrames(1);
    GestureService::TouchEnd(0, {150, 100});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"TouchStart", "LongTapStart", "LongTapEnd", "DragStart", "DragEnd", "TouchUp"}));
}

TEST_F(GestureTest, TwoFingersPinchAndDragWithoutATap) {
    GestureService::TouchBegin(0, {600, 375});
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {620, 375});  // a one-finger drag first
    GestureService::TouchBegin(1, {700, 375});
    HostLoop::StepFrames(1);
    GestureService::TouchMove(1, {760, 375});  // spread: distance 80 -> 140
    HostLoop::StepFrames(1);
    EXPECT_EQ(log.back(), "DragStart2Fingers");  // the centre moved by 30 as well
    GestureService::TouchMove(0, {650, 375});    // closer again: 140 -> 110
    HostLoop::StepFrames(1);
    GestureService::TouchEnd(1, {760, 375});
    GestureService::TouchEnd(0, {650, 375});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"TouchStart", "DragStart", "DragEnd", "PinchOut", "DragStart2Fingers", "PinchIn",
                        "Drag2Fingers", "PinchEnd", "DragEnd2Fingers", "TouchUp"}));
}

TEST_F(GestureTest, AButtonUnderTheTouchGetsItBeforeTheScene) {
    Tap({1167, 675});
    EXPECT_EQ(log, (Log{"button down", "TouchStart", "click CloseBtn", "button up", "SimpleTap", "TouchUp"}));
    EXPECT_TRUE(last.isOverGui);
    EXPECT_EQ(last.pickedUIElement, button);
    EXPECT_EQ(last.pickedObject, nullptr);
    ASSERT_EQ(SoundService::Played().size(), 0u);  // no click sound chosen yet

    // Released off the button: no click. A hidden button takes nothing.
    SoundService::SetButtonClickSound("sound_uiclick");
    log.clear();
    GestureService::TouchBegin(0, {1167, 675});
    HostLoop::StepFrames(1);
    GestureService::TouchEnd(0, {1167, 600});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"button down", "TouchStart", "DragStart", "button up", "DragEnd", "TouchUp"}));
    Tap({1167, 675});
    HostLoop::StepFrames(10);
    ASSERT_EQ(SoundService::Played().size(), 1u);
    EXPECT_EQ(SoundService::Played()[0].clip, "sound_uiclick");
    button->SetActive(false);
    log.clear();
    Tap({1167, 675});
    EXPECT_EQ(log, (Log{"TouchStart", "SimpleTap", "TouchUp"}));
}

TEST_F(GestureTest, PressAndReleaseHandlersOfWidgets) {
    auto& ub = button->AddComponent<UIButton>();
    ub.addPointerDown([&](SceneObject& o) { log.push_back("down " + o.Name()); });
    ub.addPointerRelease([&](SceneObject& o) { log.push_back("release " + o.Name()); });
    ub.buttonScale = 0.5f;
    GestureService::TouchBegin(0, {1167, 675});
    HostLoop::StepFrames(1);
    EXPECT_TRUE(ub.Pressed());
    EXPECT_EQ(button->LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    GestureService::TouchEnd(0, {1167, 675});
    HostLoop::StepFrames(1);
    EXPECT_EQ(button->LocalScale(), Vec3::One());
    EXPECT_EQ(log, (Log{"button down", "down CloseBtn", "TouchStart", "release CloseBtn", "click CloseBtn",
                        "button up", "SimpleTap", "TouchUp"}));

    // A drag button on a child image under the finger: the press bubbles up to it.
    SceneObject& slot = SceneGraph::Create("Slot", button->Parent());
    slot.SetAnchoredPosition({-500, -300});
    slot.SetSizeDelta({100, 100});
    auto& drag = slot.AddComponent<DragButton>();
    drag.AddPointDownListener([&](SceneObject& o) { log.push_back("pick " + o.Name()); });
    SceneObject& img = SceneGraph::Create("Content", &slot);
    img.SetSizeDelta({100, 100});
    img.AddComponent<Image>();
    SoundService::SetDragButtonClickSound("sound_selectitem");
    log.clear();
    GestureService::TouchBegin(0, {167, 75});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"pick Slot", "TouchStart"}));
    EXPECT_EQ(SoundService::Played().back().clip, "sound_selectitem");
}

TEST_F(GestureTest, ModulesRegisterByNameAndMayLeaveDuringADelivery) {
    int other = 0;
    GestureHandlers h;
    h.On_TouchStart = [&](const Gesture&) {
        ++other;
        TouchManager::removeTouchEventListener("MainScene");  // removed before its turn
    };
    TouchManager::DefineModule("ShopPanel", h);
    TouchManager::removeTouchEventListener("MainScene");
    TouchManager::addTouchEventListener("ShopPanel");
    TouchManager::addTouchEventListener("MainScene");
    TouchManager::addTouchEventListener("ShopPanel");  // once only
    Tap({300, 200});
    EXPECT_EQ(other, 1);
    EXPECT_EQ(log, (Log{"SimpleTap"}));  // ShopPanel defines no tap handler; MainScene's touch group is gone
    EXPECT_FALSE(TouchManager::IsRegistered("MainScene", GestureEvent::TouchUp));
    EXPECT_TRUE(TouchManager::IsRegistered("MainScene", GestureEvent::SimpleTap));
    EXPECT_EQ(HandlerName(GestureEvent::PinchIn), "On_PinchIn");
}

TEST_F(GestureTest, ADragOverButtonsTellsThemEnterAndExit) {
    auto& ub = button->AddComponent<UIButton>();
    ub.addPointerEnter([&](SceneObject& o) { log.push_back("enter " + o.Name()); });
    ub.addPointerExit([&](SceneObject& o) { log.push_back("exit " + o.Name()); });
    TouchManager::removeTouchEventListener("MainScene");
    TouchManager::removeSampleTapEventListener("MainScene");
    GestureService::TouchBegin(0, {600, 300});
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {1160, 670});  // onto the button
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {1170, 680});  // still on it
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {900, 680});  // off again
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {1167, 675});
    GestureService::TouchEnd(0, {1167, 675});
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"enter CloseBtn", "exit CloseBtn", "enter CloseBtn", "exit CloseBtn"}));
}

// A button standing on the farm canvas (seen through the pick camera) hears the finger as a UI
// button does; the release's leave comes after the modules' touch up, which may still ask
// whether the finger was over it.
TEST_F(GestureTest, AButtonOnTheSceneCanvasHearsEnterAndLeavesOnlyAfterTheTouchUp) {
    SceneObject& slot = SceneGraph::Create("Slot", map);
    slot.SetAnchoredPosition({200, 100});
    slot.SetSizeDelta({100, 100});
    slot.AddComponent<Image>();
    auto& ub = slot.AddComponent<UIButton>();
    ub.addPointerEnter([&](SceneObject& o) { log.push_back("enter " + o.Name()); });
    ub.addPointerExit([&](SceneObject& o) { log.push_back("exit " + o.Name()); });
    GestureService::TouchBegin(0, {300, 200});  // on the map beside it
    HostLoop::StepFrames(1);
    GestureService::TouchMove(0, {300, 300});
    HostLoop::StepFrames(1);
    ASSERT_EQ(last.pickedObject, map);
    const Vec2 onSlot{870, 478};  // the screen centre (667, 375) is the map's centre
    ASSERT_FALSE(SceneGraph::RaycastUI(onSlot).empty());
    ASSERT_EQ(SceneGraph::RaycastUI(onSlot).front(), &slot);
    log.clear();
    GestureService::TouchMove(0, onSlot);
    HostLoop::StepFrames(1);
    GestureService::TouchEnd(0, onSlot);
    HostLoop::StepFrames(1);
    EXPECT_EQ(log, (Log{"enter Slot", "Drag", "DragEnd", "TouchUp", "exit Slot"}));
}

TEST_F(GestureTest, AReleaseElsewhereWhoseMoveResetsTheTouchesEndsNothingMore) {
    GestureHandlers h;
    h.On_DragStart = [this](const Gesture&) {
        log.push_back("reset");
        GestureService::Reset();
    };
    TouchManager::DefineModule("Resetter", h);
    TouchManager::addTouchEventListener("Resetter");
    GestureService::TouchBegin(0, {100, 100});
    HostLoop::StepFrames(1);
    GestureService::TouchEnd(0, {200, 100});  // released elsewhere: moved there first
    HostLoop::StepFrames(1);
    EXPECT_EQ(GestureService::HeldFingers(), 0);
    EXPECT_EQ(log, (Log{"TouchStart", "DragStart", "reset"}));
}
