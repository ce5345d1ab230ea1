#pragma once
// The base of every object on the farm grid. A model drives one scene object (a pooled
// prefab instance, or a fixed node of the scene) from its configuration record and its
// footprint; the registry (ModelCtrl) makes, files, finds and drops the models.
//
// Construction places the object at the centre of its anchor cell, applies the mirror and
// reads from the prefab what taps and tools hit: the children of "ClickArea" (tap rectangles),
// "ClearArea" (the clearing tool's rectangle) and the position of "SectorPos" (where the
// action panel opens). The mirror applies to the child "model", else "Normal", else the object.
//
// Lifetime: the registry owns every model. When it drops one (taken off the farm, or the whole
// farm recycled) the model is disposed at once: every coroutine it owns is stopped and every
// tween on its scene object's subtree is killed, so nothing scheduled for it touches it or its
// pooled object again; its memory goes at the end of that loop pass. Timed tasks of a model
// therefore run with the model as their owner (StartTask), whoever starts them.
//
// The scene object outlives the model: it goes back to its pool after the registry has let the
// model go, or (fixed nodes) stays for the whole run.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Common/MapRect.h"
#include "Data/BuildingInfo.h"
#include "Model/ModelType.h"
#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

class SceneObject;
class SkeletonAnimator;
class Image;

// A tap or clearing rectangle: offsets in map units from the object's anchored position.
struct AreaRect {
    float startX = 0, endX = 0, startY = 0, endY = 0;
    // Whether the point lies strictly inside the rectangle placed at `origin` (edges miss).
    bool Holds(Vec2 origin, Vec2 point) const {
        return origin.x + startX < point.x && point.x < origin.x + endX && origin.y + startY < point.y &&
               point.y < origin.y + endY;
    }
};

// A part that the selection and drag tints recolour: a skeleton or an image.
struct ColorPart {
    SkeletonAnimator* skeleton = nullptr;
    Image* image = nullptr;
};

class BaseModel {
public:
    BaseModel(SceneObject* object, std::int64_t configId, MapRect rect, ModelType kind, const BuildingRecord* config,
              std::int64_t objId, std::int64_t opIndex, int rotate);
    virtual ~BaseModel();
    BaseModel(const BaseModel&) = delete;
    BaseModel& operator=(const BaseModel&) = delete;

    // ---- the fields every kind shares -------------------------------------------------------
    std::int64_t id = 0;         // config id (a buyer: its buyer number)
    std::int64_t objId = 0;      // the server's id of the object; 0 until the server names it
    MapRect rect;                // the footprint
    ModelType mType = ModelType::All;
    SceneObject* m_tObj = nullptr;          // the scene object, named after the config id
    const BuildingRecord* info = nullptr;  // the configuration record; null for buyers
    std::int64_t index = 0;      // operation index of the latest request about it (0: none)
    int m_rotate = 0;            // 1 while mirrored
    std::int64_t starttime = 0;  // game seconds (animals, crops, buyers)
    SceneObject* rotateModel = nullptr;     // the node the mirror applies to
    bool m_isShow = true;        // false while culled; a wasteland: true while still locked
    std::vector<AreaRect> clickArea;        // empty without "ClickArea"
    std::optional<AreaRect> clearArea;
    std::optional<Vec3> m_sectorPos;        // local position of "SectorPos"
    std::optional<int> siblingIndex;        // saved by SaveSiblingIndex
    std::optional<std::vector<ColorPart>> colorChangeParts;

    // The object's anchored position (map space): where the model stands on the map.
    Vec2 AnchoredPos() const;

    // Re-anchors the footprint only; the caller places the object and files the model again.
    void MoveTo(int x, int y);
    void SetIndex(std::int64_t opIndex) { index = opIndex; }
    void SetColorChangeParts(std::vector<ColorPart> parts) { colorChangeParts = std::move(parts); }
    const std::optional<std::vector<ColorPart>>& GetColorChangeParts() const { return colorChangeParts; }
    // The drawing position while a drag runs; a saved 0 is not recovered.
    void SaveSiblingIndex();
    void RecoverSiblingIndex();
    // Toggles the mirror; the footprint's sizes swap at the same anchor.
    virtual void RotateModel();
    // Stands the model as a stored rotation says, whatever it stood before: 1 mirrored with
    // the footprint's sizes swapped at the same anchor, 0 unmirrored with the sizes it was made
    // with (on a fresh, unrotated model 0 changes nothing but the flag).
    void SetModelRotate(int rotate);
    // Whether a clearing tool dragged to this cell and map point hits the object: a cell of the
    // footprint, or a point strictly inside the clearing rectangle.
    bool IsInClearArea(CellCoord cell, Vec2 point) const;

    // ---- what several kinds do; the others do nothing --------------------------------------
    // Callers know the kind (by mType, the registry's list, or the config id).
    virtual void PlayAction(std::string_view action, bool loop) { (void)action, (void)loop; }
    virtual void UpdateStatus(std::int64_t now) { (void)now; }
    virtual void SetStartTime(std::int64_t time) { (void)time; }
    virtual void SetStage(int stage, int subStage = 0) { (void)stage, (void)subStage; }
    virtual void ClearCd() {}
    virtual void RefreshDepositIcons() {}

    // ---- standing in a pen, a field or the selling area (crops, animals, buyers) -------------
    int pos = 0;            // the habitat's move point it stands on (from 1; 0: none)
    int stage = 0;          // the kind's own stage (crop stage, animal or buyer stage)
    bool m_isMove = false;  // a walker on its way between two move points
    // Animals and buyers walk between their habitat's move points; a crop does not.
    bool IsWalker() const { return mType == ModelType::Animal || mType == ModelType::Npc; }
    // A walker's step to a local position under its habitat's "Root"; direction 1 or 0 tells
    // how it faces. A kind that overrides it adds `using BaseModel::MoveTo;`.
    virtual void MoveTo(Vec3 localPos, int direction) { (void)localPos, (void)direction; }
    // The culling test of the kinds on the registry's culling list: hides the object while its
    // extents (config `dist_check`) lie outside the view around the camera, shows it again
    // inside. A model without the four extents is never culled.
    virtual void InScreenCheck(Vec2 cameraPos, float halfWidth, float halfHeight);
    // Asks the memory for what InScreenCheck reads of this model, ahead of the culling pass.
    void PrefetchScreenCheck() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_isShow);
        __builtin_prefetch(&m_dist);
    }

    // ---- life in the registry ---------------------------------------------------------------
    // Starts a timed task owned by this model (stopped when the registry drops it).
    CoroutineRunner::CoroutineId StartTask(std::function<Coroutine()> task);
    // Stops what runs for the model and kills the tweens of its object; once.
    void Dispose();
    bool IsDisposed() const { return m_disposed; }

protected:
    // The culled kinds read their four extents at construction; a record without them is
    // warned about once per config id.
    void ReadDistCheck();
    // A kind's own clean-up when the registry drops it (after its tasks were stopped).
    virtual void OnDispose() {}
    // A direct child of the scene object, or null.
    SceneObject* Child(std::string_view name) const;
    // Appends the tap rectangles of "ClickArea" (with the object's scale and pivot).
    void ReadClickAreas();

    // Mirrors `rotateModel` (scale (-1, 1, 1)) or takes the mirror off: a child node goes back
    // to scale 1 (its pool keeps what the last model left on it), the object itself only when it
    // stands mirrored (its pool resets its own scale, and a construction site keeps its width).
    void Mirror(bool on);

private:

    std::optional<std::array<float, 4>> m_dist;  // left, right, up, down
    bool m_disposed = false;
};
