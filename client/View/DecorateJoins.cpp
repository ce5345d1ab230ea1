// The fence and water joins of one moving piece (see the header); the neighbour look-ups and
// the water shapes stay in ModelCtrl.
#include "View/DecorateJoins.h"

#include "Controller/ModelCtrl.h"
#include "Model/DecorateModel.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

namespace DecorateJoins {
namespace {

constexpr int kFence = 1;
constexpr int kWater = 2;

// The piece's own joint toward a neighbour in front of it.
void ShowOwnJoint(const Piece& piece, int part, bool show) {
    if (piece.model)
        piece.model->ShowConnect1Part(part, show);
    else
        ShowFenceJoint(piece.object, part, show);
}

// The water neighbours of the cell shaped with `empty` dry and `exist` wet.
void ReshapeAround(const Piece& piece, CellCoord cell, std::optional<CellCoord> empty,
                   std::optional<CellCoord> exist) {
    for (DecorateModel* n : ModelCtrl::FindDecorateModelByCell(piece.configId, piece.objId, cell, kWater))
        if (n) ModelCtrl::CheckDecorateWaterStatus(n, nullptr, {n->rect.x, n->rect.y}, empty, exist, piece.model);
}

}  // namespace

Piece Placed(DecorateModel& model) { return {model.id, model.objId, &model, nullptr}; }

Piece Preview(std::int64_t configId, SceneObject* object) { return {configId, 0, nullptr, object}; }

void MoveFence(const Piece& piece, std::optional<CellCoord> previous, std::optional<CellCoord> current) {
    if (previous && current && *previous == *current) return;
    if (previous && !ModelCtrl::FindSameDecorateModelByCell(piece.configId, piece.objId, *previous, kFence)) {
        const ModelCtrl::Neighbours n =
            ModelCtrl::FindDecorateModelByCell(piece.configId, piece.objId, *previous, kFence);
        if (n[ModelCtrl::LeftBack]) n[ModelCtrl::LeftBack]->ShowConnect1Part(1, false);
        if (n[ModelCtrl::RightBack]) n[ModelCtrl::RightBack]->ShowConnect1Part(2, false);
    }
    if (current && (piece.model || piece.object)) {
        const ModelCtrl::Neighbours n =
            ModelCtrl::FindDecorateModelByCell(piece.configId, piece.objId, *current, kFence);
        if (n[ModelCtrl::LeftBack]) n[ModelCtrl::LeftBack]->ShowConnect1Part(1, true);
        if (n[ModelCtrl::RightBack]) n[ModelCtrl::RightBack]->ShowConnect1Part(2, true);
        ShowOwnJoint(piece, 2, n[ModelCtrl::LeftFront] != nullptr);
        ShowOwnJoint(piece, 1, n[ModelCtrl::RightFront] != nullptr);
    }
}

void MoveWater(const Piece& piece, std::optional<CellCoord> previous, std::optional<CellCoord> current) {
    if (previous && current && *previous == *current) return;
    if (previous && ModelCtrl::FindSameDecorateModelByCell(piece.configId, piece.objId, *previous, kWater))
        previous.reset();
    if (previous) LeaveWater(piece, *previous);
    if (current && (piece.model || piece.object)) {
        ReshapeAround(piece, *current, previous, current);
        ModelCtrl::CheckDecorateWaterStatus(piece.model, piece.object, *current, previous, std::nullopt, piece.model);
    }
}

void LeaveWater(const Piece& piece, CellCoord cell) { ReshapeAround(piece, cell, cell, std::nullopt); }

void ShowFenceJoint(SceneObject* object, int part, bool show) {
    if (!object) return;
    if (part == 1) PageNodes::SetActive(object->Find("model_right"), show);
    if (part == 2) PageNodes::SetActive(object->Find("model_left"), show);
}

}  // namespace DecorateJoins
