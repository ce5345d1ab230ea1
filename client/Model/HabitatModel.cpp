/*
 * Houses dependants (animals, buyers or a crop) on numbered move points and lets the walkers among
 * them wander between neighbouring points. AddDependModel gives a dependant its point; from then
 * on its pos and the list movePointsUsed must change together, as TryStep and RemoveDependModel
 * do. A walk task runs while the habitat is shown and has dependants, with m_moveIndex as the mark
 * that one is active. Each pass ends in ReSortDependSibling, which reorders dependModels itself,
 * so positions in that list do not hold across a wait.
 */
#include "Model/HabitatModel.h"

#include <algorithm>
#include <string>

#include "Common/functions.h"
#include "Utils/CommonUtils.h"
#include "Utils/JsonReader.h"
#include "View/MainScene.h"
#include "platform/SceneGraph.h"
#include "platform/SplitText.h"

HabitatModel::HabitatModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                           std::int64_t objId, std::int64_t opIndex, int rotate)
    : BaseModel(object, configId, rect, ModelType::Habitat, config, objId, opIndex, 0) {
    dependRoot = Child("Root");
    rotateModel = Child("model");
    // Without a separate "model" child the whole object is mirrored.
    if (!rotateModel) rotateModel = m_tObj;
    ReadDistCheck();
    if (SceneObject* points = Child("MovePoints"))
        for (std::size_t i = 0; i < points->ChildCount(); ++i) movePoints.push_back(points->Child(i)->LocalPosition());
    // Points listed here count as taken from the start: "2|5" blocks points 2 and 5. Entries that
    // are not numbers are skipped.
    if (config && !config->show_v1.empty())
        for (std::string_view entry : SplitText::Split(config->show_v1, '|'))
            if (auto k = JsonReader::ParseInt(entry)) movePointsUsed.push_back(static_cast<int>(*k));
    if (rotate == 1) {
        m_rotate = 1;
        // The base was given rotation 0, so the footprint is swapped here. The parameter hides the
        // member of the same name, hence this->.
        this->rect.SetSize(this->rect.height, this->rect.width);
    }
    Mirror(m_rotate == 1);

    // The neighbour table over the config's W x H points: the up to eight around each point, in
    // ascending order (point k = (column - 1) * H + row).
    const int w = config ? static_cast<int>(std::max<std::int64_t>(config->width, 0)) : 0;
    const int h = config ? static_cast<int>(std::max<std::int64_t>(config->height, 0)) : 0;
    // At least 1, because PointColumn and PointRow divide by it.
    m_configHeight = std::max(h, 1);
    m_allMoveCheckPos.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // On a 3 x 3 habitat point 1 is column 1, row 1 and gets neighbours 2, 4 and 5; point 5 in the
    // middle gets the other eight.
    for (int k = 1; k <= w * h; ++k) {
        const int c = PointColumn(k), r = PointRow(k);
        auto& list = m_allMoveCheckPos[static_cast<std::size_t>(k - 1)];
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int c2 = c + dc, r2 = r + dr;
                if ((dc || dr) && c2 >= 1 && c2 <= w && r2 >= 1 && r2 <= h) list.push_back((c2 - 1) * h + r2);
            }
    }
}

int HabitatModel::PointColumn(int k) const { return (k - 1) / m_configHeight + 1; }
int HabitatModel::PointRow(int k) const { return (k - 1) % m_configHeight + 1; }

// Gives 1 for a step to a lower row or a higher column, otherwise 0; a diagonal step goes by its
// column. With three rows, 5 to 4 and 5 to 8 give 1, while 5 to 6 and 5 to 2 give 0.
int HabitatModel::StepDirection(int from, int to) const {
    if (PointColumn(from) == PointColumn(to)) return PointRow(to) < PointRow(from) ? 1 : 0;
    return PointColumn(to) > PointColumn(from) ? 1 : 0;
}

const std::vector<int>& HabitatModel::Neighbours(int k) const {
    static const std::vector<int> kNone;
    return k >= 1 && static_cast<std::size_t>(k) <= m_allMoveCheckPos.size()
               ? m_allMoveCheckPos[static_cast<std::size_t>(k - 1)]
               : kNone;
}

bool HabitatModel::AddDependModel(BaseModel* model, int point) {
    auto refuse = [&](std::string_view why) {
        logWarn("HabitatModel " + std::to_string(id) + " (objId " + std::to_string(objId) + "): dependant " +
                (model ? std::to_string(model->id) : std::string("none")) + " not attached: " + std::string(why));
        return false;
    };
    if (!model || !model->m_tObj) return refuse("no scene object");
    if (!dependRoot) return refuse("no \"Root\"");
    // A second entry for the same model would survive RemoveDependModel, which erases one.
    if (std::find(dependModels.begin(), dependModels.end(), model) != dependModels.end())
        return refuse("already a dependant");
    if (point == 0) {
        // GetIdlePos marks its point as taken itself, so just the branch for a given point has to
        // add one.
        point = GetIdlePos();
        if (point == 0) return refuse("no free move point");
    } else {
        if (!HasPoint(point)) return refuse("no move point " + std::to_string(point));
        movePointsUsed.push_back(point);
    }
    SceneObject& obj = *model->m_tObj;
    obj.SetParent(dependRoot, false);
    // Set after the parent, since move points are positions local to the habitat. Scale and angles
    // are reset to drop what the object carried over from its earlier place.
    obj.SetLocalPosition(movePoints[static_cast<std::size_t>(point - 1)]);
    obj.SetLocalScale(Vec3::One());
    obj.SetLocalEulerAngles(Vec3{});
    // The sort below orders by pos, so it has to be stored first.
    model->pos = point;
    dependModels.push_back(model);
    if (IsSellArea()) StartWalk();
    ReSortDependSibling();
    return true;
}

// Frees the point and forgets the model; its scene object stays where it is and is left to the
// caller.
void HabitatModel::RemoveDependModel(BaseModel* model) {
    auto it = std::find(dependModels.begin(), dependModels.end(), model);
    if (it == dependModels.end()) return;
    dependModels.erase(it);
    ReleasePos(model->pos);
}

void HabitatModel::ClearAllDepend() {
    for (BaseModel* m : dependModels) ReleasePos(m->pos);
    dependModels.clear();
}

BaseModel* HabitatModel::GetDependModelByCellPos(CellCoord cell) const {
    if (!rect.IsInside(cell.x, cell.y)) return nullptr;
    // Columns count down from rect.x and rows up from rect.y. With the rect at (10, 5) and height
    // 3, cell (9, 6) is 1 * 3 + 1 + 1 = point 5.
    const int point = (rect.x - cell.x) * rect.height + (cell.y - rect.y) + 1;
    for (BaseModel* m : dependModels)
        if (m->pos == point) return m;
    return nullptr;
}

BaseModel* HabitatModel::GetDependModelByClick(Vec2 point) const {
    const Vec2 at = AnchoredPos();
    for (BaseModel* m : dependModels) {
        const Vec2 own = m->AnchoredPos();
        // A dependant's position is relative to the habitat, so both are added before testing a
        // map point.
        const Vec2 origin{own.x + at.x, own.y + at.y};
        for (const AreaRect& area : m->clickArea)
            if (area.Holds(origin, point)) return m;
    }
    return nullptr;
}

// Returns a random free point, already marked as taken, or 0 when none is left. A caller that does
// not use the point must release it.
int HabitatModel::GetIdlePos() {
    // With a single point the answer is 1 without a look at whether it is taken.
    if (movePoints.size() == 1) {
        movePointsUsed.push_back(1);
        return 1;
    }
    std::vector<int> free;
    for (int k = 1; HasPoint(k); ++k)
        if (!CheckPosUsed(k)) free.push_back(k);
    if (free.empty()) return 0;
    const int point = free[static_cast<std::size_t>(CommonUtils::RandomInt(0, static_cast<int>(free.size()) - 1))];
    movePointsUsed.push_back(point);
    return point;
}

int HabitatModel::GetIdlePosCount() const {
    return static_cast<int>(movePoints.size()) - static_cast<int>(movePointsUsed.size());
}

bool HabitatModel::IsExistHungryAnimal() const {
    return std::any_of(dependModels.begin(), dependModels.end(), [](const BaseModel* m) { return m->stage == 1; });
}

bool HabitatModel::IsExistFullAnimal() const {
    return std::any_of(dependModels.begin(), dependModels.end(), [](const BaseModel* m) { return m->stage == 3; });
}

// Unlike GetIdlePos this reserves nothing; TryStep marks the target once the step is certain.
int HabitatModel::GetMovePos(int point) const {
    std::vector<int> free;
    for (int k : Neighbours(point))
        if (HasPoint(k) && !CheckPosUsed(k)) free.push_back(k);
    if (free.empty()) return 0;
    if (free.size() == 1) return free.front();
    return free[static_cast<std::size_t>(CommonUtils::RandomInt(0, static_cast<int>(free.size()) - 1))];
}

void HabitatModel::ReleasePos(int point) {
    auto it = std::find(movePointsUsed.begin(), movePointsUsed.end(), point);
    if (it != movePointsUsed.end()) movePointsUsed.erase(it);
}

bool HabitatModel::CheckPosUsed(int point) const {
    return std::find(movePointsUsed.begin(), movePointsUsed.end(), point) != movePointsUsed.end();
}

// The highest point number comes first and gets sibling index 1. A dependant under another parent
// still uses up its number, so the rest keep their order.
void HabitatModel::ReSortDependSibling() {
    if (dependModels.size() < 2) return;
    std::stable_sort(dependModels.begin(), dependModels.end(),
                     [](const BaseModel* a, const BaseModel* b) { return a->pos > b->pos; });
    int i = 1;
    for (BaseModel* m : dependModels) {
        if (m->m_tObj && m->m_tObj->Parent() == dependRoot) m->m_tObj->SetSiblingIndex(i);
        ++i;
    }
}

void HabitatModel::InScreenCheck(Vec2 cameraPos, float halfWidth, float halfHeight) {
    const bool wasShown = m_isShow;
    BaseModel::InScreenCheck(cameraPos, halfWidth, halfHeight);
    // Acts on the change from hidden to shown alone. The walk loops stop once the habitat is
    // hidden, so this is where they start again.
    if (wasShown || !m_isShow) return;
    StartWalk();
    MainScene::PlayAnimalSound(id, false);
}

void HabitatModel::RotateModel() {
    m_rotate = m_rotate == 0 ? 1 : 0;
    if (rotateModel) rotateModel->SetLocalScale(m_rotate == 1 ? Vec3{-1, 1, 1} : Vec3::One());
}

void HabitatModel::StartWalk() {
    // Tasks set the mark when they begin to run, so two may be started before that; each therefore
    // tests it again and the second one leaves.
    if (m_moveIndex != 0) return;
    if (IsSellArea())
        StartTask([this] { return NpcWalkAI(this); });
    else
        StartTask([this] { return AnimalWalkAI(this); });
}

bool HabitatModel::TryStep(BaseModel* walker) {
    const int target = GetMovePos(walker->pos);
    if (target == 0) return false;
    // The direction needs the old point, so the move is issued before pos changes.
    walker->MoveTo(movePoints[static_cast<std::size_t>(target - 1)], StepDirection(walker->pos, target));
    ReleasePos(walker->pos);
    walker->pos = target;
    movePointsUsed.push_back(target);
    return true;
}

Coroutine HabitatModel::AnimalWalkAI(HabitatModel* habitat) {
    if (habitat->m_moveIndex != 0) co_return;
    habitat->m_moveIndex = 1;
    while (habitat->m_isShow && !habitat->dependModels.empty()) {
        // At most one animal sets out per pass: the first whose draw hits and that has room.
        for (std::size_t i = 0; i < habitat->dependModels.size(); ++i) {
            BaseModel* m = habitat->dependModels[i];
            // Stage 2 lies between the hungry stage 1 and the full stage 3; animals at either of
            // those stay where they are.
            if (!m->IsWalker() || m->stage != 2 || m->m_isMove || m->IsDisposed()) continue;
            // The chance is in ten-thousandths: a m_moveProb of 3000 hits in about three draws out
            // of ten.
            if (CommonUtils::RandomInt(0, 10000) >= habitat->m_moveProb) continue;
            if (habitat->TryStep(m)) break;
        }
        co_await WaitSeconds(habitat->m_moveCheckInterval);
        habitat->ReSortDependSibling();
    }
    // Without this reset StartWalk would take the ended task for a running one and never start
    // another.
    habitat->m_moveIndex = 0;
}

Coroutine HabitatModel::NpcWalkAI(HabitatModel* habitat) {
    if (habitat->m_moveIndex != 0) co_return;
    habitat->m_moveIndex = 1;
    std::size_t turn = 1;
    while (habitat->m_isShow && !habitat->dependModels.empty()) {
        // Dependants may have left during the wait, so the turn is checked against the current
        // size before it is used as an index.
        if (turn > habitat->dependModels.size()) turn = 1;
        BaseModel* m = habitat->dependModels[turn - 1];
        // A buyer keeps the turn while it walks, is hidden, or its draw misses.
        if (!m->m_isMove && m->stage != 0 && !m->IsDisposed() &&
            CommonUtils::RandomInt(0, 10000) < habitat->m_moveProb) {
            // The result is ignored: a buyer with no free neighbour gives up its turn all the
            // same.
            habitat->TryStep(m);
            ++turn;
        }
        const std::size_t n = habitat->dependModels.size();
        if (n == 0) continue;
        // Each pass waits twice this long, so more buyers mean quicker turns: an interval of 4 s
        // gives 4 s a pass with two buyers and 2 s with four.
        const double half = habitat->m_moveCheckInterval / static_cast<double>(n);
        co_await WaitSeconds(half);
        habitat->ReSortDependSibling();
        co_await WaitSeconds(half);
    }
    habitat->m_moveIndex = 0;
}

void HabitatModel::OnDispose() {
    dependModels.clear();
    m_moveIndex = 0;
}
