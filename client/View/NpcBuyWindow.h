#pragma once
// The visiting buyer's offer: the buyer's line, the item and amount it wants, the gold it pays
// (`sell_price_min` x amount, never more) and what the storage holds. Sell hands the goods over
// (buying a shortfall with diamonds first), credits the gold at once and sends the buyer out;
// refuse sends it out too; wait only closes. Sale and refusal each send one NpcorderopReq.
//
// A sale completed after a purchase (ItemBuyCB) goes through only while the buyer still
// waits with the same order: a buyer gone meanwhile (the farm rebuilt) gets nothing, and the
// bought goods stay in the storage.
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
    // The purchase pop-up's callback; `cbdata` is the buyer (NpcModel*) and its order.
    void ItemBuyCB(const std::any& cbdata);
    void NotSellClick();
    void HidePanel();

private:
    struct Buyer {
        NpcModel* npc = nullptr;
        std::int64_t npcid = 0, birthtime = 0;  // the order the offer was for
    };
    SceneObject* Node(std::string_view path) const;
    void OnShow();
    void Bind();
    // The sale's steps after the goods are there: request, goods out, gold in, the buyer out.
    void Sell(NpcModel& npc);
    static void WalkOut(NpcModel& npc);
    static bool StillWaits(const Buyer& buyer);

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    NpcModel* m_npc = nullptr;
    std::optional<Vec3> m_sellPos;  // where the gold flies from
    std::vector<ObjectRef> m_portraits;
    ObjectRef m_content;
};
