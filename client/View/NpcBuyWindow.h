#pragma once
// The visiting buyer's offer: the buyer's line, the item and amount it wants, the gold it pays
// (`sell_price_min` x amount, never more) and what the storage holds. Sell hands the goods over
// (buying a shortfall with diamonds first), credits the gold at once and sends the buyer out;
// refuse sends it out too; wait only closes. Sale and refusal each send one NpcorderopReq.
//
// The window notes its buyer and the buyer's order when it opens. A farm build (a reconnect, the
// own farm reloaded when the phone pauses the game) hides and unbinds every buyer and may bind
// the same buyer to another order while the window stays open, so Sell and Refuse act only
// while that buyer still waits with that order on the own farm and no build came between;
// otherwise they close the window with nothing sent, taken or credited. The purchase of a
// shortfall asks the same before any diamond is taken, and the sale after it once more.
//
// While open the window counts once in the farm scene's pop-up counter. No scale animation.
//
// Page: folder "UIView/popup", bundle "npcbuywindow", asset "NpcBuyWindow", layer PopUp, mode
// DoNothing; nodes under "Content": "SellBtn", "NotSellBtn", "WaitBtn", "SayContent",
// "BuyAmount", "RewardAmount", "TxtOwnAmount", "BuyIcon", "OwnIcon", the portraits "NpcIcons".
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/ModelCtrl.h"
#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class NpcModel;
struct NpcOrder;

class NpcBuyWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "NpcBuyWindow";
    static constexpr std::int64_t kCmdOk = 2, kCmdCancel = 3;  // npcorder_cmd

    NpcBuyWindow();
    static std::unique_ptr<NpcBuyWindow> New();
    static NpcBuyWindow* Instance();
    static bool IsActive();

    void Awake() override {}
    static void LoadFinish(UIPage& page);

    // The gold a buyer pays for its order; 0 when the item has no record.
    static std::int64_t PriceOf(const NpcModel& npc);

    void SellClick();
    // The purchase pop-up's callback; `cbdata` is the buyer and its order (Buyer).
    void ItemBuyCB(const std::any& cbdata);
    void NotSellClick();
    void HidePanel();

private:
    struct Buyer {
        ModelCtrl::ModelRef npc;                // gone with a farm build
        std::int64_t npcid = 0, birthtime = 0;  // the order the offer was for
    };
    SceneObject* Node(std::string_view path) const;
    void OnShow();
    void Bind();
    // The sale's steps after the goods are there: request, goods out, gold in, the buyer out.
    void Sell(NpcModel& npc);
    static void WalkOut(NpcModel& npc);
    // The buyer while it still waits with the order the offer was for on the own farm, else null.
    static NpcModel* StillWaits(const Buyer& buyer);
    // The buyer of the offer on screen still waiting, else null (logged).
    NpcModel* WaitingBuyer(const char* press) const;

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    Buyer m_buyer;                  // the buyer and the order of the offer on screen
    std::optional<Vec3> m_sellPos;  // where the gold flies from
    std::vector<ObjectRef> m_portraits;
    ObjectRef m_content;
};
