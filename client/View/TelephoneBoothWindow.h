#pragma once
// The phone booth: the player's buy requests in a row of slots (tab "MyDemandTab") and the
// friends' open requests with a detail and a help button (tab "AssistFriendTab"). A request
// names an item, an amount and a unit price in gold; its total leaves the gold when the server
// accepts the request and comes back when the player ends it before a friend filled it.
//
// The booth is where the booth replies and pushes are applied, whether the window is shown,
// hidden or was never built: every entry point changes the record and the money first, then
// redraws only what exists. A reply completes the request its own request noted: the start
// reply the listing it sent (it always takes the total from the gold), the end and help
// replies the request they named. The pending operation is kept for the record only.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "TelephoneBoothWindow", layer
// PopUp; nodes under "Content": "CloseBtn", "Tabs" ("MyDemandTab", "AssistFriendTab", each
// with "Focus"), "MyDemand" ("SlotTemplate", "List"), "AssistPanel" ("List" with its
// recycled "Content", "Detail"), "NameTip" (Text).
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/UIPage.h"
#include "User/UserData.h"
#include "platform/SceneGraph.h"

// The booth's pending operation: what it last asked the server to do with a slot.
enum class BoothOperationType {
    None = 0,
    StartBuying = 1,  // post a request (the listing popup)
    EndOrder = 2,     // end a request (the change popup, or a slot that is over)
};

class TelephoneBoothWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "TelephoneBoothWindow";
    TelephoneBoothWindow();
    static std::unique_ptr<TelephoneBoothWindow> New();

    // The show callback: counts the pop-up once per opening, binds the widgets on the first
    // show, scales the content in and chooses "MyDemandTab".
    static void LoadFinish(UIPage& page);
    // False before the first show, else whether the window is shown.
    static bool IsActive();
    static void SetOperationType(BoothOperationType type);
    static BoothOperationType GetOperationType();

    // ---- replies and pushes (called by Network) ------------------------------------------
    // The request `item` (in the own booth record, with its objId, addtime and state 1) was
    // accepted: its total leaves the gold and its slot shows it.
    static void StartBuyingUpdate(PhoneboothItem& item, const farm_pb::PhoneboothStartBuyingRsp& rsp);
    // The own request `objId` was ended: the gold back (buying, expired), the goods (filled)
    // or nothing (deleted); it leaves the record and its slot turns idle.
    static void EndOrderUpdate(std::int64_t objId);
    // The player filled request `objId` of friend `uid`: the goods go, the total comes in.
    static void AssistFriendUpdate(std::int64_t uid, std::int64_t objId);
    // A request changed (the record has it already); state 4: a friend's request was deleted.
    static void EventUpdateItemInfo(const farm_pb::PhoneboothOrderEvent& push);
    // Rebuilds the help list from the friends' requests (every look-up reply).
    static void LoadAssistFriendList(const google::protobuf::RepeatedPtrField<farm_pb::otherphoneboothdata>& data);

    // ---- the player's taps -----------------------------------------------------------------
    static void TabItemClick(SceneObject& tab);
    static void ClickItem(SceneObject& body);
    static void ClickAssistItem(SceneObject& row);
    static void ClickAssistFriend();
    static void PressName(SceneObject& name);
    static void ReleaseName();
    static void HidePanel();

    // ---- the own requests, for the change popup -------------------------------------------
    // Whether the own request `objId` is still buying: in the booth, neither filled nor ended,
    // and its deadline not reached.
    static bool IsBuying(std::int64_t objId);
    // Shows the own request `objId` as it is now: one whose deadline has passed turns expired
    // (as the countdown finds it) and its slot is drawn again.
    static void ShowRequest(std::int64_t objId);

    // ---- state, for the screen's tests -------------------------------------------------------
    struct HelpEntry {
        std::int64_t uid = 0;         // the friend
        PhoneboothItem data;          // the friend's request, changed in place
        ObjectRef obj;                // the row bound to it
        std::int64_t assistTime = 0;  // its deadline; 0 once expired
    };
    static const std::vector<HelpEntry>& HelpList();
    static std::size_t CountdownEntries();
    // The deadline of a request posted at `addtime`.
    static std::int64_t Deadline(std::int64_t addtime);
};
