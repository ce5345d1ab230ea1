#pragma once
// The change popup of a running listing. Over the own roadside stall (stall mode) it shows a
// good on sale and offers its advert (free once the stall's advert cool-down is over, or for
// diamonds while it runs) and its withdrawal for a fee; over the phone booth (booth mode) it
// shows an open buy request and offers to end it for the same fee. The mode is whichever of
// the two screens is shown, the stall first. The popup sends the request itself after setting
// the pending operation of the screen underneath, which applies the reply; the fee and the
// advert price are paid in the payment pop-up when the player confirms it. Both payments are
// for the listing shown, read by its shelf or request from the own record at the press and at
// the confirm: goods sold, or a request filled or expired, meanwhile are not paid for (the
// popup closes over the stall or booth as it is now), and the advert costs what is left of the
// cool-down at the confirm, nothing once it is over.
//
// It opens over the stall or the booth, which counted the pop-up: it counts nothing itself.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "ChangGoodsWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "Title", "Item" (Icon, Amount, Total), "DeleteBtn"
// (Fee), "AdRunning" (Text), "AdFreeBtn", "AdPaidBtn" (Time, Price).
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"

class SceneObject;

// The page data: a stall listing (shelf `id`) or a booth request (`objId`).
struct ChangGoodsData {
    std::int64_t id = 0;     // stall: the shelf number
    std::int64_t objId = 0;  // booth: the request
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t price = 0;   // gold per unit
    std::int64_t adtime = 0;  // stall: the start of the listing's advert, 0 = none
};

class ChangGoodsWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "ChangGoodsWindow";
    ChangGoodsWindow();
    static std::unique_ptr<ChangGoodsWindow> New();

    static void LoadFinish(UIPage& page);
    static bool IsActive();

    static void ShowGoods();
    // Free advert or paid advert by the stall's cool-down, with the countdown of the latter.
    static void SetCD();
    // The three actions.
    static void AdvertisementSend();
    static void AdvertisementCDSend();
    static void ClickDeleteGoods();
    static void ShowPanel();
    static void HidePanel();
    // The server refused the advert of that shelf: it may be asked for again. Until its reply,
    // an advert asked for is not asked (nor paid) again.
    static void AdvertRefused(std::int64_t shelf);
    static void ProductIconPress(SceneObject& icon);
    static void ProductIconRelease();

    // The withdrawal fee in diamonds: the second "|"-field of "delshopcost" (0, reported, when
    // there is none).
    static std::int64_t DeleteFee();
    static std::int64_t FeeOf(std::string_view delshopcost);
    // Which advert widget shows.
    enum class Advert { None, Running, Free, Paid };
    static Advert AdvertShown();
    // The end of the advert cool-down the countdown runs to (0: none).
    static std::int64_t CoolDownEnd();
};
