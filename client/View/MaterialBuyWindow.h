#pragma once
// The pop-up through which the player pays diamonds for what is missing. A screen that finds a
// cost short opens it with the missing amounts and a callback that resumes the interrupted
// action (types 1 and 2); a paid stall or booth operation opens it with a price and a callback
// that sends the operation (type 3). A purchase needs strictly more diamonds than the price; it
// takes the diamonds, credits the bought materials and tells the server (types 1 and 2), runs
// the callback and closes. With too few diamonds the currency store opens on its diamond tab
// and the window stays for a second try.
//
// The price of types 1 and 2 adds up the materials in order, rounding up to whole diamonds
// after each one: price = ceil(price + buy_price x count). It is reckoned in millionths of a
// diamond, so a product that is a whole number (0.14 x 50) is not rounded up by a binary
// fraction. A material that cannot be bought (no item record, or a buy_price of 0 or less) is
// not sold: the buy button is disabled and a press of it takes, credits and sends nothing.
//
// The callback runs after the materials are credited and before the window closes, so the
// resumed action finds the full cost in the backpack; it must not open this window again.
//
// A caller whose subject can change while the window is open (a listing sold meanwhile, a
// cool-down run out) gives its check (`subject`): the press asks it before anything is taken,
// credited or sent. A subject that no longer holds closes the window with nothing paid; one
// priced again is paid at its price now, and one that has become free costs nothing.
//
// While open the window counts once in the farm scene's pop-up counter; only an open window
// gives its count back when it closes.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "MaterialBuyWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "BuyBtn" with "Count", "SingleMaterialPanel" (Icon,
// Count), "ResourceBuyPanel/Materials" (rows of Icon and Count), "GoodsOperationPanel" (Title,
// Tips, "Materials" whose first row has Icon and Count).
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "Data/ListText.h"
#include "View/PageNodes.h"
#include "View/PaidSubject.h"
#include "platform/SceneGraph.h"

// A paid goods operation (type 3): the goods shown and the whole diamonds to pay.
struct MaterialBuyInfo {
    std::int64_t itemid = 0;
    std::int64_t count = 0;
    std::int64_t price = 0;
    std::string title;
    std::string tips;
};

// The page data, built by the caller.
struct MaterialBuyData {
    int type = 2;           // 1: one missing item, 2: missing materials, 3: a paid operation
    ConsumeList materials;  // types 1 and 2: the amounts to buy (type 1: exactly one entry)
    MaterialBuyInfo info;   // type 3
    std::function<void(const std::any& cbdata)> callback;  // after a purchase
    std::any cbdata;                                       // handed back unchanged
    std::function<void()> cancelCb;                        // after "CloseBtn"
    PaidSubject subject;                                   // asked at the press
};

class MaterialBuyWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "MaterialBuyWindow";
    static constexpr std::int64_t kMicro = 1'000'000;  // millionths of a diamond

    MaterialBuyWindow();
    static std::unique_ptr<MaterialBuyWindow> New();

    // Opens the window: ShowPage("MaterialBuyWindow", LoadFinish, data).
    static void Show(MaterialBuyData data);
    // Offers what the backpack lacks of `need` units of one item (type 1); `onBought` runs
    // after the purchase. Nothing when nothing is missing.
    static void BuyMissing(std::int64_t itemId, std::int64_t need, std::function<void()> onBought);
    static void LoadFinish(UIPage& page);

    void BuyBtnClick();
    void cancelBtnClick();
    // Closes the window; nothing unless it is open.
    void HidePanel();

    // The press handlers of the icons and rows: the item tip of that item, and its hiding.
    static void ProductIconPress(SceneObject& pressed, std::int64_t itemId);
    static void ProductIconRelease();

    // One step of the price: ceil(price + buyPrice x count), in whole diamonds.
    static std::int64_t AddMaterialPrice(std::int64_t price, double buyPrice, std::int64_t count);
    // The price of the materials, or nothing when one of them cannot be bought.
    static std::optional<std::int64_t> PriceOf(const ConsumeList& materials);

    bool IsWindowOpen() const { return m_popup.Counted(); }
    // The price shown, and whether the window offers the purchase at all.
    std::int64_t Price() const { return m_price; }
    bool Offered() const { return m_offered; }

private:
    void OnShow();
    void FillRows(SceneObject* rowsParent, const ConsumeList& materials);
    void BindIcon(SceneObject* node, std::int64_t itemId);

    PageNodes::PopupCount m_popup;
    bool m_isClosing = false;
    bool m_bound = false;
    bool m_offered = true;
    std::int64_t m_price = 0;
    ObjectRef m_content, m_buy, m_count, m_single, m_resources, m_goods;
};
