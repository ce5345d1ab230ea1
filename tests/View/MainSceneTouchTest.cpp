// The farm scene's touch states over the repository's scene prefab and the demo farm: who acts
// on a gesture under each lock, the touched and lifted objects, the pan's re-arming and the
// faults a touch start mends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Controller/UIPage.h"
#include "Data/StringConfig.h"
#include "Model/BaseModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "View/SceneLoadingWindow.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TouchManager.h"

namespace {

// Shows the farm scene with one field under the camera and keeps two screen points: onField hits
// the field, offFarm hits empty ground. Tests that need another farm call BuildAndLookAt again,
// which replaces the field pointer and both points.
class MainSceneTouchTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        ASSERT_TRUE(ShowFarmScene());
        SetGuide(TutorialIndex::TutorialReward, 1);  // the guide has ended
        FarmData farm;  // one field
        farm.buildings.push_back(Placed(1, 2101001, 12, 8));
        BuildAndLookAt(farm, 2101001);
    }
    // Builds the farm and places the camera over its first object of that id (`field`).
    void BuildAndLookAt(const FarmData& farm, std::int64_t id, ModelCtrl::List list = ModelCtrl::List::Habitat) {
        // Building a farm recycles the objects of the one before, so a pointer kept from an
        // earlier build must not be used after this line.
        MainScene::CreateUserScene(farm);
        field = nullptr;
        // The loop runs on after a match, so with several models of one id the last in the list is
        // kept.
        for (BaseModel* m : ModelCtrl::GetList(list))
            if (m->id == id) field = m;
        // ASSERT_TRUE compiles only in a function returning void, so the found model is handed
        // over through the member instead of a return value.
        ASSERT_TRUE(field);
        const Vec2 at = field->AnchoredPos();
        MainScene::SetCameraPosition({at.x, at.y, -650});
        // The check is a coroutine and needs the Advance below to run before gestures are sent.
        CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
        Advance(0.05);
        // Both points hold for this camera position only. A test that pans or pinches must work
        // them out again before it aims at the field.
        onField = MainScene::GetScreenPosByMapPos(at);
        // The offset of 2000 and 1200 map units puts this point well away from the object, where a
        // touch must find no model.
        offFarm = MainScene::GetScreenPosByMapPos({at.x + 2000, at.y + 1200});
    }
    // The locks are static and outlast a test, so each kind a case may have set is taken off here,
    // even when an assertion ended the case early.
    void TearDown() override {
        CommonUtils::UIButtonUp();
        MainScene::LockMap(false);
        MainScene::UnLockArea();
        while (MainScene::GetPopWindowIndex() > 0) MainScene::DecreasePopWindowIndex();
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }
    // Fills in just the position and the pinch distance; the other gesture fields keep their
    // defaults, which is enough for handlers called directly.
    static Gesture At(Vec2 position, float deltaPinch = 0) {
        Gesture g;
        g.position = position;
        g.deltaPinch = deltaPinch;
        return g;
    }
    // Whether the selection tint is on (the tint parts found at the first tint).
    static bool Tinted(const BaseModel* m) {
        const auto& parts = m->GetColorChangeParts();
        // Before the first tint no parts have been collected, which counts as not tinted.
        if (!parts) return false;
        for (const ColorPart& p : *parts) {
            // An untinted part is white, with red at 1.0, so red below 0.9 means a tint. One
            // tinted part is enough for a yes.
            if (p.skeleton && p.skeleton->color.r < 0.9f) return true;
            if (p.image && p.image->color.r < 0.9f) return true;
        }
        return false;
    }
    BaseModel* field = nullptr;
    Vec2 onField, offFarm;
};

// ---- gesture x lock: who acts -----------------------------------------------------------------

enum class Lock { None, EnterGate, OnePopUp, TwoPopUpsOneClosed, BothPopUpsClosed, RectBorder, RectBeside,
                  RectUnlocked, MapLock, UiButton, GuideRunning, LoadingWindow, LoadingWindowClosed };
// Pan and TwoFingerPan each stand for a whole start, move and end; the others are a single handler
// call.
enum class Act { TouchStart, SimpleTap, Pan, Pinch, TwoFingerPan };

// One row of the table: under this lock, does this act change the farm? What counts as a change
// depends on the act: the touched model, the selected model or the camera.
struct LockCase {
    const char* name;
    Lock lock;
    Act act;
    bool farmActs;
};

class MainSceneTouchLock : public MainSceneTouchTest, public ::testing::WithParamInterface<LockCase> {};

// Sets the lock, notes the camera, performs the act and reads the trace it left. A refused act
// must leave no trace, so one comparison at the end serves both outcomes.
TEST_P(MainSceneTouchLock, WhoActs) {
    const LockCase& c = GetParam();
    // The other locks are tried with the enter gate already open; otherwise a refused touch could
    // be the gate's doing and prove nothing about the lock.
    if (c.lock != Lock::EnterGate) MainScene::SetSceneEnterEnd();
    ASSERT_EQ(MainScene::IsSceneEnterEnd(), c.lock != Lock::EnterGate);
    const Vec2 p = onField;
    switch (c.lock) {
        case Lock::None: case Lock::EnterGate: break;
        case Lock::OnePopUp: MainScene::IncreasePopWindowIndex(); break;
        // Two opens and one close leave the counter at 1, so the farm must stay locked. A plain
        // on/off flag would fail this row.
        case Lock::TwoPopUpsOneClosed:
            MainScene::IncreasePopWindowIndex();
            MainScene::IncreasePopWindowIndex();
            MainScene::DecreasePopWindowIndex();
            break;
        case Lock::BothPopUpsClosed:
            MainScene::IncreasePopWindowIndex();
            MainScene::IncreasePopWindowIndex();
            MainScene::DecreasePopWindowIndex();
            MainScene::DecreasePopWindowIndex();
            break;
        // The border belongs to the locked area. With the finger at x = 400 a rectangle reaching
        // to 400 locks it, and the next case, reaching to 399, does not.
        case Lock::RectBorder: MainScene::LockTouchArea(0, 0, p.x, p.y); break;  // the finger on its corner
        case Lock::RectBeside: MainScene::LockTouchArea(0, 0, p.x - 1, p.y); break;
        case Lock::RectUnlocked:
            // The rectangle covers the finger with 10 px to spare, so a touch that gets through
            // afterwards shows that the unlock worked.
            MainScene::LockTouchArea(0, 0, p.x + 10, p.y + 10);
            MainScene::UnLockArea();
            ASSERT_EQ(MainScene::GetLockArea(), (MainScene::LockArea{0, 0, 0, 0}));
            break;
        case Lock::MapLock: MainScene::LockMap(true); break;
        case Lock::UiButton: CommonUtils::UIButtonDown(); break;
        // SetUp stored 1 for this guide step, meaning the guide has ended; 0 makes it run again.
        case Lock::GuideRunning: SetGuide(TutorialIndex::TutorialReward, 0); break;
        case Lock::LoadingWindow:
        case Lock::LoadingWindowClosed: {
            // The farm switch's screen, which counts in no pop-up counter.
            SceneLoadingWindow::Show(SceneLoadingData{20001, {}, {}});
            // The page opens only after some time has passed. The assertions below make sure that
            // it is open and that the pop-up counter is still 0, so a refusal can come from the
            // window alone.
            Advance(0.1);
            const UIPage* loading = UIPage::FindPage(SceneLoadingWindow::kPageName);
            ASSERT_TRUE(loading && loading->IsOpen());
            ASSERT_EQ(MainScene::GetPopWindowIndex(), 0);
            // Closing the window must hand the farm back, which the closed row checks with a tap
            // that selects the field.
            if (c.lock == Lock::LoadingWindowClosed) SceneLoadingWindow::CloseOnFailure();
            break;
        }
    }
    // Read after the lock is in place, because the loading window cases let time run and only a
    // camera move made by the act itself may count.
    const Vec3 camBefore = MainScene::GetCameraPosition();
    bool acted = false;
    switch (c.act) {
        case Act::TouchStart:
            MainScene::On_TouchStart(At(p));
            // Compared with the field itself, so touching some other model does not pass as
            // success.
            acted = MainScene::GetTouchModel() == field;
            if (!acted) {
                // A refused touch must leave nothing touched, not merely something other than the
                // field.
                EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
            }
            break;
        case Act::SimpleTap:
            MainScene::On_SimpleTap(At(p));
            // The tap's trace is the selection; whatever panel it opens is left to the tap tables
            // further down.
            acted = MainScene::GetSelectedModel() == field;
            break;
        case Act::Pan:
            // Moves the finger by 40 and 30 px, so a pan along either axis shows up in the camera
            // position.
            MainScene::On_DragStart(At(p));
            MainScene::On_Drag(At({p.x + 40, p.y + 30}));
            MainScene::On_DragEnd(At({p.x + 40, p.y + 30}));
            acted = MainScene::GetCameraPosition() != camBefore;
            break;
        case Act::Pinch:
            MainScene::On_PinchOut(At(p, 12));
            // A pinch is judged by the camera's depth alone; a sideways shift would not count as
            // zooming.
            acted = MainScene::GetCameraPosition().z != camBefore.z;
            break;
        case Act::TwoFingerPan:
            MainScene::On_DragStart2Fingers(At(p));  // the fingers move toward the screen origin
            MainScene::On_Drag2Fingers(At({p.x - 40, p.y - 30}));
            MainScene::On_DragEnd2Fingers(At({p.x - 40, p.y - 30}));
            acted = MainScene::GetCameraPosition() != camBefore;
            break;
    }
    EXPECT_EQ(acted, c.farmActs);
}

// Each row becomes a test of its own, named by the function at the end. GoogleTest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneTouchLock,
    ::testing::Values(
        LockCase{"NoLock_TouchStart", Lock::None, Act::TouchStart, true},
        LockCase{"NoLock_SimpleTap", Lock::None, Act::SimpleTap, true},
        LockCase{"NoLock_Pan", Lock::None, Act::Pan, true},
        LockCase{"NoLock_Pinch", Lock::None, Act::Pinch, true},
        LockCase{"NoLock_TwoFingerPan", Lock::None, Act::TwoFingerPan, true},
        // Before the enter sequence ends only touch start, touch up and the tap wait.
        LockCase{"Gate_TouchStart", Lock::EnterGate, Act::TouchStart, false},
        LockCase{"Gate_SimpleTap", Lock::EnterGate, Act::SimpleTap, false},
        LockCase{"Gate_Pan", Lock::EnterGate, Act::Pan, true},
        LockCase{"Gate_Pinch", Lock::EnterGate, Act::Pinch, true},
        LockCase{"PopUp_TouchStart", Lock::OnePopUp, Act::TouchStart, false},
        LockCase{"PopUp_SimpleTap", Lock::OnePopUp, Act::SimpleTap, false},
        LockCase{"PopUp_Pan", Lock::OnePopUp, Act::Pan, false},
        LockCase{"PopUp_Pinch", Lock::OnePopUp, Act::Pinch, false},
        // The two-finger start sets its origin under a pop-up, but its moves wait.
        LockCase{"PopUp_TwoFingerPan", Lock::OnePopUp, Act::TwoFingerPan, false},
        LockCase{"TwoPopUpsOneClosed_TouchStart", Lock::TwoPopUpsOneClosed, Act::TouchStart, false},
        LockCase{"TwoPopUpsOneClosed_Pan", Lock::TwoPopUpsOneClosed, Act::Pan, false},
        LockCase{"BothPopUpsClosed_TouchStart", Lock::BothPopUpsClosed, Act::TouchStart, true},
        LockCase{"RectBorder_TouchStart", Lock::RectBorder, Act::TouchStart, false},
        LockCase{"RectBorder_SimpleTap", Lock::RectBorder, Act::SimpleTap, false},
        LockCase{"RectBorder_Pan", Lock::RectBorder, Act::Pan, false},
        LockCase{"RectBorder_Pinch", Lock::RectBorder, Act::Pinch, false},
        LockCase{"RectBorder_TwoFingerPan", Lock::RectBorder, Act::TwoFingerPan, false},
        LockCase{"RectBeside_TouchStart", Lock::RectBeside, Act::TouchStart, true},
        LockCase{"RectUnlocked_TouchStart", Lock::RectUnlocked, Act::TouchStart, true},
        LockCase{"MapLock_TouchStart", Lock::MapLock, Act::TouchStart, false},
        LockCase{"MapLock_SimpleTap", Lock::MapLock, Act::SimpleTap, false},
        LockCase{"MapLock_Pan", Lock::MapLock, Act::Pan, false},
        LockCase{"MapLock_Pinch", Lock::MapLock, Act::Pinch, false},
        LockCase{"MapLock_TwoFingerPan", Lock::MapLock, Act::TwoFingerPan, false},
        LockCase{"UiButton_TouchStart", Lock::UiButton, Act::TouchStart, false},
        LockCase{"UiButton_SimpleTap", Lock::UiButton, Act::SimpleTap, false},
        LockCase{"UiButton_Pan", Lock::UiButton, Act::Pan, false},
        LockCase{"UiButton_Pinch", Lock::UiButton, Act::Pinch, false},
        // A running guide keeps the map still; objects still take touches and taps.
        LockCase{"Guide_TouchStart", Lock::GuideRunning, Act::TouchStart, true},
        LockCase{"Guide_SimpleTap", Lock::GuideRunning, Act::SimpleTap, true},
        LockCase{"Guide_Pan", Lock::GuideRunning, Act::Pan, false},
        LockCase{"Guide_Pinch", Lock::GuideRunning, Act::Pinch, false},
        LockCase{"Guide_TwoFingerPan", Lock::GuideRunning, Act::TwoFingerPan, false},
        // The farm under the loading screen is on its way out: nothing reaches it.
        LockCase{"LoadingWindow_TouchStart", Lock::LoadingWindow, Act::TouchStart, false},
        LockCase{"LoadingWindow_SimpleTap", Lock::LoadingWindow, Act::SimpleTap, false},
        LockCase{"LoadingWindow_Pan", Lock::LoadingWindow, Act::Pan, false},
        LockCase{"LoadingWindow_Pinch", Lock::LoadingWindow, Act::Pinch, false},
        LockCase{"LoadingWindow_TwoFingerPan", Lock::LoadingWindow, Act::TwoFingerPan, false},
        LockCase{"LoadingWindowClosed_SimpleTap", Lock::LoadingWindowClosed, Act::SimpleTap, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the touch states --------------------------------------------------------------------------

TEST_F(MainSceneTouchTest, TheRegisteredHandlersTintTheTouchedObjectUntilTheRelease) {
    MainScene::SetSceneEnterEnd();
    // Goes through TouchManager instead of calling the handler, so the test also fails if the
    // scene has not registered its handlers.
    TouchManager::Deliver(GestureEvent::TouchStart, At(onField));
    ASSERT_EQ(MainScene::GetTouchModel(), field);
    EXPECT_TRUE(Tinted(field));
    TouchManager::Deliver(GestureEvent::TouchUp, At(onField));
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
    EXPECT_FALSE(Tinted(field));
    // This log line is the trace of a release that reached an object. Other tests look for its
    // absence to show that a release opened nothing.
    EXPECT_TRUE(PlatformLog::Contains("released over 2101001"));
    // Touch start on empty ground touches nothing.
    TouchManager::Deliver(GestureEvent::TouchStart, At(offFarm));
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
}

TEST_F(MainSceneTouchTest, ATintLeftByALockedReleaseAndTheSweepsLastCellGoAtTheNextTouchStart) {
    MainScene::SetSceneEnterEnd();
    MainScene::On_TouchStart(At(onField));
    // Without a tint here the final check for its removal would pass for no reason.
    ASSERT_TRUE(Tinted(field));
    // This pop-up is left open on purpose up to the end of the test; TearDown counts it back down.
    MainScene::IncreasePopWindowIndex();  // a pop-up opens before the release
    MainScene::On_TouchUp(At(onField));
    EXPECT_EQ(MainScene::GetTouchModel(), field) << "the locked release changes nothing";
    // Stands in for a sweep that ended without clearing its cell. The value is arbitrary; what
    // matters is that it is set.
    MainScene::SetCurDragModelCell(CellCoord{3, 4});
    // The next touch start clears both, also while the pop-up still locks the farm.
    MainScene::On_TouchStart(At(offFarm));
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
    EXPECT_FALSE(Tinted(field));
    EXPECT_EQ(MainScene::GetCurDragModelCell(), std::nullopt);
}

TEST_F(MainSceneTouchTest, AfterAPinchTheFirstDragEventReArmsThePanAndTheNextOnePans) {
    // The enter gate stays closed in this test, since panning and pinching do not wait for it.
    MainScene::On_DragStart(At(onField));
    ASSERT_TRUE(MainScene::IsDragging());
    // The pinch takes the single-finger pan out of action although the drag has not ended.
    MainScene::On_PinchOut(At(onField, 6));
    EXPECT_FALSE(MainScene::IsSingleFingerPanArmed());
    // Taken after the pinch, because the pinch itself moves the camera in depth.
    const Vec3 afterPinch = MainScene::GetCameraPosition();
    // This first move of 40 px is spent on re-arming: the camera stays put and the finger's place
    // becomes the new start. The next 40 px then pan.
    MainScene::On_Drag(At({onField.x + 40, onField.y}));
    EXPECT_EQ(MainScene::GetCameraPosition(), afterPinch);
    EXPECT_TRUE(MainScene::IsSingleFingerPanArmed());
    MainScene::On_Drag(At({onField.x + 80, onField.y}));
    EXPECT_NE(MainScene::GetCameraPosition(), afterPinch);
    MainScene::On_DragEnd(At({onField.x + 80, onField.y}));
    EXPECT_FALSE(MainScene::IsDragging());
}

TEST_F(MainSceneTouchTest, ALongPressLiftsAMovableObjectAndTouchingEmptyGroundPutsItDown) {
    MainScene::SetSceneEnterEnd();
    // The lift depends on the configuration marking this object as movable, so the test states
    // that before relying on it.
    ASSERT_EQ(field->info->is_move, 1);
    MainScene::On_TouchStart(At(onField));
    // The long press works on the object found by the touch start, so the two calls must come in
    // this order.
    MainScene::On_LongTapStart(At(onField));
    ASSERT_EQ(MainScene::GetDragModel(), field);
    // A model is either touched or lifted: the lift ends the touched state, so the release will
    // not open the object's panel.
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
    // The drag cell starts at the object's own cell, taken from its rectangle and cut to whole
    // numbers.
    EXPECT_EQ(MainScene::GetCurDragModelCell(),
              (CellCoord{static_cast<int>(field->rect.x), static_cast<int>(field->rect.y)}));
    // Touching the lifted object keeps it, and touches nothing.
    MainScene::On_TouchStart(At(onField));
    EXPECT_EQ(MainScene::GetDragModel(), field);
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
    // A touch away from the lifted object ends the lift; no separate command is needed.
    MainScene::On_TouchStart(At(offFarm));
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
}

TEST_F(MainSceneTouchTest, OnAVisitedFarmOrUnderTheGuideALongPressLiftsNothing) {
    MainScene::SetSceneEnterEnd();
    // The touch is made at home and the visit begins afterwards, so the long press meets an object
    // that is already held and must refuse it because of the visit alone.
    MainScene::On_TouchStart(At(onField));
    UserBase friendBase;
    friendBase.uid = 20001;
    Visit(friendBase);
    MainScene::On_LongTapStart(At(onField));
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
    EXPECT_EQ(MainScene::GetTouchModel(), field) << "the release still opens it";
    // Home again before the guide starts, so that in the second half the guide is the only reason
    // left to refuse the lift.
    GoHome();
    SetGuide(TutorialIndex::TutorialReward, 0);
    MainScene::On_LongTapStart(At(onField));
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
    EXPECT_EQ(MainScene::GetTouchModel(), field);
}

// Fingers as a player's, through the gesture service: the first lands on the field, a second
// turns the touch into a pinch or a two-finger pan. The field is forgotten and untinted at once,
// and lifting the last finger over it opens nothing.
TEST_F(MainSceneTouchTest, ASecondFingerForgetsTheTouchedObjectAndTheReleaseOpensNothing) {
    MainScene::SetSceneEnterEnd();
    // The offsets count from the first finger's starting point. In the pinch the fingers go from 0
    // and 100 to -30 and 130, so their distance grows from 100 to 160 px around the same centre.
    // In the pan both shift by 40 px and stay 100 px apart.
    const struct {
        const char* name;
        Vec2 first, second;  // where the fingers move, from the field and from 100 px right of it
    } cases[] = {
        {"a pinch", {-30, 0}, {130, 0}},
        {"a two-finger pan", {0, 40}, {100, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the log lines of earlier rounds, because the check for a release line below reads
        // everything captured so far.
        PlatformLog::ClearCaptured();
        // Worked out anew in each round: the gesture of the round before has moved the camera, so
        // onField no longer lies over the field.
        const Vec2 at = MainScene::GetScreenPosByMapPos(field->AnchoredPos());
        GestureService::TouchBegin(0, at);
        // The gesture service turns finger changes into events as frames pass, so each step of the
        // fingers is followed by a frame.
        HostLoop::StepFrames(1);
        ASSERT_EQ(MainScene::GetTouchModel(), field);
        ASSERT_TRUE(Tinted(field));
        GestureService::TouchBegin(1, at + Vec2{100, 0});
        HostLoop::StepFrames(1);
        GestureService::TouchMove(0, at + c.first);
        GestureService::TouchMove(1, at + c.second);
        HostLoop::StepFrames(1);
        // Checked while both fingers are still down: the object is let go when the gesture
        // changes, not when it ends.
        EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
        EXPECT_FALSE(Tinted(field));
        // The last finger lifts over the field, wherever the gesture has moved the camera.
        const Vec2 over = MainScene::GetScreenPosByMapPos(field->AnchoredPos());
        // The second finger leaves first, so the one that began on the field is the last to lift,
        // as in a touch that would open the field.
        GestureService::TouchEnd(1, at + c.second);
        HostLoop::StepFrames(1);
        GestureService::TouchMove(0, over);
        GestureService::TouchEnd(0, over);
        // Several frames instead of one leave room for a tap or release that is reported late.
        HostLoop::StepFrames(10);
        // A finger still held would join the next round's two and spoil its gesture.
        EXPECT_EQ(GestureService::HeldFingers(), 0);
        EXPECT_FALSE(PlatformLog::Contains("released over"));
        EXPECT_EQ(SectorPanelCtrl::GetCurPanel(), nullptr);
        EXPECT_FALSE(Tinted(field));
    }
}

// A farm build while the finger rests on an object takes the tint off before the object goes
// back to its pool.
TEST_F(MainSceneTouchTest, AFarmBuildUnderARestingFingerTakesTheTintOffTheRecycledObject) {
    MainScene::SetSceneEnterEnd();
    TouchManager::Deliver(GestureEvent::TouchStart, At(onField));
    ASSERT_TRUE(Tinted(field));
    // Copies the list of parts, since the model may be gone after the build. The parts themselves
    // belong to the pooled object and can still be read then.
    const std::vector<ColorPart> parts = *field->GetColorChangeParts();  // on the pooled object
    ASSERT_FALSE(parts.empty());
    FarmData farm;
    farm.buildings.push_back(Placed(1, 2101001, 12, 8));
    // Builds the farm directly, without BuildAndLookAt, because only the old object matters from
    // here on; field still points to the former model and is not read again.
    MainScene::CreateUserScene(farm);
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
    for (const ColorPart& p : parts) {
        const Color color = p.skeleton ? p.skeleton->color : p.image->color;
        // Exact white is asked for, unlike in Tinted, which accepts any red from 0.9 up. A
        // leftover shade would show on the next object taken from the pool.
        EXPECT_EQ(std::tie(color.r, color.g, color.b), std::make_tuple(1.0f, 1.0f, 1.0f));
    }
}

// A touched or lifted object that leaves the farm (dug out, cleared or recycled while the finger
// rests) is held no longer: the release opens nothing, and the drag that follows pans.
TEST_F(MainSceneTouchTest, AHeldObjectThatLeavesTheFarmIsHeldNoLonger) {
    MainScene::SetSceneEnterEnd();
    // Takes an object off the farm: the model leaves the lists first, then its scene object goes
    // back to the pool. The object pointer is read beforehand, so the model is not used after its
    // removal.
    auto remove = [](BaseModel* m) {
        SceneObject* object = m->m_tObj;
        ModelCtrl::RemoveModel(m);
        PoolCtrl::DespawnObject(object);
    };
    MainScene::On_TouchStart(At(onField));
    ASSERT_EQ(MainScene::GetTouchModel(), field);
    remove(field);
    // The scene must forget the model at its removal, not at the next gesture, or the release
    // below would work on a model that has left the farm.
    EXPECT_EQ(MainScene::GetTouchModel(), nullptr);
    MainScene::On_TouchUp(At(onField));
    EXPECT_FALSE(PlatformLog::Contains("released over"));

    FarmData farm;
    farm.buildings.push_back(Placed(1, 2101001, 12, 8));
    // The first field is gone, so the lifted case needs a new farm with a fresh pointer and fresh
    // screen points.
    BuildAndLookAt(farm, 2101001);
    MainScene::On_TouchStart(At(onField));
    MainScene::On_LongTapStart(At(onField));
    ASSERT_EQ(MainScene::GetDragModel(), field);
    remove(field);
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
    // Noted after the removal, so the difference at the end comes from the drag alone.
    const Vec3 before = MainScene::GetCameraPosition();
    MainScene::On_DragStart(At(onField));
    MainScene::On_Drag(At({onField.x + 40, onField.y}));
    MainScene::On_DragEnd(At({onField.x + 40, onField.y}));
    EXPECT_NE(MainScene::GetCameraPosition(), before) << "nothing lifted: the drag pans";
}

// A buyer standing at the selling area's edge reaches with its click area over the cell behind
// it: a long press there tints the buyer at the touch, then lifts the fence on that cell (the
// lift looks past buyers). The buyer is the touched object no longer, and its tint goes with it.
TEST_F(MainSceneTouchTest, ALongPressOnABuyerThatLiftsTheObjectBehindItLeavesTheBuyerUntinted) {
    MainScene::SetSceneEnterEnd();
    FarmData farm;
    farm.buildings.push_back(Placed(7, 2104007, -34, -3));  // a fence under the head of a buyer at point 4
    // The fence stands in the decoration list, so that list is searched; from here on field means
    // the fence and not a crop field.
    BuildAndLookAt(farm, 2104007, ModelCtrl::List::Decorate);
    BaseModel* buyer = ModelCtrl::GetNpcModelById(1);
    ASSERT_TRUE(buyer);
    ASSERT_TRUE(ModelCtrl::AddNpcToHabitat(buyer, 4));
    // The buyer's position is relative to the selling area it stands in, so the two are added to
    // get a place on the map.
    const Vec2 area = ModelCtrl::GetNpcHabitat()->AnchoredPos(), own = buyer->AnchoredPos();
    ASSERT_FALSE(buyer->clickArea.empty());
    const AreaRect& click = buyer->clickArea.front();
    // Aims at the middle of the click area's width and at 90 % of its height. With x from -20 to
    // 20 and y from 0 to 100 the offset from the buyer would be (0, 90).
    const Vec2 head{area.x + own.x + (click.startX + click.endX) / 2,
                    area.y + own.y + click.startY + (click.endY - click.startY) * 0.9f};
    // The whole case rests on this point lying in the fence's cell while still inside the buyer's
    // click area. A change to either layout stops the test here instead of giving a misleading
    // result.
    ASSERT_EQ(MapCtrl::GetClosestCellCoord(head), (CellCoord{-34, -3}));
    const Vec2 p = MainScene::GetScreenPosByMapPos(head);

    // The finger goes through the gesture service because the long press has to come from elapsed
    // time, with one touch leading to both the tint and the lift.
    GestureService::TouchBegin(0, p);
    HostLoop::StepFrames(1);
    // The buyer wins the touch although the fence is under the same point, so touch and lift find
    // different objects here.
    ASSERT_EQ(MainScene::GetTouchModel(), buyer);
    ASSERT_TRUE(Tinted(buyer));
    Advance(1.0);  // past the long-press time
    ASSERT_EQ(MainScene::GetDragModel(), field) << "the long press lifts the fence behind the buyer";
    EXPECT_FALSE(Tinted(buyer)) << "the buyer is no longer the touched object";
    GestureService::TouchEnd(0, p);
    HostLoop::StepFrames(2);
    // Puts the fence down, then looks at the buyer once more, in case ending the drag brings a
    // tint back.
    MainScene::CloseDraggingStatus();
    EXPECT_FALSE(Tinted(buyer));
}

TEST_F(MainSceneTouchTest, ReTriggerClickReplaysTheLastTap) {
    MainScene::SetSceneEnterEnd();
    MainScene::On_SimpleTap(At(onField));
    ASSERT_EQ(MainScene::GetSelectedModel(), field);
    // A tap on empty ground clears the selection and also becomes the last tap, so the field is
    // tapped again before the replay.
    MainScene::On_SimpleTap(At(offFarm));
    EXPECT_EQ(MainScene::GetSelectedModel(), nullptr);
    MainScene::On_SimpleTap(At(onField));
    MainScene::ReTriggerClick();
    EXPECT_EQ(MainScene::GetSelectedModel(), field);
    // The show request may be empty, so it is checked before it is read.
    ASSERT_TRUE(SectorPanelCtrl::LastShowRequest());
    EXPECT_EQ(SectorPanelCtrl::LastShowRequest()->model, field);
}

// ---- taps on fields and pens ------------------------------------------------------------------

struct TapCase {
    const char* name;
    std::int64_t id;         // the tapped object
    std::int64_t cropAge;    // seconds since the crop was planted; -1: no crop
    bool visited;
    SectorOperType kind;     // None: no panel
    std::size_t entries;     // on page 1 (an empty field: the seeds of page 1)
};

class MainSceneTap : public MainSceneTouchTest, public ::testing::WithParamInterface<TapCase> {};

// Builds the row's farm, taps its object and compares the panel request. Selection and panel are
// checked apart, since an own object without a panel is still selected.
TEST_P(MainSceneTap, OpensThePanelOfTheObject) {
    const TapCase& c = GetParam();
    MainScene::SetSceneEnterEnd();
    FarmData farm;
    farm.buildings.push_back(Placed(7, c.id, 12, 8));
    // The planting time is now minus the age: 0 gives a crop that has just started, and 1000000 s,
    // about eleven and a half days, one that is ripe. A negative age leaves the field empty.
    if (c.cropAge >= 0)
        farm.buildings.back()->parasites.push_back(
            std::make_unique<Parasite>(Parasite{8, 3105001, TimerCtrl::GetCurTime() - c.cropAge, {}}));
    BuildAndLookAt(farm, c.id);
    // The visit starts after the build, so the same farm stays on screen and only its owner
    // changes.
    if (c.visited) {
        UserBase owner;
        owner.uid = 20001;
        Visit(owner);
    }
    MainScene::On_SimpleTap(At(onField));
    // On a visited farm the tap selects nothing, while a growing crop or an empty pen at home is
    // selected even though no panel opens.
    EXPECT_EQ(MainScene::GetSelectedModel(), c.visited ? nullptr : field);
    const auto& shown = SectorPanelCtrl::LastShowRequest();
    if (c.kind == SectorOperType::None) {
        EXPECT_FALSE(shown);
        // Without a panel there is no request to look into, so the row ends here.
        return;
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->operateType, c.kind);
    EXPECT_EQ(shown->model, field);
    ASSERT_FALSE(shown->pages.empty());
    // The expected seeds come from the same configuration and player level that the panel depends
    // on, so new seeds in the data do not break the test.
    const auto seeds = BuildingInfo::FindAllPageCropTree(UserInfo::GetLevel());
    ASSERT_FALSE(seeds.empty());
    // For an empty field the count is that of the first seed page, and the 0 in the table row is
    // not used.
    const std::size_t entries = c.cropAge < 0 ? seeds.begin()->second.size() : c.entries;
    ASSERT_EQ(shown->pages[0].size(), entries);
    // The panel type follows the entry count of the first page but stops at 5: three entries give
    // 3, eight give 5.
    EXPECT_EQ(shown->panelType, static_cast<int>(std::min<std::size_t>(entries, 5)));
    for (const auto& page : shown->pages)
        for (const SectorPageEntry& e : page) {
            // Each entry is named after its icon, so icon 3104002 must have the name "3104002".
            EXPECT_EQ(e.name, std::to_string(e.iconId));
            EXPECT_TRUE(e.info) << e.iconId;
        }
    if (c.cropAge < 0) {
        // The seeds of the player's level, by page and slot.
        EXPECT_EQ(shown->pages.size(), seeds.size());
        // The first entry must be the first seed of the first page, in both id and slot index; a
        // panel sorted in another way fails here.
        EXPECT_EQ(shown->pages[0][0].iconId, seeds.begin()->second.front()->id);
        EXPECT_EQ(shown->pages[0][0].index, seeds.begin()->second.front()->index);
    } else {
        // A ripe crop offers a single tool, and which one is read from the crop's own data.
        EXPECT_EQ(shown->pages[0][0].iconId, BuildingInfo::GetCropTreeInfoById(3105001)->harvest_tool);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneTap,
    ::testing::Values(
        TapCase{"EmptyField_Seeds", 2101001, -1, false, SectorOperType::Field, 0},
        TapCase{"RipeCrop_Sickle", 2101001, 1000000, false, SectorOperType::Field, 1},
        TapCase{"GrowingCrop_Countdown", 2101001, 0, false, SectorOperType::None, 0},
        TapCase{"EmptyPen_Shop", 2101003, -1, false, SectorOperType::None, 0},
        TapCase{"VisitedField_Nothing", 2101001, -1, true, SectorOperType::None, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneTouchTest, TheSquashEffectEndsAtItsScale) {
    SceneObject* obj = field->m_tObj;
    // The effect is measured from a scale of 1, so whatever scale the field was built with is
    // replaced first.
    obj->SetLocalScale({1, 1, 1});
    CoroutineRunner::Start(this, MainScene::ClickScaleEffect(obj));
    // The checks fall 0.06, 0.16 and 0.36 s after the start. The object is first 5 % wider and 20
    // % taller, then a little under its height at 0.975, and at last back at 1.
    Advance(0.06);
    EXPECT_NEAR(obj->LocalScale().x, 1.05f, 1e-3);
    EXPECT_NEAR(obj->LocalScale().y, 1.2f, 1e-3);
    Advance(0.1);
    EXPECT_NEAR(obj->LocalScale().y, 0.975f, 1e-3);
    Advance(0.2);
    EXPECT_NEAR(obj->LocalScale().x, 1.0f, 1e-3);
    EXPECT_NEAR(obj->LocalScale().y, 1.0f, 1e-3);
}

// ---- taps on fruit trees ----------------------------------------------------------------------

struct TreeCase {
    const char* name;
    bool withered;
    std::optional<std::int64_t> helpState;  // the farm's revival record for the tree
    bool visited;
    std::vector<std::int64_t> icons;        // empty: no panel
    std::uint16_t request = 0;              // the request the tap sends (0: none)
};

class MainSceneTreeTap : public MainSceneTouchTest, public ::testing::WithParamInterface<TreeCase> {};

// A withered tree's result depends on its revival record and on whose farm it stands in, so the
// test sets up both, then checks the requests sent before the panel.
TEST_P(MainSceneTreeTap, OpensTheTreesOffersOrNothing) {
    const TreeCase& c = GetParam();
    MainScene::SetSceneEnterEnd();
    FarmData farm;
    farm.buildings.push_back(Placed(9, 2103001, 12, 8));
    // Planted at the present time, so a tree that is not withered is still growing and has no
    // fruit to offer.
    farm.buildings.back()->base.buildtime = TimerCtrl::GetCurTime();
    BuildAndLookAt(farm, 2103001, ModelCtrl::List::FruitTree);
    // The cast is valid because the model was looked up in the fruit tree list.
    auto* tree = static_cast<FruitTreeModel*>(field);
    // Set on the model after the build, so withering does not depend on the tree's age or
    // harvests.
    tree->IsWithered = c.withered;
    if (c.visited) {
        UserBase owner;
        owner.uid = 20001;
        Visit(owner);
    }
    // Must follow the visit: the record goes into the current user's data, which during a visit is
    // the friend's.
    if (c.helpState) {
        auto record = std::make_unique<ReviveTree>();
        // The same number that Placed gave the tree above; with another one the record would not
        // be found for it.
        record->objid = 9;
        record->state = *c.helpState;
        UserInfo::GetCurUserData()->farmdata.revivetrees.push_back(std::move(record));
    }
    // Holds in both directions: a row with a state must find its record, and a row without one
    // must not find a record left from elsewhere.
    ASSERT_EQ(UserInfo::GetReviveTreeByObjId(9) != nullptr, c.helpState.has_value());
    MainScene::On_SimpleTap(At(onField));
    // Both revive requests are counted in every row, so sending the wrong one fails as surely as
    // sending none. A request of 0 matches neither id, and then both counts must be 0.
    for (std::uint16_t id : {static_cast<std::uint16_t>(farm_pb::cmdFruitTreeHelpReviveReq),
                             static_cast<std::uint16_t>(farm_pb::cmdFruitTreeActiveReviveReq)})
        EXPECT_EQ(Sent(id).size(), id == c.request ? 1u : 0u) << id;
    const auto& shown = SectorPanelCtrl::LastShowRequest();
    if (c.icons.empty()) {
        EXPECT_FALSE(shown);
        return;
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->operateType, SectorOperType::FruitTree);
    // With one or two icons the panel type is simply their number.
    EXPECT_EQ(shown->panelType, static_cast<int>(c.icons.size()));
    ASSERT_EQ(shown->pages.size(), 1u);
    std::vector<std::int64_t> icons;
    for (const SectorPageEntry& e : shown->pages[0]) icons.push_back(e.iconId);
    // Compares whole lists, so the order of the offers counts too: help comes before digging out.
    EXPECT_EQ(icons, c.icons);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneTreeTap,
    ::testing::Values(
        TreeCase{"Growing_Countdown", false, std::nullopt, false, {}},
        TreeCase{"Withered_HelpAndDig", true, std::nullopt, false, {3104006, 3107004}},
        TreeCase{"WitheredRevived_DigOnly", true, 2, false, {3107004}},
        TreeCase{"WitheredHelped_OwnerRevives", true, 1, false, {}, farm_pb::cmdFruitTreeActiveReviveReq},
        TreeCase{"FriendsWitheredAskingHelp_Request", true, 0, true, {}, farm_pb::cmdFruitTreeHelpReviveReq},
        // A stale call for help on a friend's living tree opens nothing.
        TreeCase{"FriendsLivingTreeStaleCall_Nothing", false, 0, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the touch-up rows ---------------------------------------------------------------------------

// Stands for a window not built here: its page data is kept (m_data).
class RecordingPage : public UIPage {
public:
    RecordingPage() : UIPage("UIView/popup", "popup_common", "DialogPanel", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}
};

// One full tap on a building or a rock. At most one of window, kind and toastKey is set in a row,
// and a row with none of them opens nothing.
struct TouchUpCase {
    const char* name;
    std::int64_t id;          // the released-over object
    int level;                // the player's level (systems open by level)
    bool guideEnded;
    bool visited;
    const char* window;       // opened by name, or null
    SectorOperType kind;      // the panel opened, None: none
    const char* toastKey;     // the scene toast's text key, or null
};

class MainSceneTouchUp : public MainSceneTouchTest, public ::testing::WithParamInterface<TouchUpCase> {
protected:
    // GoogleTest runs the constructor before SetUp, so the level is already in place when the base
    // fixture prepares the player.
    MainSceneTouchUp() { ownLevel = GetParam().level; }
};

// Plays a whole tap and checks that the row's window, panel or toast appears and that no other of
// the three windows does.
TEST_P(MainSceneTouchUp, OpensTheWindowOrPanelOfTheObject) {
    const TouchUpCase& c = GetParam();
    // Windows are opened by name, so these names get plain pages that FindPage can report.
    for (const char* name : {"PlayerInfoWindow", "ShipRankWindow", "CommunityWindow"})
        UIPage::RegisterClass(name, [] { return std::make_unique<RecordingPage>(); });
    MainScene::SetSceneEnterEnd();
    if (!c.guideEnded) SetGuide(TutorialIndex::TutorialReward, 0);
    FarmData farm;
    // The rock stands on the farm in every row but is aimed at in the obstacle rows alone; the
    // buildings come with the scene and are not part of the farm data.
    farm.buildings.push_back(Placed(31, 2302002, 10, 2));  // a rock
    const bool obstacle = c.id == 2302002;
    BuildAndLookAt(farm, c.id, obstacle ? ModelCtrl::List::Obstacle : ModelCtrl::List::SceneBuilding);
    if (c.visited) {
        UserBase owner;
        owner.uid = 20001;
        Visit(owner);
    }
    SceneObject* toast = MainScene::Instance()->rootObject->Find("WorldContent/SceneToast");
    ASSERT_TRUE(toast);
    // Emptied first, so a text found after the tap was put there by the tap.
    toast->GetComponent<Text>()->text.clear();
    // The same order as for a real finger. The tap event selects the object, and the release then
    // opens its window or panel, so leaving one out would test something else.
    TouchManager::Deliver(GestureEvent::TouchStart, At(onField));
    TouchManager::Deliver(GestureEvent::SimpleTap, At(onField));
    TouchManager::Deliver(GestureEvent::TouchUp, At(onField));
    for (const char* name : {"PlayerInfoWindow", "ShipRankWindow", "CommunityWindow"})
        EXPECT_EQ(UIPage::FindPage(name) != nullptr, c.window && std::string_view(name) == c.window) << name;
    const auto& shown = SectorPanelCtrl::LastShowRequest();
    // No request at all counts as None, so rows with and without a panel share this line.
    EXPECT_EQ(shown ? shown->operateType : SectorOperType::None, c.kind);
    if (c.kind == SectorOperType::Mine) {
        ASSERT_EQ(shown->pages.size(), 1u);
        std::vector<std::string> names;
        for (const SectorPageEntry& e : shown->pages[0]) names.push_back(e.name);
        // These are the tools offered to a player who owns no minerals yet, in the order the panel
        // shows them; three entries give panel type 3.
        EXPECT_EQ(names, (std::vector<std::string>{"3104004", "3104009", "3104010"}));
        EXPECT_EQ(shown->panelType, 3);
    }
    if (c.kind == SectorOperType::Obstacle) {
        ASSERT_EQ(shown->pages.size(), 1u);
        ASSERT_EQ(shown->pages[0].size(), 1u);
        EXPECT_EQ(shown->pages[0][0].iconId, 3104002);
        EXPECT_EQ(MainScene::GetSelectedModel(), field);
    }
    const std::string& text = toast->GetComponent<Text>()->text;
    // A row with a toast key must show exactly that text, and a row that opens something must show
    // none. A row with neither leaves the text unchecked.
    if (c.toastKey) {
        EXPECT_EQ(text, StringConfig::GetStringByKey(c.toastKey));
    } else if (c.kind != SectorOperType::None || c.window) {
        EXPECT_EQ(text, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneTouchUp,
    ::testing::Values(
        TouchUpCase{"Home", 2301001, 5, true, false, "PlayerInfoWindow", SectorOperType::None, nullptr},
        TouchUpCase{"HomeDuringTheGuide", 2301001, 5, false, false, nullptr, SectorOperType::None, "guide_desc_26"},
        TouchUpCase{"HomeOnAVisitedFarm", 2301001, 5, true, true, nullptr, SectorOperType::None, nullptr},
        TouchUpCase{"MineWithoutMinerals", 2301005, 16, true, false, nullptr, SectorOperType::Mine, nullptr},
        TouchUpCase{"MineLocked", 2301005, 5, true, false, nullptr, SectorOperType::None, nullptr},
        TouchUpCase{"RankingBoard", 2301012, 16, true, false, "ShipRankWindow", SectorOperType::None, nullptr},
        TouchUpCase{"RankingBoardOnAVisitedFarm", 2301012, 16, true, true, "ShipRankWindow", SectorOperType::None, nullptr},
        TouchUpCase{"CommunityHall", 2301013, 16, true, false, "CommunityWindow", SectorOperType::None, nullptr},
        TouchUpCase{"Obstacle", 2302002, 5, true, false, nullptr, SectorOperType::Obstacle, nullptr},
        TouchUpCase{"ObstacleDuringTheGuide", 2302002, 5, false, false, nullptr, SectorOperType::None, "guide_desc_26"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every fixed building of the scene is found under the finger, whichever layer of the scene it
// stands in, and a tap on it opens its window (the ship's by the ship's state; the donation
// buildings open nothing).
struct FixedBuildingCase {
    const char* name;
    std::int64_t id;
    std::int64_t boatState;  // 0: no ship data
    const char* window;      // null: none
};

class MainSceneFixedBuildingTap : public MainSceneTouchTest, public ::testing::WithParamInterface<FixedBuildingCase> {
protected:
    // Level 16 is set before SetUp runs, high enough for every building in the table to open its
    // window.
    MainSceneFixedBuildingTap() { ownLevel = 16; }
};

// Aims at each building through the shared camera helper, so a building missing from the list or
// not found under the finger fails before its window is looked at.
TEST_P(MainSceneFixedBuildingTap, IsFoundAndOpensItsWindow) {
    const FixedBuildingCase& c = GetParam();
    // DonateWindow belongs to no row. It is listed so that a donation building opening it would be
    // noticed.
    static constexpr const char* kWindows[] = {"StorageWindow", "OrderBoard", "MailBoxWindow", "TelephoneBoothWindow",
                                               "RoadsideStallWindow", "ShipWaitWindow", "ShipLoadWindow", "DonateWindow"};
    for (const char* name : kWindows) UIPage::RegisterClass(name, [] { return std::make_unique<RecordingPage>(); });
    MainScene::SetSceneEnterEnd();
    // An empty farm is enough, since these buildings stand in the scene whatever the player has
    // built, and nothing else can lie under the finger.
    BuildAndLookAt(FarmData{}, c.id, ModelCtrl::List::SceneBuilding);
    // State 0 leaves the ship's data unset, which the rows away from the water do not need. It is
    // filled in after the build, because the tap reads it only then.
    if (c.boatState) {
        BoatOrderData boat;
        boat.boatstate = c.boatState;
        UserInfo::GetCurUserData()->boatorderdata = std::move(boat);
    }
    TouchManager::Deliver(GestureEvent::TouchStart, At(onField));
    TouchManager::Deliver(GestureEvent::SimpleTap, At(onField));
    // Checked between tap and release: the building is selected even where no window follows, as
    // with the donation box, so a missing window cannot hide a missed tap.
    EXPECT_EQ(MainScene::GetSelectedModel(), field);
    TouchManager::Deliver(GestureEvent::TouchUp, At(onField));
    // Looks at all the windows, so the expected one has to open and each of the others has to stay
    // closed.
    for (const char* name : kWindows)
        EXPECT_EQ(UIPage::FindPage(name) != nullptr, c.window && std::string_view(name) == c.window) << name;
}

// The order cart shares its window with the order board, and the two water rows differ in state as
// well as building: 10 for a waiting ship, 11 for one being loaded.
INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneFixedBuildingTap,
    ::testing::Values(FixedBuildingCase{"Storehouse", 2301002, 0, "StorageWindow"},
                      FixedBuildingCase{"OrderBoard", 2301003, 0, "OrderBoard"},
                      FixedBuildingCase{"OrderCart", 2301004, 0, "OrderBoard"},
                      FixedBuildingCase{"WharfShipWaiting", 2301006, 10, "ShipWaitWindow"},
                      FixedBuildingCase{"ShipLoading", 2301007, 11, "ShipLoadWindow"},
                      FixedBuildingCase{"RoadsideStall", 2301008, 0, "RoadsideStallWindow"},
                      FixedBuildingCase{"Mailbox", 2301009, 0, "MailBoxWindow"},
                      FixedBuildingCase{"PhoneBooth", 2301010, 0, "TelephoneBoothWindow"},
                      FixedBuildingCase{"DonationBox", 2301014, 0, nullptr},
                      FixedBuildingCase{"DonationStation", 2301015, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
