#pragma once
// The listing popup: the player picks one of the stored goods, an amount and a unit price, and
// sends it. Over the own roadside stall (stall mode; page data: the shelf number) the goods go
// on sale on that shelf, with an advert in the newspaper when chosen (paid for in diamonds
// while the stall's advert cool-down runs, at what is left of it when the payment is confirmed,
// nothing once it is over); over the phone booth (booth mode; no page data) the choice becomes
// a buy request that friends can fill. The mode is whichever of the two screens is shown, the
// stall first. Nothing changes locally on release: the listing waits in UserInfo until its
// reply, which the screen underneath applies.
//
// Four hold-to-repeat steppers (amount and price, up and down) share one hold counter, which
// survives openings: a press steps at once and then every 0.3 s while held, with larger steps
// the longer it is held; every release sets the counter back to 1.
//
// It opens over the stall or the booth, which counted the pop-up: it counts nothing itself.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "GoodsUpWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "Title", "Capacity" (Slider), "Tabs" ("All", "Crop",
// "Processed", "Material", each with "Focus"), "Goods" ("GoodsTemplate" with Icon and Count,
// "List"), "AmountIcon", "AmountText", "PriceText", "MoneyText", "NumAdd", "NumSub",
// "MoneyAdd", "MoneySub", "MinBtn", "MaxBtn", "AdvertRow" (Box/Mark, Label), "CdRow"
// (Box/Mark, Time), "ReleaseBtn" (Label).
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Controller/UIPage.h"
#include "User/UserData.h"

class SceneObject;
struct TempGoodsData;

class GoodsUpWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "GoodsUpWindow";
    GoodsUpWindow();
    static std::unique_ptr<GoodsUpWindow> New();

    static void LoadFinish(UIPage& page);
    static bool IsActive();
    // The shelf it lists for (stall mode), 0 otherwise.
    static std::int64_t ShelfShown();

    static void ShowGoodsPanel();
    static void HideGoodsPanel();
    static void ShowCapacity();
    static void TabItemClick(SceneObject& tab);
    static void SelectGoods(SceneObject& tile);

    enum class Stepper { NumAdd = 0, NumSub = 1, MoneyAdd = 2, MoneySub = 3 };
    static void PressStepper(Stepper s);
    static void ReleaseStepper(Stepper s);
    static void ClickMinButton();
    static void ClickMaxButton();

    static void ClickIsSendAdvertisement();
    static void ClickRefreshAdvertisement();
    static void SetAdvertisementTime();
    static void ClickRelease();
    static void SendSellgoods(TempGoodsData record);

    static void ProductIconPress(SceneObject& widget);
    static void ProductIconRelease();

    // ---- the rules and the state, for the screen's tests ---------------------------------
    // The step of one repeat at that hold count.
    static std::int64_t StepSize(bool up, int holdCounter);
    // The amount a selection starts with and its maximum.
    static std::pair<std::int64_t, std::int64_t> StartAmount(bool booth, std::int64_t owned);
    struct Selection {
        std::int64_t itemid = 0;
        std::int64_t amount = 0, amountMax = 0;
        std::int64_t price = 0, priceMin = 0, priceMax = 0;
    };
    static std::optional<Selection> Current();
    static bool AdvertChoice();
    static int HoldCounter();
    static const std::vector<BackpackEntry>& ShownGoods();
};
