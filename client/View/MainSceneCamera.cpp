// The farm scene's camera: the perspective camera over the world map, its pose and view, the
// pan, the pinch, the fits of the action panel into view, the edge scroll of a drag, the
// re-reads during a camera tween, and the conversions between screen, page and map points.
#include <algorithm>
#include <cmath>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "User/UserInfo.h"
#include "View/MainSceneState.h"
#include "platform/AppEnvironment.h"
#include "platform/HostLoop.h"
#include "platform/SceneTweens.h"
#include "platform/TweenService.h"

using namespace MainSceneState;

namespace {

// Moves the scene camera and keeps m_cam in step with it. Pans change x and y and pinches change
// z; after a change of depth, Recompute derives the visible area, the zoom factor and the pan
// bounds that clamping, culling and panel fitting depend on. Tweens move the camera object
// directly, so CheckModelInScreen copies its position back into m_cam while they run. InitCamera
// has to come first: until then there is no camera, and calls return early or give zero or empty
// results.
MainScene::CameraState m_cam;
bool m_cameraReady = false;  // the set-up has placed the camera
// Tween of the latest panel fit, kept so that KillCameraFixMove can stop it.
TweenService::TweenId m_fixMove = 0;

// The view, curZoom and the pan bounds from the camera where it stands.
void Recompute() {
    const Camera* lens = SceneCameraLens();
    if (!lens) return;
    m_cam.m_curFov = CommonUtils::CalcCameraFov(MainScene::GetCameraPosition(), lens->Aspect());
    m_cam.curZoom = m_cam.m_curFov.width / kDesignWidth;
    // The bounds stop the view's edge at the map's edge, with the map centred on zero: a map 4000
    // wide seen through a view of 1000 lets the camera go from -1500 to 1500.
    m_cam.m_curMaxX = (MainScene::mapWidth - m_cam.m_curFov.width) / 2;
    m_cam.m_curMinX = -m_cam.m_curMaxX;
    m_cam.m_curMaxY = (MainScene::mapHeight - m_cam.m_curFov.height) / 2;
    m_cam.m_curMinY = -m_cam.m_curMaxY;
}

}  // namespace

namespace MainSceneState {

SceneObject* SceneCamera() {
    if (!m_cameraReady || !UIRoot::IsBuilt()) return nullptr;
    return UIRoot::Instance().rectSceneCam;
}

const Camera* SceneCameraLens() {
    SceneObject* cam = SceneCamera();
    return cam ? cam->GetComponent<Camera>() : nullptr;
}

// Passes the view's centre and size to the model check, so m_curFov must be current before the
// call.
void CullFarm(bool force) {
    if (!SceneCamera()) return;
    const Vec3 at = MainScene::GetCameraPosition();
    ModelCtrl::ModelInScreenCheck({at.x, at.y}, {m_cam.m_curFov.width, m_cam.m_curFov.height}, force);
}

// Step 7: the camera at its start pose, its view from there.
void InitCamera() {
    if (!UIRoot::IsBuilt()) return;
    // Set before the camera is placed, because SceneCamera returns null until then and
    // SetCameraPosition would do nothing.
    m_cameraReady = true;
    m_cam = MainScene::CameraState{};
    MainScene::SetCameraPosition(MainScene::kCameraStart);
    const Camera* lens = SceneCameraLens();
    // Only the view is computed here; zoom and bounds keep their CameraState defaults until the
    // first Recompute.
    if (lens) m_cam.m_curFov = CommonUtils::CalcCameraFov(MainScene::kCameraStart, lens->Aspect());
}

// The camera target of the enter sequence, by the own guide stages.
Vec3 EnterTarget() {
    auto stage = [](TutorialIndex i) { return UserInfo::GetTutorialDataIndex(i); };
    const std::int64_t mill = stage(TutorialIndex::OpenMill), order = stage(TutorialIndex::OrderPanel);
    if (mill == 1 || mill == 2 || stage(TutorialIndex::ProduceFeed) == 1 || stage(TutorialIndex::ProduceFeedQuicken) == 1 ||
        stage(TutorialIndex::ModifyName) == 1 || stage(TutorialIndex::VisitOther) == 1)
        return {-400, 920, MainScene::m_cameraTutorialDist};
    if (order == 1 || order == 2) {
        // The pan position is set to the target in advance, so m_cam already holds the place the
        // camera is to reach.
        m_cam.distanceX = 80;
        m_cam.distanceY = 740;
        ModelCtrl::ShowLayer3Model();
        return {80, 740, MainScene::m_cameraTutorialDist};
    }
    const Vec3 at = MainScene::GetCameraPosition();
    return {at.x, at.y, MainScene::m_cameraTutorialDist};
}

}  // namespace MainSceneState

// ---- the camera ---------------------------------------------------------------------------------

const MainScene::CameraState& MainScene::GetCameraState() { return m_cam; }

Vec3 MainScene::GetCameraPosition() {
    SceneObject* cam = SceneCamera();
    return cam ? cam->AnchoredPosition3D() : Vec3{};
}

// Moves the object only. A caller that changes x or y must also update distanceX and distanceY, or
// the next pan clamps from a stale position.
void MainScene::SetCameraPosition(Vec3 position) {
    if (SceneObject* cam = SceneCamera()) cam->SetAnchoredPosition3D(position);
}

// The camera moves against the offset, so the map follows the finger. The limit is tested on
// distanceX but the cut is measured from the real position, so the two must agree: at 1450 with a
// bound of 1500, an offset of -100 becomes a move of 50. isZoomMove forces the cull.
void MainScene::MovePostion(Vec2 offset, bool isZoomMove) {
    SectorPanelCtrl::CloseSectorPanel();
    HideProductStatus();
    const Vec3 at = GetCameraPosition();
    Vec2 move{-offset.x, -offset.y};
    if (m_cam.distanceX + move.x >= m_cam.m_curMaxX)
        move.x = m_cam.m_curMaxX - at.x;
    else if (m_cam.distanceX + move.x <= m_cam.m_curMinX)
        move.x = m_cam.m_curMinX - at.x;
    m_cam.distanceX += move.x;
    if (m_cam.distanceY + move.y >= m_cam.m_curMaxY)
        move.y = m_cam.m_curMaxY - at.y;
    else if (m_cam.distanceY + move.y <= m_cam.m_curMinY)
        move.y = m_cam.m_curMinY - at.y;
    m_cam.distanceY += move.y;
    SetCameraPosition({at.x + move.x, at.y + move.y, at.z});
    CullFarm(isZoomMove);
}

void MainScene::MapZoom(float deltaPinch, Vec2 gestureScreenPos, int forward) {
    // A NaN fails every comparison, so it would slip past the distance limits and stay in the
    // camera depth.
    if (!std::isfinite(deltaPinch) || !std::isfinite(gestureScreenPos.x) || !std::isfinite(gestureScreenPos.y)) {
        logWarn("MainScene.MapZoom: a pinch that is not a number, ignored");
        return;
    }
    SectorPanelCtrl::CloseSectorPanel();
    const float step = static_cast<float>(HostLoop::FrameInterval()) * deltaPinch * 20;
    // Taken before Recompute replaces the view; the difference between the two zooms drives the
    // shift below.
    const float preZoom = m_cam.m_curFov.width / kDesignWidth;
    // A reference, so the changes below are written straight into m_cam.
    float& z = m_cam.m_cameraCurDist;
    float amount = step;
    if (forward == 1) {
        // The step is cut to land on the limit: with a limit of -400, z at -410 and a step of 30,
        // amount becomes 10. The other direction mirrors this.
        if (z >= m_cameraMaxDist || z + step >= m_cameraMaxDist) amount = m_cameraMaxDist - z;
        z += amount;
    } else {
        if (z <= m_cameraMinDist || z - step <= m_cameraMinDist) amount = z - m_cameraMinDist;
        z -= amount;
    }
    // The camera must be moved first, since Recompute reads its position.
    SetCameraPosition({m_cam.distanceX, m_cam.distanceY, z});
    Recompute();
    if (std::fabs(amount) > 0.01f) {
        const Vec2 point = ToDesignPixels(gestureScreenPos);
        const float dx = point.x - kDesignWidth / 2, dy = point.y - kDesignHeight / 2;
        // Keeps the map point under the fingers in place. 200 pixels right of centre, going from
        // zoom 1.5 to 1.2, the camera moves 200 * 0.3 = 60 to the right.
        const float shiftX = dx == 0 ? 0 : dx * (preZoom - m_cam.curZoom);
        const float shiftY = std::fabs(dy) < 0.1f ? 0 : dy * (preZoom - m_cam.curZoom);
        // MovePostion culls by itself, so a direct cull is needed only when nothing shifts. Its
        // arguments are negated because it negates them again.
        if (shiftX == 0 && shiftY == 0)
            CullFarm(true);
        else
            MovePostion({-shiftX, -shiftY}, true);
    } else {
        CullFarm(true);
    }
    // Keep the badges of helping friends readable.
    const float r = std::fabs(z) / 650;
    if (auto* revives = UserInfo::GetReviveTreeData())
        for (const auto& rec : *revives)
            if (rec->state == 1)
                if (BaseModel* tree = ModelCtrl::GetFruitTreeByObjId(rec->objid))
                    if (SceneObject* badge = tree->m_tObj->Find("Player")) badge->SetLocalScale({r, r, r});
}

// Finds how far the panel's box sticks out of the view and slides the camera by just that much.
// Margins are in design pixels, turned into map units by curZoom. Nothing moves before the
// tutorial has ended.
void MainScene::CameraMoveFixSector(Vec2 sectorPos, int slotNum, std::optional<float> statusBarPosX) {
    if (!UserInfo::IsTutorialEnd()) return;
    SceneObject* cam = SceneCamera();
    if (!cam) return;
    const float k = m_cam.curZoom;
    const float left = sectorPos.x - 250 * k;
    // One place more than the slots, at most five: 3 slots at zoom 1.5 reach 4 * 90 * 1.5 = 540 to
    // the right.
    const int n = std::min(slotNum + 1, 5);
    float right = sectorPos.x + static_cast<float>(n) * 90 * k;
    if (statusBarPosX) right = std::max(right, *statusBarPosX + 260 * k);
    const float top = sectorPos.y + 300 * k, bottom = sectorPos.y - 300 * k;
    const Vec3 at = GetCameraPosition();
    const float viewLeft = at.x - m_cam.m_curFov.width / 2, viewRight = at.x + m_cam.m_curFov.width / 2;
    const float viewTop = at.y + m_cam.m_curFov.height / 2, viewBottom = at.y - m_cam.m_curFov.height / 2;
    float offX = 0, offY = 0;
    // If both sides stick out, the left one is served; vertically it is the top.
    if (left < viewLeft)
        offX = left - viewLeft;
    else if (right > viewRight)
        offX = right - viewRight;
    if (top > viewTop)
        offY = top - viewTop;
    else if (bottom < viewBottom)
        offY = bottom - viewBottom;
    if (offX == 0 && offY == 0) return;
    m_fixMove = SceneTweens::AnchorPos3D(*cam, {at.x + offX, at.y + offY, at.z}, 1.0);
    // Runs as long as the tween, so m_cam, the bounds and the culling follow the camera on its
    // way.
    CoroutineRunner::Start(&m_taskOwner, CheckModelInScreen(1.0));
}

// The re-read task is left running, so m_cam still picks up the place where the camera ends.
void MainScene::KillCameraFixMove() {
    if (m_fixMove) TweenService::Kill(m_fixMove);
    m_fixMove = 0;
}

// Each call pans by up to 2 units per axis, growing towards the edge: 50 pixels from the right
// edge gives 1.5, from the left -1.5, and outside the 200-pixel bands 0.
void MainScene::CameraMoveByDrag(Vec2 screenPos) {
    constexpr float kBand = 200;
    const Vec2 p = ToDesignPixels(screenPos);
    auto step = [&](float v, float size) {
        if (v > size - kBand) return (kBand - (size - v)) / 100;
        if (v < kBand) return (v - kBand) / 100;
        return 0.0f;
    };
    const float sx = step(p.x, kDesignWidth), sy = step(p.y, kDesignHeight);
    if (sx != 0 || sy != 0) MovePostion({-sx, -sy}, false);
}

Coroutine MainScene::CheckModelInScreen(double durTime) {
    auto resync = [] {
        const Vec3 at = GetCameraPosition();
        m_cam.distanceX = at.x;
        m_cam.distanceY = at.y;
        Recompute();
        CullFarm(true);
    };
    constexpr double kEvery = 0.04;
    for (double t = 0; t < durTime; t += kEvery) {
        co_await WaitSeconds(kEvery);
        resync();
    }
    // One more frame lets the tween write its final position before the last read.
    co_await WaitFrame();
    resync();
}

SceneObject* MainScene::GetMap() { return m_world.Get(); }

// Falls back to the models' parent when there is no world map.
SceneObject* MainScene::GetWorldContent() { return m_world.Get() ? m_world.Get() : m_modelsParent.Get(); }

SceneObject* MainScene::GetModelsParent() { return m_modelsParent.Get(); }

void MainScene::SetModelsParent(SceneObject* worldContent) { m_modelsParent = ObjectRef(worldContent); }

// Empty without a camera or map, so callers can tell a failed conversion from the map's origin.
std::optional<Vec2> MainScene::GetMapPosByScreenPos(Vec2 screenPos) {
    const Camera* lens = SceneCameraLens();
    SceneObject* map = GetMap();
    if (!lens || !map) return std::nullopt;
    return lens->ScreenPointToLocalPointInRectangle(*map, screenPos);
}

// A failed conversion counts as map point (0, 0), so a cell is returned even then.
CellCoord MainScene::GetCellPosByScreenPos(Vec2 screenPos) {
    return MapCtrl::GetClosestCellCoord(GetMapPosByScreenPos(screenPos).value_or(Vec2{}));
}

Vec2 MainScene::GetWindowPosByScreenPos(Vec2 screenPos) {
    const Camera* lens = SceneCameraLens();
    SceneObject* page = m_page.Get();
    if (!lens || !page) return {};
    return lens->ScreenPointToLocalPointInRectangle(*page, screenPos).value_or(Vec2{});
}

// Goes from map-local to world to screen. The result is in real screen pixels, not design pixels.
Vec2 MainScene::GetScreenPosByMapPos(Vec2 mapPos) {
    const Camera* lens = SceneCameraLens();
    SceneObject* map = GetMap();
    if (!lens || !map) return {};
    const Vec3 screen = lens->WorldToScreenPoint(map->TransformPoint({mapPos.x, mapPos.y, 0}));
    return {screen.x, screen.y};
}

// Each axis is scaled on its own: on a screen twice the design width, x 600 becomes 300. An
// unknown screen size leaves the point unchanged.
Vec2 MainScene::ToDesignPixels(Vec2 screenPos) {
    const auto& env = AppEnvironment::Get();
    const float w = env.screenWidth > 0 ? static_cast<float>(env.screenWidth) : kDesignWidth;
    const float h = env.screenHeight > 0 ? static_cast<float>(env.screenHeight) : kDesignHeight;
    return {screenPos.x * kDesignWidth / w, screenPos.y * kDesignHeight / h};
}
