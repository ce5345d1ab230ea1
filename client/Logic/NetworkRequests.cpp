// Network: the request builders of the farm, trade, social and profile areas, and the notes
// that requests in flight keep for their replies.
#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <deque>
#include <string>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Common/functions.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"

namespace Network {

namespace {

using std::int64_t;
using I32 = std::int32_t;

// Protobuf fields here are 32-bit while callers pass 64-bit values, so each number goes through
// this cast. It does no range check: 4294967297 (2^32 + 1) would leave as 1. Notes are filled from
// the original arguments, so they hold the value before narrowing.
constexpr I32 N(int64_t v) { return static_cast<I32>(v); }

// Requests whose replies never come must not pile up: past this many in flight, the oldest
// is forgotten.
constexpr std::size_t kMaxInFlight = 256;

// One request that awaits a reply. replyId is never 0, because KeepInFlight stores nothing for
// requests without a reply. An empty note means that nothing has to be remembered: ReplyCame then
// removes the entry by itself, while an entry with a note stays until TakeNote collects it.
struct InFlight {
    std::uint16_t requestId;
    std::uint16_t replyId;
    std::optional<RequestNote> note;
};
// KeepInFlight appends at the back and the other functions remove from the front. DropLost relies
// on that order: whatever stands before an answered request is taken to be lost.
std::deque<InFlight> m_inFlight;  // in the order the requests left

using InFlightIt = std::deque<InFlight>::iterator;

// The requests before `answered` left before it and are answered in order: their replies will
// not come.
void DropLost(InFlightIt answered) {
    // When the answered request is already the oldest, the range is empty: nothing is logged and
    // the erase below does nothing.
    for (auto it = m_inFlight.begin(); it != answered; ++it) {
        const std::string what = "Network: request " + std::to_string(it->requestId) + " got no reply";
        // Losing a note means the data kept for the reply is gone, so that case is a warning. A
        // request without a note loses nothing but its reply and gets a plain log line.
        if (it->note)
            logWarn(what + "; what it noted is dropped");
        else
            log(what);
    }
    // The range is half open, so the answered request survives and becomes the front. ReplyCame
    // and TakeNote depend on this and go on with front() rather than with their iterator.
    m_inFlight.erase(m_inFlight.begin(), answered);
}

// Sends a request without a note of its own. Builders whose reply needs something remembered call
// SendNoted instead.
template <typename Req>
void Send(std::uint16_t id, const Req& req) {
    SendMessage(id, req);
}

// A note filled by `fill`.
template <typename Fill>
RequestNote Note(Fill fill) {
    // fill runs to its end before this returns, so the builders' lambdas can capture their
    // arguments by reference. What they assign is held by the returned note and no longer depends
    // on those references. Fields that fill doesn't set keep the defaults of RequestNote.
    RequestNote n;
    fill(n);
    return n;
}

}  // namespace

// ---- notes -------------------------------------------------------------------------------------

void KeepInFlight(std::uint16_t requestId, std::optional<RequestNote> note) {
    // A request missing from the table, or listed with reply id 0, has no reply to wait for. If it
    // were stored, it would sit in the queue until a later reply reported it as lost.
    const auto* info = MessageTable::Find(requestId);
    if (!info || info->replyId == 0) return;
    // Tested before the append, so the queue holds 256 entries at most: with 256 waiting, the
    // front is removed and the new one takes the freed place. The forgotten request's note goes
    // with it.
    if (m_inFlight.size() >= kMaxInFlight) {
        logWarn("Network: " + std::to_string(m_inFlight.size()) + " requests without a reply; the oldest (" +
                std::to_string(m_inFlight.front().requestId) + ") is forgotten");
        m_inFlight.pop_front();
    }
    // The reply id is copied into the entry, so matching a reply later needs no further table
    // look-up.
    m_inFlight.push_back({requestId, info->replyId, std::move(note)});
}

// Settles the queue when a reply arrives. It picks the oldest request with this reply id and drops
// those before it. With A (no note), B (note) and C waiting, the reply to B logs A as unanswered
// and leaves B at the front for TakeNote; had B no note, it would be removed here.
void ReplyCame(std::uint16_t replyId) {
    auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const InFlight& r) { return r.replyId == replyId; });
    // Nothing matched, so the queue stays as it is. Going on would treat every waiting request as
    // lost.
    if (it == m_inFlight.end()) return;  // a request of an earlier connection, or none
    DropLost(it);
    // front() is valid here: DropLost kept the matched entry. An entry with a note must stay, or
    // TakeNote would find nothing. If nobody takes it, the next reply to a later request drops it
    // with a warning.
    if (!m_inFlight.front().note) m_inFlight.pop_front();
}

// Hands over the note of the oldest matching request and removes that request. Without echoedIndex
// the reply id alone decides. With it the note's index must match too: if notes with index 5 and 7
// wait for the same reply id and 7 is echoed, the one with 5 is dropped as lost and the one with 7
// is returned.
std::optional<RequestNote> TakeNote(std::uint16_t replyId, std::optional<int64_t> echoedIndex) {
    auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const InFlight& r) {
        // r.note is tested before r.note->index because entries without a note stand in the same
        // queue and must not be dereferenced.
        return r.replyId == replyId && r.note && (!echoedIndex || r.note->index == *echoedIndex);
    });
    // No match changes nothing: the caller gets an empty optional and the waiting requests stay.
    if (it == m_inFlight.end()) return std::nullopt;
    DropLost(it);
    // The note is moved out before pop_front, which destroys the entry holding it.
    RequestNote note = std::move(*m_inFlight.front().note);
    m_inFlight.pop_front();
    return note;
}

// Clears the whole queue, including requests without a note, and logs none of them as lost.
void ForgetNotes() { m_inFlight.clear(); }

// Counts just the entries that carry a note, so it can be lower than RequestsInFlight: three
// waiting requests with one note give 1 here and 3 there.
std::size_t NotesInFlight() {
    return static_cast<std::size_t>(
        std::count_if(m_inFlight.begin(), m_inFlight.end(), [](const InFlight& r) { return r.note.has_value(); }));
}

std::size_t RequestsInFlight() { return m_inFlight.size(); }

// ---- placement, crops, animals, workshops -------------------------------------------------------

void AddMaterialReq(std::string_view materials) {
    farm_pb::AddMaterialReq req;
    // The text goes out as given, with no parsing or check. The view is copied into a string that
    // the message then owns.
    req.set_materials(std::string(materials));
    Send(farm_pb::cmdAddMaterialReq, req);
}

void DecMaterialReq(std::string_view materials) {
    farm_pb::DecMaterialReq req;
    req.set_materials(std::string(materials));
    Send(farm_pb::cmdDecMaterialReq, req);
}

// The arguments are all int64_t, here and in the builders below, so the compiler can't catch two
// ids or coordinates passed in the wrong order.
void PlaceHabitatReq(int64_t index, int64_t habitatId, int64_t x, int64_t y) {
    farm_pb::PlaceHabitatReq req;
    req.set_index(N(index));
    req.set_habitatid(N(habitatId));
    req.set_x(N(x));
    req.set_y(N(y));
    Send(farm_pb::cmdPlaceHabitatReq, req);
}

void PlantCropsReq(int64_t index, int64_t objId, int64_t cropId) {
    farm_pb::PlantCropsReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_cropid(N(cropId));
    Send(farm_pb::cmdPlantCropsReq, req);
}

void HarvestCropsReq(int64_t index, int64_t objId) {
    farm_pb::HarvestCropsReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    Send(farm_pb::cmdHarvestCropsReq, req);
}

void MoveHabitatReq(int64_t index, int64_t objId, int64_t x, int64_t y) {
    farm_pb::MoveHabitatReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_x(N(x));
    req.set_y(N(y));
    Send(farm_pb::cmdMoveHabitatReq, req);
}

void PlantAnimalReq(int64_t index, int64_t objId, int64_t animalId) {
    farm_pb::PlantAnimalReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_animalid(N(animalId));
    Send(farm_pb::cmdPlantAnimalReq, req);
}

void FeedingAnimalReq(int64_t index, int64_t objId, int64_t animalobjId) {
    farm_pb::FeedingAnimalReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_animalobjid(N(animalobjId));
    Send(farm_pb::cmdFeedingAnimalReq, req);
}

void HarvestAnimalReq(int64_t index, int64_t objId, int64_t animalobjId) {
    farm_pb::HarvestAnimalReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_animalobjid(N(animalobjId));
    Send(farm_pb::cmdHarvestAnimalReq, req);
}

void PlaceWorkshopReq(int64_t index, int64_t millid, int64_t x, int64_t y) {
    farm_pb::PlaceWorkshopReq req;
    req.set_index(N(index));
    req.set_millid(N(millid));
    req.set_x(N(x));
    req.set_y(N(y));
    Send(farm_pb::cmdPlaceWorkshopReq, req);
}

void ProcessedTaskReq(int64_t index, int64_t objId, int64_t processId) {
    farm_pb::ProcessedTaskReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_processid(N(processId));
    Send(farm_pb::cmdProcessedTaskReq, req);
}

void HarvestProductsReq(int64_t index, int64_t objId, int64_t taskId) {
    farm_pb::HarvestProductsReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_taskid(N(taskId));
    Send(farm_pb::cmdHarvestProductsReq, req);
}

void RotateHabitatReq(int64_t index, int64_t objId) {
    farm_pb::RotateHabitatReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    Send(farm_pb::cmdRotateHabitatReq, req);
}

// ---- orders, storage, materials, obstacles, mine, fruit trees -----------------------------------

namespace {
// The requests that carry an operation index and one server object id.
template <typename Req>
void IndexObj(std::uint16_t id, int64_t index, int64_t objId) {
    // Req must offer set_index and set_objid. The message type and the command id are passed
    // separately and nothing ties them together, so each caller has to name a matching pair.
    Req req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    Send(id, req);
}
}  // namespace

// Both note the slot they free: their reply's order belongs there and nowhere else.
void DeliveryOrderReq(int64_t index, int64_t objId) {
    farm_pb::DeliveryOrderReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    SendNoted(farm_pb::cmdDeliveryOrderReq, req, Note([&](RequestNote& n) { n.index = index; n.objId = objId; }));
}
// Several cancellations can wait for the same reply id. The index in the note lets TakeNote tell
// them apart when it is given the echoed index.
void CancelOrderReq(int64_t index, int64_t objId) {
    farm_pb::CancelOrderReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    SendNoted(farm_pb::cmdCancelOrderReq, req, Note([&](RequestNote& n) { n.index = index; n.objId = objId; }));
}

void IncomeOrderReq(int64_t index) {
    farm_pb::IncomeOrderReq req;
    req.set_index(N(index));
    Send(farm_pb::cmdIncomeOrderReq, req);
}

void LevelupWarehouseReq(int64_t index) {
    farm_pb::LevelupWarehouseReq req;
    req.set_index(N(index));
    Send(farm_pb::cmdLevelupWarehouseReq, req);
}

void OpenWorkshopSlotReq(int64_t index, int64_t objId) {
    IndexObj<farm_pb::OpenWorkshopSlotReq>(farm_pb::cmdOpenWorkshopSlotReq, index, objId);
}
void RemoveObstacleReq(int64_t index, int64_t objId) {
    IndexObj<farm_pb::RemoveObstacleReq>(farm_pb::cmdRemoveObstacleReq, index, objId);
}

void FireOreReq(int64_t index, int64_t toolId) {
    farm_pb::FireOreReq req;
    req.set_index(N(index));
    req.set_toolid(N(toolId));
    Send(farm_pb::cmdFireOreReq, req);
}

void CollectMineralsReq(int64_t index, int64_t objId) {
    IndexObj<farm_pb::CollectMineralsReq>(farm_pb::cmdCollectMineralsReq, index, objId);
}
void WorkshopOpenReq(int64_t index, int64_t objId) {
    IndexObj<farm_pb::WorkshopOpenReq>(farm_pb::cmdWorkshopOpenReq, index, objId);
}

void PlantFruitTreeReq(int64_t index, int64_t treeId, int64_t x, int64_t y) {
    farm_pb::PlantFruitTreeReq req;
    req.set_index(N(index));
    req.set_treeid(N(treeId));
    req.set_x(N(x));
    req.set_y(N(y));
    Send(farm_pb::cmdPlantFruitTreeReq, req);
}

void PickFruitReq(int64_t index, int64_t objId, int64_t fruitId) {
    farm_pb::PickFruitReq req;
    req.set_index(N(index));
    req.set_objid(N(objId));
    req.set_fruitid(N(fruitId));
    Send(farm_pb::cmdPickFruitReq, req);
}

// ---- friends and farm look-ups -------------------------------------------------------------------

void SocialOpReq(int64_t socialOp, std::optional<int64_t> userId) {
    farm_pb::SocialOpReq req;
    req.set_cmd(N(socialOp));
    if (userId) {
        // Used by the numeric cases only; the search in case 3 formats the full 64-bit value
        // instead.
        const I32 uid = N(*userId);
        // Each listed operation has its own field for the player, so the operation number decides
        // where the id goes. For operation 5 and player 42, cmd is 5 and adduserreq is 42, with
        // the other player fields left unset.
        switch (socialOp) {
            // The search field is text, so the id is written in decimal digits and isn't narrowed.
            case 3: req.set_searchuserreq(std::to_string(*userId)); break;
            case 5: req.set_adduserreq(uid); break;
            case 7: req.set_agreeuserreq(uid); break;
            case 9: req.set_refuseuserreq(uid); break;
            case 11: req.set_blacklistreq(uid); break;
            case 13: req.set_cancelreq(uid); break;
            case 15: req.set_removereq(uid); break;
            case 17: req.set_removeblackreq(uid); break;
            // For other operations the player id isn't put in the message, but the note below
            // still records it.
            default: break;
        }
    }
    // The friend book completes the reply's step for the player it named here.
    SendNoted(farm_pb::cmdSocialOpReq, req, Note([&](RequestNote& n) { n.uid = userId.value_or(0); n.value = socialOp; }));
}

// Only operation 3 uses the text. Any other operation ignores it and goes out without a player.
void SocialOpReq(int64_t socialOp, std::string_view searchText) {
    if (socialOp != 3) {
        // nullopt converts to the optional parameter and not to a string_view, so this calls the
        // overload above rather than itself.
        SocialOpReq(socialOp, std::nullopt);
        return;
    }
    farm_pb::SocialOpReq req;
    req.set_cmd(N(socialOp));
    // An empty search leaves the field unset, and the note then carries an empty text.
    if (!searchText.empty()) req.set_searchuserreq(std::string(searchText));
    SendNoted(farm_pb::cmdSocialOpReq, req, Note([&](RequestNote& n) { n.value = socialOp; n.text = std::string(searchText); }));
}

void LookupRecentHelperReq() { Send(farm_pb::cmdLookupRecentHelperReq, farm_pb::LookupRecentHelperReq{}); }
void LookupRecentNeedHelpReq() { Send(farm_pb::cmdLookupRecentNeedHelpReq, farm_pb::LookupRecentNeedHelpReq{}); }

// ---- stall, newspaper, phone booth ---------------------------------------------------------------

void SellgoodsReq(const TempGoodsData& data) {
    farm_pb::SellgoodsReq req;
    req.set_index(N(data.index));
    req.set_itemid(N(data.itemid));
    req.set_amount(N(data.amount));
    req.set_price(N(data.price));
    req.set_adshop(N(data.adshop));
    req.set_shelfid(N(data.shelfid));
    Send(farm_pb::cmdSellgoodsReq, req);
}

// The note's objId holds the shelf id here, as in the other stall requests that keep a note.
void ModifySellgoodsReq(int64_t shelfid, int64_t modtype) {
    farm_pb::ModifySellgoodsReq req;
    req.set_shelfid(N(shelfid));
    req.set_modtype(N(modtype));
    SendNoted(farm_pb::cmdModifySellgoodsReq, req, Note([&](RequestNote& n) { n.objId = shelfid; n.type = modtype; }));
}

// The note doesn't mirror the parameter names: its objId is the shelf and its value is the object
// id. Buying object 900 from shelf 3 of player 7 notes uid 7, objId 3 and value 900. Code that
// takes the note must read it in that arrangement.
void BuygoodsReq(int64_t uid, int64_t objId, int64_t shelfid) {
    farm_pb::BuygoodsReq req;
    req.set_uid(N(uid));
    req.set_objid(N(objId));
    req.set_shelfid(N(shelfid));
    SendNoted(farm_pb::cmdBuygoodsReq, req, Note([&](RequestNote& n) { n.uid = uid; n.objId = shelfid; n.value = objId; }));
}

void ReceiveRoadsideshopIncomeReq(int64_t shelfid) {
    farm_pb::ReceiveRoadsideshopIncomeReq req;
    req.set_shelfid(N(shelfid));
    SendNoted(farm_pb::cmdReceiveRoadsideshopIncomeReq, req, Note([&](RequestNote& n) { n.objId = shelfid; }));
}

void OpenRoadsideshelfReq(int64_t shelfid) {
    farm_pb::OpenRoadsideshelfReq req;
    req.set_shelfid(N(shelfid));
    Send(farm_pb::cmdOpenRoadsideshelfReq, req);
}

void LookupDailydataReq(int64_t payrefresh) {
    farm_pb::LookupDailydataReq req;
    req.set_payrefresh(N(payrefresh));
    Send(farm_pb::cmdLookupDailydataReq, req);
}

void LookupPhoneboothReq() { Send(farm_pb::cmdLookupPhoneboothReq, farm_pb::LookupPhoneboothReq{}); }

// Sends three fields of the goods data; index, adshop and shelfid are not used for this request.
void PhoneboothStartBuyingReq(const TempGoodsData& data) {
    farm_pb::PhoneboothStartBuyingReq req;
    req.set_itemid(N(data.itemid));
    req.set_amount(N(data.amount));
    req.set_price(N(data.price));
    // The reply names no listing: it confirms the pending listing with these goods.
    SendNoted(farm_pb::cmdPhoneboothStartBuyingReq, req, Note([&](RequestNote& n) {
        // The values are copied now, so later changes to the caller's data don't alter what the
        // reply is matched with.
        n.itemid = data.itemid;
        n.amount = data.amount;
        n.price = data.price;
    }));
}

void PhoneboothEndOrderReq(int64_t objId) {
    farm_pb::PhoneboothEndOrderReq req;
    req.set_objid(N(objId));
    SendNoted(farm_pb::cmdPhoneboothEndOrderReq, req, Note([&](RequestNote& n) { n.objId = objId; }));
}

void PhoneboothHelpeReq(int64_t uid, int64_t objId) {
    farm_pb::PhoneboothHelpeReq req;
    req.set_uid(N(uid));
    req.set_objid(N(objId));
    SendNoted(farm_pb::cmdPhoneboothHelpeReq, req, Note([&](RequestNote& n) { n.uid = uid; n.objId = objId; }));
}

// ---- cool-downs, fruit-tree removal and revival, decorations -------------------------------------

void WeedoutFruitTreeReq(int64_t opIndex, int64_t objId) {
    IndexObj<farm_pb::WeedoutFruitTreeReq>(farm_pb::cmdWeedoutFruitTreeReq, opIndex, objId);
}

void CropsClearcdReq(int64_t opIndex, int64_t objId) {
    log("Network.CropsClearcdReq objId " + std::to_string(objId));
    IndexObj<farm_pb::CropsClearcdReq>(farm_pb::cmdCropsClearcdReq, opIndex, objId);
}

// Carries an animal id besides the index and object id, so it can't go through IndexObj.
void AnimalClearcdReq(int64_t opIndex, int64_t objId, int64_t animalId) {
    farm_pb::AnimalClearcdReq req;
    req.set_index(N(opIndex));
    req.set_objid(N(objId));
    req.set_animalid(N(animalId));
    Send(farm_pb::cmdAnimalClearcdReq, req);
}

void FruitTreeClearcdReq(int64_t opIndex, int64_t objId) {
    log("Network.FruitTreeClearcdReq index " + std::to_string(opIndex) + " objId " + std::to_string(objId));
    IndexObj<farm_pb::FruitTreeClearcdReq>(farm_pb::cmdFruitTreeClearcdReq, opIndex, objId);
}

void WorkshopClearSlotcdReq(int64_t opIndex, int64_t objId, int64_t taskId) {
    farm_pb::WorkshopClearSlotcdReq req;
    req.set_index(N(opIndex));
    req.set_objid(N(objId));
    req.set_taskid(N(taskId));
    Send(farm_pb::cmdWorkshopClearSlotcdReq, req);
}

void WorkshopClearBuildcdReq(int64_t opIndex, int64_t objId) {
    IndexObj<farm_pb::WorkshopClearBuildcdReq>(farm_pb::cmdWorkshopClearBuildcdReq, opIndex, objId);
}
void OrderClearCancelCdReq(int64_t opIndex, int64_t objId) {
    IndexObj<farm_pb::OrderClearCancelCdReq>(farm_pb::cmdOrderClearCancelCdReq, opIndex, objId);
}

void PlaceAdorningReq(int64_t opIndex, int64_t id, int64_t x, int64_t y) {
    farm_pb::PlaceAdorningReq req;
    req.set_index(N(opIndex));
    req.set_id(N(id));
    req.set_x(N(x));
    req.set_y(N(y));
    Send(farm_pb::cmdPlaceAdorningReq, req);
}

void ReclaimAdorningReq(int64_t opIndex, int64_t objid) {
    IndexObj<farm_pb::ReclaimAdorningReq>(farm_pb::cmdReclaimAdorningReq, opIndex, objid);
}
void FruitTreeReviveReq(int64_t opIndex, int64_t objid) {
    IndexObj<farm_pb::FruitTreeReviveReq>(farm_pb::cmdFruitTreeReviveReq, opIndex, objid);
}

void FruitTreeHelpReviveReq(int64_t opIndex, int64_t objid, int64_t uid) {
    farm_pb::FruitTreeHelpReviveReq req;
    req.set_index(N(opIndex));
    req.set_objid(N(objid));
    req.set_uid(N(uid));
    // The reply acts on this tree, not on whatever is selected when it comes.
    SendNoted(farm_pb::cmdFruitTreeHelpReviveReq, req, Note([&](RequestNote& n) { n.index = opIndex; n.uid = uid; n.objId = objid; }));
}

// Names no player in the message or in the note, unlike FruitTreeHelpReviveReq, so the note's uid
// keeps its default.
void FruitTreeActiveReviveReq(int64_t opIndex, int64_t objid) {
    farm_pb::FruitTreeActiveReviveReq req;
    req.set_index(N(opIndex));
    req.set_objid(N(objid));
    SendNoted(farm_pb::cmdFruitTreeActiveReviveReq, req, Note([&](RequestNote& n) { n.index = opIndex; n.objId = objid; }));
}

// ---- profile, achievements, chat, ship, ranking, community ---------------------------------------

void ModifyFarmNameReq(std::string_view name) {
    farm_pb::ModifyFarmNameReq req;
    req.set_name(std::string(name));
    // The reply stores the name that was sent, not what the name field holds when it comes.
    SendNoted(farm_pb::cmdModifyFarmNameReq, req, Note([&](RequestNote& n) { n.text = std::string(name); }));
}

// Keeps the requested icon in the note's value, so code handling the reply can take it from there.
void ModifyIconReq(int64_t iconid) {
    farm_pb::ModifyIconReq req;
    req.set_iconid(N(iconid));
    SendNoted(farm_pb::cmdModifyIconReq, req, Note([&](RequestNote& n) { n.value = iconid; }));
}

void ReceiveAchievementRewardReq(int64_t achId) {
    log("Network.ReceiveAchievementRewardReq id " + std::to_string(achId));
    farm_pb::ReceiveAchievementRewardReq req;
    req.set_id(N(achId));
    Send(farm_pb::cmdReceiveAchievementRewardReq, req);
}

void LookupChatmsgReq(int64_t audience) {
    farm_pb::LookupChatmsgReq req;
    req.set_audience(N(audience));
    Send(farm_pb::cmdLookupChatmsgReq, req);
}

// The audience and the text are both noted. The text is copied twice, into the message and into
// the note, because the view may refer to a buffer that changes after this call.
void SpeakReq(int64_t audience, std::string_view content) {
    farm_pb::SpeakReq req;
    req.set_audience(N(audience));
    req.set_content(std::string(content));
    SendNoted(farm_pb::cmdSpeakReq, req, Note([&](RequestNote& n) { n.value = audience; n.text = std::string(content); }));
}

void LookupBoatorderdataReq(int64_t uid) {
    farm_pb::LookupBoatorderdataReq req;
    req.set_uid(N(uid));
    // The reply names no owner: it is stored into the record of the uid asked for.
    SendNoted(farm_pb::cmdLookupBoatorderdataReq, req, Note([&](RequestNote& n) { n.uid = uid; }));
}

void BoatLoadgoodsReq(int64_t uid, int64_t objid) {
    farm_pb::BoatLoadgoodsReq req;
    req.set_uid(N(uid));
    req.set_objid(N(objid));
    SendNoted(farm_pb::cmdBoatLoadgoodsReq, req, Note([&](RequestNote& n) { n.uid = uid; n.objId = objid; }));
}

// The message carries just the object id. The note adds the local player's uid, read when the
// request is sent, or 0 when UserInfo has none. That gives it the same layout as the note of
// BoatLoadgoodsReq.
void BoatAskHelpReqobjid(int64_t objid) {
    farm_pb::BoatAskHelpReq req;
    req.set_objid(N(objid));
    SendNoted(farm_pb::cmdBoatAskHelpReq, req, Note([&](RequestNote& n) { n.uid = UserInfo::GetUID().value_or(0); n.objId = objid; }));
}

void BoatRequestLeaveReq() { Send(farm_pb::cmdBoatRequestLeaveReq, farm_pb::BoatRequestLeaveReq{}); }
void BoatRequestArrivalReq() { Send(farm_pb::cmdBoatRequestArrivalReq, farm_pb::BoatRequestArrivalReq{}); }

void BoatPointTopRankReq(int64_t type) {
    farm_pb::BoatPointTopRankReq req;
    req.set_type(N(type));
    Send(farm_pb::cmdBoatPointTopRankReq, req);
}

// For commands that carry nothing else. A command with a sub-message would still create it here,
// filled with the defaults of CommunityReqData.
void CommunityReq(int64_t cmd) { CommunityReq(cmd, CommunityReqData{}); }

// One message type serves all community commands: cmd selects the operation and the switch fills
// the sub-message belonging to it. Fields of d that the chosen command doesn't use are silently
// ignored.
void CommunityReq(int64_t cmd, const CommunityReqData& d) {
    farm_pb::CommunityReq req;
    req.set_cmd(N(cmd));
    RequestNote note;
    // All commands share one request id, so the reply id can't tell them apart in the queue. The
    // command is therefore kept in each note, even when no other field is noted.
    note.value = cmd;
    switch (cmd) {
        case 2: {
            // The pointer refers to a sub-message owned by req; it must not be deleted or used
            // after req is gone.
            auto* r = req.mutable_createreq();
            r->set_name(d.name);
            r->set_desc(d.desc);
            r->set_badge(N(d.badge));
            r->set_language(N(d.language));
            r->set_jointype(N(d.jointype));
            r->set_levellimit(N(d.levellimit));
            break;
        }
        case 3:
            // The join type isn't sent, only noted. Joining community 12 with join type 1 sends id
            // 12 and notes objId 12 and type 1, so callers must fill jointype for this command
            // too.
            req.mutable_joinreq()->set_id(N(d.id));
            note.objId = d.id;
            note.type = d.jointype;  // what the reply does depends on how the community is joined
            break;
        case 4: req.mutable_invitereq()->set_uid(N(d.uid)); break;
        case 5: req.mutable_joinpassreq()->set_id(N(d.id)); break;
        case 6: req.mutable_joinrefusereq()->set_id(N(d.id)); break;
        case 7:
            // Both calls reach the same sub-message: the first creates it and the second returns
            // it again, so id and communityid end up together.
            req.mutable_invitepassreq()->set_id(N(d.id));
            req.mutable_invitepassreq()->set_communityid(N(d.communityid));
            break;
        case 8:
            req.mutable_inviterefusereq()->set_id(N(d.id));
            req.mutable_inviterefusereq()->set_communityid(N(d.communityid));
            break;
        case 9:
            req.mutable_kickreq()->set_uid(N(d.uid));
            // The kicked player is noted because the message itself is gone once this function
            // returns.
            note.uid = d.uid;
            break;
        case 11: req.mutable_sysmsgreq()->set_msg(d.msg); break;
        case 12: req.mutable_chatmsgreq()->set_msg(d.msg); break;
        case 13:
            req.mutable_appointreq()->set_uid(N(d.uid));
            req.mutable_appointreq()->set_type(N(d.type));
            // Player and type are both noted, so the appointment can be told in full from the note
            // alone.
            note.uid = d.uid;
            note.type = d.type;
            break;
        case 14: req.mutable_searchreq()->set_nameorid(d.nameorid); break;
        case 20:
            req.mutable_lookupreq()->set_id(N(d.id));
            note.objId = d.id;  // the community whose look-up is shown takes Join
            break;
        // Sends the same settings as command 2 except the name, which is not part of an edit.
        case 21: {
            auto* r = req.mutable_editreq();
            r->set_desc(d.desc);
            r->set_badge(N(d.badge));
            r->set_language(N(d.language));
            r->set_jointype(N(d.jointype));
            r->set_levellimit(N(d.levellimit));
            break;
        }
        default: break;  // 1, 10, 15 to 19, 22 and anything else: the command alone
    }
    // The note is moved, so it must be complete by now; nothing may read it after this line.
    SendNoted(farm_pb::cmdCommunityReq, req, std::move(note));
}

}  // namespace Network
