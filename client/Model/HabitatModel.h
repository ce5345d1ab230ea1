#pragma once
// A pen for animals, a crop field (2101001) or the selling area where visiting buyers wait
// (scene building 2301011). It holds its dependants (animals, the field's one crop, buyers) as
// children of its node "Root", each standing on one of its move points, keeps which points are
// taken, lets its walkers stroll between neighbouring points and keeps their drawing order.
//
// Move points are the children of "MovePoints", point k being the k-th child (from 1). With W
// and H the config width and height, point k lies in column ceil(k / H) and row
// ((k - 1) mod H) + 1 of the footprint: column 1 is the anchor column, row 1 the anchor row.
// A pen carries W x H points, a field one. A point the prefab lacks is never a place nor a
// walk target.
//
// Marks of taken points are a multiset: a point may be marked twice (two buyers sent to the
// same point). The config's `show_v1` (point numbers joined by "|") marks points that no
// dependant may take; those marks stay when the dependants go.
//
// Walk tasks (AnimalWalkAI for pens and fields, NpcWalkAI for the selling area) run while the
// habitat is on screen and has dependants; they start when the culling test shows it again and,
// for the selling area, when a buyer joins. Each habitat runs at most one. They are the
// habitat's own tasks, so dropping it from the registry ends them.
//
// Rotation mirrors the node "model" (else the object) only; the footprint keeps its sizes,
// except that a habitat made rotated swaps them as every model does.
#include <cstdint>
#include <vector>

#include "Model/BaseModel.h"

class HabitatModel : public BaseModel {
public:
    static constexpr std::int64_t kSellAreaId = 2301011;
    static constexpr double kMoveCheckInterval = 2.2;   // seconds between walk checks
    static constexpr int kMoveProb = 3000;              // out of 10000
    static constexpr double kSellAreaMoveCheckInterval = 8;
    static constexpr int kSellAreaMoveProb = 6000;

    HabitatModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                 std::int64_t objId, std::int64_t opIndex, int rotate);

    // Attaches a dependant at `point`, or at a free point chosen here for 0: under "Root", on the
    // point's position, scale 1, no rotation. Refused (false, nothing changed, logged) when no
    // point is free for 0, when the point is not one of the prefab's, for a model that already
    // is a dependant, or without a "Root".
    bool AddDependModel(BaseModel* model, int point);
    // Detaches the dependant and frees its point; nothing when it is not a dependant.
    void RemoveDependModel(BaseModel* model);
    // Detaches every dependant and frees their points (the `show_v1` marks stay).
    void ClearAllDepend();
    const std::vector<BaseModel*>& GetDependModels() const { return dependModels; }
    // The dependant on the point of that footprint cell, or null.
    BaseModel* GetDependModelByCellPos(CellCoord cell) const;
    // The first dependant whose tap rectangles hold the map point, or null.
    BaseModel* GetDependModelByClick(Vec2 point) const;

    // A point taken for a new dependant, 0 when none is free. With one move point: always 1.
    int GetIdlePos();
    int GetIdlePosCount() const;
    bool IsExistHungryAnimal() const;  // a dependant at stage 1
    bool IsExistFullAnimal() const;    // a dependant at stage 3
    // A free neighbour of the point, drawn at random among several; 0 when there is none.
    int GetMovePos(int point) const;
    // Removes one mark of the point (the earliest).
    void ReleasePos(int point);
    bool CheckPosUsed(int point) const;
    // Orders the dependants for drawing: a lower point is drawn later, in front.
    void ReSortDependSibling();

    void InScreenCheck(Vec2 cameraPos, float halfWidth, float halfHeight) override;
    // Toggles the mirror; the footprint does not change.
    void RotateModel() override;

    // The walk tasks; each returns at once when the habitat already runs one.
    static Coroutine AnimalWalkAI(HabitatModel* habitat);
    static Coroutine NpcWalkAI(HabitatModel* habitat);
    // Starts the habitat's walk task (NpcWalkAI for the selling area, else AnimalWalkAI).
    void StartWalk();

    // Column and row of point k (from 1), and the direction of a step between two points:
    // in one column 1 when the row falls, else 0; across columns 1 when the column grows.
    int PointColumn(int k) const;
    int PointRow(int k) const;
    int StepDirection(int from, int to) const;
    const std::vector<int>& Neighbours(int k) const;
    const std::vector<Vec3>& MovePoints() const { return movePoints; }
    std::size_t MarkCount() const { return movePointsUsed.size(); }
    bool IsSellArea() const { return id == kSellAreaId; }

    std::vector<BaseModel*> dependModels;
    SceneObject* dependRoot = nullptr;
    int m_moveIndex = 0;  // 1 while a walk task runs
    double m_moveCheckInterval = kMoveCheckInterval;
    int m_moveProb = kMoveProb;

protected:
    void OnDispose() override;

private:
    bool HasPoint(int k) const { return k >= 1 && static_cast<std::size_t>(k) <= movePoints.size(); }
    // Moves the walker to a free neighbour when there is one: true when it set out.
    bool TryStep(BaseModel* walker);

    std::vector<Vec3> movePoints;
    std::vector<int> movePointsUsed;
    std::vector<std::vector<int>> m_allMoveCheckPos;  // index k - 1
    int m_configHeight = 1;
};
