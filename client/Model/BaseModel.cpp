/*
 * Ties a scene object to a grid footprint. The constructor places the object, then works out the
 * tap and clearing rectangles as offsets from its position, so hit tests follow the object when it
 * moves. Rotation keeps three things together: the flag m_rotate, the footprint's swapped sizes
 * and the mirrored scale. Culling switches the object through m_isShow, and Dispose shuts
 * everything down once, after which StartTask refuses new work.
 */
#include "Model/BaseModel.h"

#include <set>
#include <string>
#include <utility>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Utils/JsonReader.h"
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

namespace {

std::set<std::int64_t> m_warnedDistCheck;  // config ids already warned about

// Tweens are killed by target, one object at a time, so the whole subtree has to be visited.
void KillTweens(SceneObject& obj) {
    TweenService::KillTarget(&obj);
    for (std::size_t i = 0; i < obj.ChildCount(); ++i) KillTweens(*obj.Child(i));
}

}  // namespace

BaseModel::BaseModel(SceneObject* object, std::int64_t configId, MapRect footprint, ModelType kind,
                     const BuildingRecord* config, std::int64_t serverId, std::int64_t opIndex, int rotate)
    : id(configId),
      objId(serverId),
      rect(footprint),
      mType(kind),
      m_tObj(object),
      info(config),
      index(opIndex),
      m_rotate(rotate == 1 ? 1 : 0) {
    // A 2 x 3 footprint created with rotate 1 becomes 3 x 2.
    if (m_rotate == 1) rect.SetSize(rect.height, rect.width);
    if (!m_tObj) return;
    rotateModel = Child("model");
    if (!rotateModel) rotateModel = Child("Normal");
    if (!rotateModel) rotateModel = m_tObj;
    if (auto pos = MapCtrl::GetPosByCellCoord(rect.x, rect.y)) m_tObj->SetAnchoredPosition(*pos);
    Mirror(m_rotate == 1);  // a pooled object may still carry the mirror of its last model
    ReadClickAreas();
    if (SceneObject* area = Child("ClearArea")) {
        Vec2 at = area->AnchoredPosition(), min = area->RectMin(), size = area->RectSize();
        AreaRect r;
        // Offsets run from the object's position: at.x 10, min.x -20 and width 40 give -10 to 30.
        r.startX = at.x + min.x;
        r.endX = r.startX + size.x;
        r.startY = at.y + min.y;
        r.endY = r.startY + size.y;
        clearArea = r;
    }
    if (SceneObject* sector = Child("SectorPos")) m_sectorPos = sector->LocalPosition();
}

BaseModel::~BaseModel() = default;

void BaseModel::ReadClickAreas() {
    SceneObject* area = Child("ClickArea");
    if (!area) return;
    // Tap rectangles follow the object's scale; the object's pivot moves them vertically.
    const float s = m_tObj->LocalScale().x;
    const float pivotY = m_tObj->Rect() ? m_tObj->Rect()->pivot.y : 0.5f;
    // Shifts offsets from the object's centre to its pivot: height 200, pivot.y 0 and scale 1 give
    // p = -100, which raises each rectangle by 100. A centred pivot gives 0.
    const float p = m_tObj->RectSize().y * (pivotY - 0.5f) * s;
    for (std::size_t i = 0; i < area->ChildCount(); ++i) {
        const SceneObject& c = *area->Child(i);
        Vec2 at = c.AnchoredPosition(), min = c.RectMin(), size = c.RectSize();
        AreaRect r;
        r.startX = (at.x + min.x) * s;
        r.endX = r.startX + size.x * s;
        r.startY = (at.y + min.y) * s - p;
        r.endY = r.startY + size.y * s;
        clickArea.push_back(r);
    }
}

SceneObject* BaseModel::Child(std::string_view name) const {
    if (!m_tObj) return nullptr;
    for (std::size_t i = 0; i < m_tObj->ChildCount(); ++i)
        if (m_tObj->Child(i)->Name() == name) return m_tObj->Child(i);
    return nullptr;
}

Vec2 BaseModel::AnchoredPos() const { return m_tObj ? m_tObj->AnchoredPosition() : Vec2{}; }

void BaseModel::MoveTo(int x, int y) { rect.MoveTo(x, y); }

void BaseModel::SaveSiblingIndex() {
    if (m_tObj) siblingIndex = m_tObj->SiblingIndex();
}

void BaseModel::RecoverSiblingIndex() {
    if (m_tObj && siblingIndex && *siblingIndex > 0) m_tObj->SetSiblingIndex(*siblingIndex);
}

void BaseModel::Mirror(bool on) {
    if (!rotateModel) return;
    if (on)
        rotateModel->SetLocalScale(Vec3{-1, 1, 1});
    else if (rotateModel != m_tObj || rotateModel->LocalScale().x < 0)
        rotateModel->SetLocalScale(Vec3::One());
}

void BaseModel::RotateModel() {
    m_rotate = m_rotate == 0 ? 1 : 0;
    Mirror(m_rotate == 1);
    rect.SetSize(rect.height, rect.width);
}

void BaseModel::SetModelRotate(int rotate) {
    const int r = rotate == 1 ? 1 : 0;
    // Compared before m_rotate is overwritten: the old flag tells whether the sizes are swapped
    // now, so asking for 1 twice swaps once.
    if (r != m_rotate) rect.SetSize(rect.height, rect.width);
    m_rotate = r;
    Mirror(r == 1);
}

bool BaseModel::IsInClearArea(CellCoord cell, Vec2 point) const {
    if (rect.Overlaps(MapRect::New(cell.x, cell.y, 1, 1))) return true;
    return clearArea && clearArea->Holds(AnchoredPos(), point);
}

void BaseModel::ReadDistCheck() {
    if (info && info->dist_check && info->dist_check->size() == 4) {
        std::array<float, 4> d{};
        bool ok = true;
        for (std::size_t i = 0; i < 4 && ok; ++i) {
            auto v = JsonReader::ParseNumber((*info->dist_check)[i]);
            ok = v.has_value();
            if (ok) d[i] = static_cast<float>(*v);
        }
        // Stored only once all four parse, so one bad entry leaves m_dist unset.
        if (ok) {
            m_dist = d;
            return;
        }
    }
    if (m_warnedDistCheck.insert(id).second)
        logWarn("BaseModel: " + std::to_string(id) + " has no four-number dist_check; it is never culled");
}

void BaseModel::InScreenCheck(Vec2 cameraPos, float halfWidth, float halfHeight) {
    if (!m_dist || !m_tObj) return;
    const Vec2 at = AnchoredPos();
    const float dx = at.x - cameraPos.x, dy = at.y - cameraPos.y;
    const auto& [d1, d2, d3, d4] = *m_dist;
    // With halfWidth 500 and d2 50, dx -560 is outside (-510 < -500) and dx -540 is still inside
    // on the left.
    const bool outside = dx + d2 < -halfWidth || dx - d1 > halfWidth || dy + d3 < -halfHeight || dy - d4 > halfHeight;
    // The object is switched only when the result differs from m_isShow, so a steady state makes
    // no SetActive calls.
    if (outside && m_isShow) {
        m_tObj->SetActive(false);
        m_isShow = false;
    } else if (!outside && !m_isShow) {
        m_tObj->SetActive(true);
        m_isShow = true;
    }
}

CoroutineRunner::CoroutineId BaseModel::StartTask(std::function<Coroutine()> task) {
    // StopOwner has already run for a disposed model, so a task started now would escape it; 0
    // stands for no task.
    if (m_disposed) return 0;
    return CoroutineRunner::Start(this, std::move(task));
}

void BaseModel::Dispose() {
    if (m_disposed) return;
    // Set first, so a task that OnDispose tries to start is refused and a nested Dispose returns
    // at once.
    m_disposed = true;
    CoroutineRunner::StopOwner(this);
    if (m_tObj) KillTweens(*m_tObj);
    OnDispose();
}
