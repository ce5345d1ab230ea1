#pragma once
// The joins of fence and water pieces as one piece comes to a cell, leaves one or moves from one
// to another: a placed decoration lifted, carried, put back or recycled on the farm, and the
// build shop's preview carried over the farm before it is a model. A fence (join kind 1) shows
// a joint toward each same-id neighbour; a water piece (kind 2) takes one of sixteen shapes by
// the water around it. The neighbour look-ups and the water shapes are ModelCtrl's.
#include <cstdint>
#include <optional>

#include "Common/MapRect.h"

class DecorateModel;
class SceneObject;

namespace DecorateJoins {

// The piece that moves. Its neighbours are the pieces of its config id with another objId (a
// placed piece is not its own neighbour; a preview's 0 leaves out only pieces the server has not
// confirmed). It shows its own joints and shape on its model, or, with none, on its object.
struct Piece {
    std::int64_t configId = 0;
    std::int64_t objId = 0;
    DecorateModel* model = nullptr;  // also left out of the water count around it
    SceneObject* object = nullptr;
};
Piece Placed(DecorateModel& model);
Piece Preview(std::int64_t configId, SceneObject* object);

// A fence piece from `previous` to `current` (absent: it comes, or it goes); nothing when both
// are the same cell. Leaving a cell no other same-id piece stands on, the neighbours behind it
// hide their joints toward it; on arriving (a piece with a model or an object only) the
// neighbours behind it show theirs and it shows its own toward those in front of it.
void MoveFence(const Piece& piece, std::optional<CellCoord> previous, std::optional<CellCoord> current);
// A water piece the same way: a cell left that no other same-id piece stands on is dry for its
// neighbours; on arriving (a piece with a model or an object only) its neighbours and then the
// piece itself are shaped with it there.
void MoveWater(const Piece& piece, std::optional<CellCoord> previous, std::optional<CellCoord> current);
// The water neighbours of the cell shaped with it dry, whatever else stands on it (a piece taken
// off the farm).
void LeaveWater(const Piece& piece, CellCoord cell);

// A preview's fence joint: part 1 the right one ("model_right"), part 2 the left ("model_left").
void ShowFenceJoint(SceneObject* object, int part, bool show);

}  // namespace DecorateJoins
