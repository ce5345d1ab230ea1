/*
 * Draws one farm's ship as a row of tiles, turns taps on them into server requests and, once a
 * request is confirmed, changes the owner's record and moves goods and rewards. The static methods
 * share one state, `m`, which LoadFinish fills with widget references before it asks for the ship.
 * SetInfo then names each tile after its box and state, and the tap handlers read that name back
 * but take the goods from the record. UpdateItem applies a confirmed box operation. SetSailPlay
 * works out what a full ship earns and parks it in `m.credit`, which FinishDeparture pays out
 * after the count-up animation, or at once when the window is hidden or closed.
 */
#include "View/ShipLoadWindow.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ListText.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/Toast.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"

namespace {

using std::int64_t;
// Item ids as they stand in a box's rewards; the same ids are used to credit the amounts and to
// launch the flying icons.
constexpr int64_t kGold = 10002, kExp = 10003, kBoatPoint = 10005;
// In any other boat state SetInfo draws no tiles and BoxToLoad finds no box.
constexpr int64_t kAtWharf = 11;

// What the window keeps between calls. It outlives a close: HidePanel resets the selection, the
// pending operation and the deadline, while the bound widgets and the tiles are used again at the
// next opening.
struct LoadState {
    bool bound = false;
    PageNodes::PopupCount count;
    // Set while HidePanel takes the window down, so a tap or a second close arriving meanwhile
    // returns at once.
    bool closing = false;
    // The uid whose ship the tiles were drawn for. It can fall behind the farm on screen, which is
    // what DrawnForAnotherFarm tests.
    int64_t owner = 0;
    // A pool that grows and is not shrunk: SetInfo hides the tiles it has no box for.
    std::vector<ObjectRef> tiles;
    ObjectRef selected;
    BoatUpdateType op = BoatUpdateType::Idle;
    // End of the loading time on the TimerCtrl clock, in seconds; 0 means none and makes the
    // countdown's loop end.
    int64_t deadline = 0;
    // The departure: set from the leave reply to the end of the window's part of it.
    bool setSail = false;
    // A held value means the payment is outstanding; CreditDeparture empties it when it pays.
    std::optional<ShipTotals> credit;  // what the departure still has to credit
    CoroutineRunner::CoroutineId countdown = 0, play = 0;
    ObjectRef content, tileTemplate, tileList, time, detail, totalsPanel, setSailBtn, helpBtn;
};
LoadState m;

ShipLoadWindow* Page() { return UIPage::FindPage<ShipLoadWindow>(ShipLoadWindow::kPageName); }
SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "ShipLoadWindow"); }
SceneObject* Detail(std::string_view part) {
    SceneObject* d = m.detail.Get();
    return d ? d->Find(part) : nullptr;
}
SceneObject* Total(std::string_view part) {
    SceneObject* t = m.totalsPanel.Get();
    return t ? t->Find(part) : nullptr;
}
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

// Empty both for a missing key and for a value that does not read as a number.
std::optional<double> Global(std::string_view key) {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey(key);
    return v ? v->AsNumber() : std::nullopt;
}
// A missing value becomes 0 and a fraction is cut off, so 2.9 gives 2.
int64_t GlobalInt(std::string_view key) { return static_cast<int64_t>(Global(key).value_or(0)); }

// `sum` / the divisor under `key`, rounded up; 0 (logged) for a missing or zero divisor.
int64_t Divided(double sum, std::string_view key) {
    const double d = Global(key).value_or(0);
    if (d == 0) {
        logWarn("ShipLoadWindow: \"" + std::string(key) + "\" is missing or 0; its total is 0");
        return 0;
    }
    return ListText::CeilWhole(sum / d);
}

// Both halves are needed: `m.owner` says whose ship is drawn, IsHomeFarm which farm is on screen.
// An unknown own uid counts as 0 here as in OwnerOnScreen, so the two agree.
bool HomeShip() { return m.owner == UserInfo::GetUID().value_or(0) && UserInfo::IsHomeFarm(); }

// The tile's box id and state, read from its name "objid_state".
struct TileKey {
    int64_t objid = 0, state = 0;
};
// The name "57_1" gives box 57 in state 1. The state is the one at the last SetItem and may be out
// of date, so anything that spends goods has to ask the record again. A name without exactly two
// numbers gives nothing.
std::optional<TileKey> KeyOf(const SceneObject* tile) {
    if (!tile) return std::nullopt;
    const auto parts = PageNodes::NameNumbers(tile->Name());
    if (!parts || parts->size() != 2) return std::nullopt;
    return TileKey{(*parts)[0], (*parts)[1]};
}

// The pointer is borrowed from `ship.orders` and must not be kept across a request, since the
// reply may bring new ship data.
BoatBox* BoxIn(BoatOrderData& ship, int64_t objid) {
    for (auto& b : ship.orders)
        if (b->objid == objid) return b.get();
    return nullptr;
}

// The record of the ship's owner: the own one, or the farm on screen while it is the owner's.
UserData* OwnerRecord(int64_t uid) {
    // The own record is tried first, so a confirmation for the player's ship still finds it while
    // another farm is on screen.
    if (UserDataPtr own = UserInfo::GetUserData(); own && own->userbase.uid == uid) return own.get();
    if (UserDataPtr cur = UserInfo::GetCurUserData(); cur && cur->userbase.uid == uid) return cur.get();
    return nullptr;
}

// That box of the owner's ship while it is still to be loaded (waiting for goods, or for help)
// with the ship at the wharf, read from the record held now; none once a friend loaded it, the
// ship left or the record is not held.
const BoatBox* BoxToLoad(int64_t owner, int64_t objid) {
    UserData* record = OwnerRecord(owner);
    if (!record || !record->boatorderdata || record->boatorderdata->boatstate != kAtWharf) return nullptr;
    const BoatBox* box = BoxIn(*record->boatorderdata, objid);
    return box && (box->state == 0 || box->state == 1) ? box : nullptr;
}

// The owner of the ship the window shows: the farm on screen's, the own one at home.
int64_t OwnerOnScreen() {
    const UserDataPtr cur = UserInfo::GetCurUserData();
    return UserInfo::IsHomeFarm() || !cur ? UserInfo::GetUID().value_or(0) : cur->userbase.uid;
}

// The window drawn again for the ship of the farm on screen: the farm may have changed under it
// (the way home of a reconnect or of a pause), and its tiles then name another ship's boxes.
void RedrawForFarm() {
    if (!ShipLoadWindow::IsActive()) return;
    m.owner = OwnerOnScreen();
    // The selection must go before the redraw: SetInfo renames the same tile objects, and a kept
    // reference would then name a box of the other ship.
    m.selected = {};
    PageNodes::SetActive(m.detail.Get(), false);
    ShipLoadWindow::SetInfo();
}

// Tiles drawn for another farm's ship than the one on screen are drawn again before a press acts
// on a box.
bool DrawnForAnotherFarm() {
    // True tells the caller to drop the tap, because the tile that was pressed may by now stand
    // for a different box.
    if (m.owner == OwnerOnScreen()) return false;
    log("ShipLoadWindow: the ship shown is no longer the farm's on screen; drawn again");
    RedrawForFarm();
    return true;
}

// Whether the window shows that record's ship now.
bool Shows(int64_t owner, const UserData* record) {
    // The owner's id alone is not enough: the tiles are drawn from the current farm's record, so
    // the changed record must be that very object for a redraw to show the change.
    return ShipLoadWindow::IsActive() && m.owner == owner && record == UserInfo::GetCurUserData().get();
}

SceneObject* TileOf(int64_t objid) {
    // Hidden tiles keep the name of their last drawing and could match an old box id, so they are
    // passed over.
    for (const ObjectRef& r : m.tiles)
        if (SceneObject* t = r.Get(); t && t->ActiveSelf())
            if (auto k = KeyOf(t); k && k->objid == objid) return t;
    return nullptr;
}

// Draws one box on a tile. On a visited farm, boxes in states 0 and 2 are grey, since a visitor
// can act on state 1 alone.
void SetItem(SceneObject& tile, const BoatBox& box) {
    const bool visited = !HomeShip();
    // Tiles are reused, so each part is switched off and its grey removed first; otherwise a tile
    // that was "Help" would keep its mark after turning to "Full".
    for (const char* part : {"Empty", "Help", "Full", "FullHelped", "HelpMark", "Helper", "Goods"}) {
        PageNodes::SetActive(tile.Find(part), false);
        PageNodes::SetGrey(tile.Find(part), false);
    }
    PageNodes::SetGrey(tile.Find("Goods/Icon"), false);
    switch (box.state) {
        case 0:
            PageNodes::SetActive(tile.Find("Empty"), true);
            PageNodes::SetGrey(tile.Find("Empty"), visited);
            break;
        case 1:
            PageNodes::SetActive(tile.Find("Help"), true);
            PageNodes::SetActive(tile.Find("HelpMark"), true);
            break;
        case 2:
            PageNodes::SetActive(tile.Find("Full"), true);
            PageNodes::SetGrey(tile.Find("Full"), visited);
            break;
        case 3:
            PageNodes::SetActive(tile.Find("FullHelped"), true);
            PageNodes::SetActive(tile.Find("Helper"), true);
            PageNodes::SetIcon(tile.Find("Helper/Icon"), box.helper.iconid);
            PageNodes::SetText(tile.Find("Helper/Level"), std::to_string(box.helper.level));
            break;
        default:
            break;
    }
    // A box without goods shows none (and cannot be loaded).
    if ((box.state == 0 || box.state == 1) && !box.materials.empty()) {
        PageNodes::SetActive(tile.Find("Goods"), true);
        PageNodes::SetIcon(tile.Find("Goods/Icon"), box.materials.front().itemid);
        PageNodes::SetText(tile.Find("Goods/Count"), std::to_string(box.materials.front().amount));
        PageNodes::SetGrey(tile.Find("Goods/Icon"), visited && box.state == 0);
    }
    // The new name keeps taps in step with the record: once box 57 is loaded by its owner, "57_0"
    // becomes "57_2" and ClickItem no longer opens it.
    tile.SetName(std::to_string(box.objid) + "_" + std::to_string(box.state));
}

// Grey is only the look of the button; ClickSetSail asks IsClickSetSail again at the tap.
void DrawSetSail() { PageNodes::SetGrey(m.setSailBtn.Get(), !UserInfo::IsClickSetSail().first); }

void DrawTotals(const ShipTotals& t) {
    PageNodes::SetText(Total("Gold"), std::to_string(t.gold));
    PageNodes::SetText(Total("Exp"), std::to_string(t.exp));
    PageNodes::SetText(Total("Points"), std::to_string(t.points));
}

// The totals cover every box whether loaded or not, so they show what a full ship would earn.
// Without a ship they read 0.
void SetOrderCount() {
    const BoatOrderData* ship = UserInfo::GetBoatorderdata();
    DrawTotals(ship ? ShipLoadWindow::FullLoadTotals(*ship) : ShipTotals{});
}

void SetHelpInfo(int64_t helps, int64_t state) {
    const int64_t limit = GlobalInt("boat_order_help_num");
    std::string caption = StringConfig::ReplaceAll(Str("shipload_help_button"), "{0}", std::to_string(helps));
    PageNodes::SetText(Find(m.helpBtn.Get(), "Text"), StringConfig::ReplaceAll(caption, "{1}", std::to_string(limit)));
    // Grey once the limit is used up or when this box has already been put up for help (state 1).
    PageNodes::SetGrey(m.helpBtn.Get(), helps >= limit || state == 1);
}

void HideDetail() {
    PageNodes::SetActive(m.detail.Get(), false);
    m.selected = ObjectRef();
}

// Credits what the departure earned, once; the icons fly from the gold total when shown.
void CreditDeparture(bool fly) {
    if (!m.credit) return;
    const ShipTotals t = *m.credit;
    // Emptied before paying, so a later call finds nothing left and the departure is not credited
    // twice.
    m.credit.reset();
    SceneObject* from = Total("Gold");
    for (auto [item, amount] : {std::pair{kGold, t.gold}, std::pair{kExp, t.exp}, std::pair{kBoatPoint, t.points}}) {
        if (amount <= 0) continue;
        CommonUtils::AddConsume(ConsumeList{{item, amount}});
        if (fly && from) MainMenu::SetShowFlyIcon(from->WorldPosition(), item, amount);
    }
    // Without flying icons the top bar is drawn again here to show the new amounts.
    if (!fly) {
        MainMenu::UpdateGoldInfo();
        MainMenu::UpdateExpInfo();
    }
}

// The end of the window's part of a departure: the credit, the close and the ship leaving.
void FinishDeparture(bool shown) {
    // The credit has to come before HidePanel, which would otherwise find `m.credit` still held
    // and finish the departure a second time.
    CreditDeparture(shown);
    m.setSail = false;
    if (shown) ShipLoadWindow::HidePanel();
    if (UserInfo::IsHomeFarm()) MainScene::ShowShipOutAnim();
}

// Counts the totals up from the plain sums to the sums with the time bonus while the remaining
// time runs down. The arguments are taken by value because the coroutine runs on after SetSailPlay
// has returned. With no time left the loop is skipped and the final totals show at once.
Coroutine PlayAnim(ShipTotals base, ShipTotals bonus, int64_t secondsLeft, int64_t departureDeadline) {
    for (int step = 2; secondsLeft > 0 && step < 20; ++step) {  // r = step / 20: 0.10 .. 0.95
        // Step 10 gives r = 0.5: a base of 100 gold with a bonus of 50 shows 125, and 7200 seconds
        // left show about 3600. Steps 2 to 19 take 18 waits of 0.1 s, about 1.8 s in all.
        const double r = step / 20.0;
        const int64_t left = departureDeadline - TimerCtrl::GetCurTime() - secondsLeft * step / 20;
        PageNodes::SetText(m.time.Get(), left > 0 ? StringConfig::GetCDTimeStr(left) : std::string());
        DrawTotals({ListText::CeilWhole(base.gold + bonus.gold * r), ListText::CeilWhole(base.exp + bonus.exp * r),
                    ListText::CeilWhole(base.points + bonus.points * r)});
        co_await WaitSeconds(0.1);
    }
    // The last step stops at 0.95 of the bonus, so the exact sums, the same ones held in
    // `m.credit`, are written here.
    DrawTotals({base.gold + bonus.gold, base.exp + bonus.exp, base.points + bonus.points});
    PageNodes::SetText(m.time.Get(), "");
    co_await WaitSeconds(0.5);
    // Cleared before FinishDeparture, whose HidePanel stops any animation still noted in `m.play`;
    // left set, this coroutine would be stopped from within itself.
    m.play = 0;
    FinishDeparture(true);
}

void StartCountdown() {
    // One countdown is enough, as it reads `m.deadline` anew each second and so follows a changed
    // deadline by itself. A deadline already passed starts none, and so sends no leave request
    // from here.
    if (CoroutineRunner::IsRunning(m.countdown) || m.deadline <= TimerCtrl::GetCurTime()) return;
    m.countdown = CoroutineRunner::Start(Page(), []() -> Coroutine {
        // Setting the deadline to 0, as HidePanel and SetSailPlay do, ends this loop at its next
        // wake. While a departure is playing, a deadline that has passed sends nothing.
        while (m.deadline != 0) {
            const int64_t now = TimerCtrl::GetCurTime();
            if (now < m.deadline) {
                PageNodes::SetText(m.time.Get(), StringConfig::GetCDTimeStr(m.deadline - now));
            } else if (!m.setSail) {
                // The loading time is over: the own ship leaves with whatever it holds.
                m.deadline = 0;
                // On a visited farm the countdown just ends; the leave request is sent for the own
                // ship alone.
                if (HomeShip()) Network::BoatRequestLeaveReq();
                break;
            }
            co_await WaitSeconds(1);
        }
    });
}

void SendLoad(int64_t owner, int64_t objid) { Network::BoatLoadgoodsReq(owner, objid); }

void PressGoods(SceneObject& icon) {
    // The box is looked up at the press rather than kept from the tap that opened the detail, so
    // the tip shows the goods the record names now.
    const auto key = KeyOf(m.selected.Get());
    const BoatBox* box = key ? UserInfo::GetBoatorderdataByObjId(key->objid) : nullptr;
    if (!box || box->materials.empty()) return;
    ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, box->materials.front().itemid, icon.WorldPosition(), {}});
}

// The goods leave, the rewards arrive: from the detail's figures when shown, else the top bar
// is drawn again.
void PayBox(const BoatBox& box, bool shown) {
    // Only the first material counts as the box's goods, here as in the drawing and in the check
    // of ClickLoad.
    if (!box.materials.empty())
        CommonUtils::DeductionConsume(ConsumeList{{box.materials.front().itemid, box.materials.front().amount}});
    for (const ItemAmount& r : box.rewards) {
        // Doubles as a filter and as the name of the detail node the icon flies from; a reward
        // with another item id is not credited here.
        const char* figure = r.itemid == kGold ? "Gold" : r.itemid == kExp ? "Exp" : r.itemid == kBoatPoint ? "Points" : nullptr;
        if (!figure || r.amount <= 0) continue;
        CommonUtils::AddConsume(ConsumeList{{r.itemid, r.amount}});
        if (SceneObject* from = shown ? Detail(figure) : nullptr) MainMenu::SetShowFlyIcon(from->WorldPosition(), r.itemid, r.amount);
    }
    if (!shown) {
        MainMenu::UpdateGoldInfo();
        MainMenu::UpdateExpInfo();
    }
}

}  // namespace

ShipLoadWindow::ShipLoadWindow()
    : UIPage("UIView/popup", "popup_common", "ShipLoadWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<ShipLoadWindow> ShipLoadWindow::New() { return std::make_unique<ShipLoadWindow>(); }

bool ShipLoadWindow::IsActive() {
    const ShipLoadWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

BoatUpdateType ShipLoadWindow::PendingOperation() { return m.op; }
int64_t ShipLoadWindow::Deadline() { return m.deadline; }
bool ShipLoadWindow::IsSetSail() { return m.setSail; }

ShipTotals ShipLoadWindow::FullLoadTotals(const BoatOrderData& ship) {
    double gold = 0, exp = 0;
    for (const auto& box : ship.orders)
        for (const ItemAmount& r : box->rewards) {
            // Ship points among the rewards are not summed, so the point reward UpdateItem adds to
            // a helped box does not change the totals.
            if (r.itemid == kGold) gold += static_cast<double>(r.amount);
            if (r.itemid == kExp) exp += static_cast<double>(r.amount);
        }
    ShipTotals t;
    t.gold = Divided(gold, "boat_order_full_load_reward_param");
    t.exp = Divided(exp, "boat_order_full_load_reward_param");
    // Taken from the gold total already rounded, so that total must be set first. With divisors
    // 100 and 2, a gold sum of 250 gives 2.5, rounded to 3 gold, then 1.5, rounded to 2 points.
    t.points = Divided(static_cast<double>(t.gold), "boat_order_point_param");
    return t;
}

ShipTotals ShipLoadWindow::TimeBonus(const ShipTotals& totals, int64_t secondsLeft) {
    if (secondsLeft <= 0) return {};
    // Integer division rounds up to whole hours: 1 and 3600 seconds give 1, 3601 gives 2.
    const double hours = static_cast<double>((secondsLeft + 3599) / 3600);  // every started hour
    const double factor = Global("boat_order_time_reward_param").value_or(0);
    // With 3601 seconds left, a factor of 0.25 and a total of 5 the product is 2 * 0.25 * 5 = 2.5,
    // so the bonus is 3. A missing factor gives no bonus.
    auto bonus = [&](int64_t x) { return ListText::CeilWhole(hours * factor * static_cast<double>(x)); };
    return {bonus(totals.gold), bonus(totals.exp), bonus(totals.points)};
}

void ShipLoadWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    m.count.Open();
    if (!m.bound) {
        m.bound = true;
        SceneObject* content = PageNodes::Find(page, "Content");
        m.content = ObjectRef(content);
        m.tileTemplate = ObjectRef(Find(content, "Boxes/Template"));
        m.tileList = ObjectRef(Find(content, "Boxes/List"));
        m.time = ObjectRef(Find(content, "Time"));
        m.detail = ObjectRef(Find(content, "Detail"));
        m.totalsPanel = ObjectRef(Find(content, "Totals"));
        m.setSailBtn = ObjectRef(Find(content, "SetSailBtn"));
        m.helpBtn = ObjectRef(Find(content, "Detail/HelpBtn"));
        // The template is only copied from; SetInfo switches the copies on one by one.
        PageNodes::SetActive(m.tileTemplate.Get(), false);
        PageNodes::BindClick(Find(content, "CloseBtn"), [] { HidePanel(); });
        PageNodes::BindClick(Find(content, "Detail/LoadBtn"), [] { ClickLoad(); });
        PageNodes::BindClick(m.setSailBtn.Get(), [] { ClickSetSail(); });
        PageNodes::BindClick(m.helpBtn.Get(), [] { ClickHelp(); });
        PageNodes::BindPress(Find(content, "Detail/GoodsIcon"), &PressGoods, [](SceneObject&) { ProductInfoTips::HideObj(); });
    }
    page.rootObject->SetActive(true);
    PageNodes::SetActive(m.detail.Get(), false);
    PageNodes::ScaleIn(m.content.Get());
    // Set before the request goes out, since the drawing and the taps judge by it whose ship this
    // is. No box is drawn here: the tiles stay as they were until SetInfo runs.
    m.owner = OwnerOnScreen();
    Network::LookupBoatorderdataReq(m.owner);
}

void ShipLoadWindow::SetInfo() {
    if (!IsActive()) return;
    const BoatOrderData* ship = UserInfo::GetBoatorderdata();
    std::size_t shown = 0;
    // A missing ship, or one away from the wharf, leaves `shown` at 0, so the loop further down
    // hides all tiles.
    if (ship && ship->boatstate == kAtWharf) {
        // A start at 1000 with a loading time of 600 gives 1600.
        m.deadline = ship->starttime + GlobalInt("boat_order_loading_goods_time");
        StartCountdown();
        for (const auto& box : ship->orders) {
            // A tile is cloned only when the pool is too short: after a ship of 6 boxes, one of 4
            // reuses the first four and hides the other two.
            if (shown >= m.tiles.size()) {
                SceneObject* templ = m.tileTemplate.Get();
                SceneObject* list = m.tileList.Get();
                if (!templ || !list) break;
                SceneObject& tile = PageNodes::CopyRow(*templ, list);
                // The handler holds the tile and not a box, because the same tile may stand for
                // another box after the next drawing; ClickItem reads the id from the name.
                PageNodes::BindClick(&tile, [ref = ObjectRef(&tile)] {
                    if (SceneObject* t = ref.Get()) ClickItem(*t);
                });
                m.tiles.emplace_back(&tile);
            }
            if (SceneObject* tile = m.tiles[shown].Get()) {
                tile->SetActive(true);
                SetItem(*tile, *box);
            }
            ++shown;
        }
    }
    for (std::size_t i = shown; i < m.tiles.size(); ++i) PageNodes::SetActive(m.tiles[i].Get(), false);
    DrawSetSail();
    const bool home = HomeShip();
    PageNodes::SetActive(m.totalsPanel.Get(), home);
    PageNodes::SetActive(m.setSailBtn.Get(), home);
    // At home the help button is left alone here; ClickItem shows it when a box is chosen.
    if (!home) PageNodes::SetActive(m.helpBtn.Get(), false);
    SetOrderCount();
}

void ShipLoadWindow::ClickItem(SceneObject& tile) {
    if (m.closing || DrawnForAnotherFarm()) return;
    const auto key = KeyOf(&tile);
    if (!key) return;
    const bool home = HomeShip();
    // At home a loaded box (2 or 3) does not open; on a visit only a box put up for help (1) does.
    if (home ? (key->state == 2 || key->state == 3) : key->state != 1) return;
    m.selected = ObjectRef(&tile);
    PageNodes::SetActive(m.detail.Get(), true);
    const BoatBox* box = UserInfo::GetBoatorderdataByObjId(key->objid);
    if (!box) return;
    const bool goods = !box->materials.empty();
    PageNodes::SetActive(Detail("GoodsIcon"), goods);
    if (goods) {
        const ItemAmount& need = box->materials.front();
        PageNodes::SetIcon(Detail("GoodsIcon"), need.itemid);
        // Held against needed, such as "12/20".
        PageNodes::SetText(Detail("GoodsCount"), std::to_string(UserInfo::GetAmountInBackpack(need.itemid)) + "/" +
                                                     std::to_string(need.amount));
    } else {
        PageNodes::SetText(Detail("GoodsCount"), "");
    }
    // The amount of the first reward with that item id, 0 without one.
    auto reward = [&](int64_t item) {
        for (const ItemAmount& r : box->rewards)
            if (r.itemid == item) return r.amount;
        return int64_t{0};
    };
    PageNodes::SetText(Detail("Gold"), std::to_string(reward(kGold)));
    PageNodes::SetText(Detail("Exp"), std::to_string(reward(kExp)));
    if (home) {
        PageNodes::SetActive(m.helpBtn.Get(), true);
        const BoatOrderData* ship = UserInfo::GetBoatorderdata();
        SetHelpInfo(ship ? ship->helps : 0, box->state);
        PageNodes::SetActive(Detail("Points"), false);
    } else {
        PageNodes::SetActive(m.helpBtn.Get(), false);
        PageNodes::SetActive(Detail("Points"), true);
        // The points depend on the visitor's own level. They are not among the box's rewards yet;
        // UpdateItem adds them once the load is confirmed.
        PageNodes::SetText(Detail("Points"), std::to_string(UserLevelInfo::GetBoatPoint(UserInfo::GetLevel()).value_or(0)));
    }
}

void ShipLoadWindow::ClickLoad() {
    if (m.closing || DrawnForAnotherFarm()) return;
    const auto key = KeyOf(m.selected.Get());
    if (!key || (key->state != 0 && key->state != 1)) return;
    // The tile names the box; whether it is still to be loaded is the record's to say.
    const BoatBox* box = BoxToLoad(m.owner, key->objid);
    if (!box) {
        log("ShipLoadWindow: box " + std::to_string(key->objid) + " is no longer to be loaded");
        return;
    }
    if (box->materials.empty()) {
        logWarn("ShipLoadWindow: box " + std::to_string(key->objid) + " names no goods; nothing to load");
        return;
    }
    // Chosen from the record's state and not the tile's, since a box drawn in state 0 may have
    // been put up for help since.
    m.op = box->state == 0 ? BoatUpdateType::LoadOwn : BoatUpdateType::LoadHelped;
    // Copied out of the shared state because the purchase callback may run after the window has
    // moved on to another ship or selection.
    const int64_t owner = m.owner, objid = key->objid;
    const ConsumeList missing =
        CommonUtils::CheckConsumeEnough(ConsumeList{{box->materials.front().itemid, box->materials.front().amount}});
    // CheckConsumeEnough returns what is lacking, so an empty list means the load can be sent
    // right away; otherwise it is sent from the purchase callback.
    if (missing.empty()) {
        SendLoad(owner, objid);
        return;
    }
    MaterialBuyData data;
    data.type = 2;
    data.materials = missing;
    data.callback = [owner, objid](const std::any&) { SendLoad(owner, objid); };
    // What the goods are bought for: this box, still to be loaded (a friend may load it, or the
    // ship leave, while the pop-up is open).
    data.subject.check = PaidSubject::While([owner, objid] { return BoxToLoad(owner, objid) != nullptr; });
    data.subject.gone = &RedrawForFarm;
    MaterialBuyWindow::Show(std::move(data));
}

void ShipLoadWindow::ClickHelp() {
    if (m.closing || !HomeShip()) return;
    const auto key = KeyOf(m.selected.Get());
    const BoatOrderData* ship = UserInfo::GetBoatorderdata();
    if (!key || !ship) return;
    m.op = BoatUpdateType::AskHelp;
    if (ship->helps >= GlobalInt("boat_order_help_num")) return;
    // The request names the box but no owner, which is why the tap is refused above unless the own
    // ship is shown. A box already in state 1 gets a toast instead of a second request.
    if (key->state == 0) {
        Network::BoatAskHelpReqobjid(key->objid);
        return;
    }
    SceneObject* btn = m.helpBtn.Get();
    Toast::ShowToast(ToastKind::Interface, btn ? btn->WorldPosition() : Vec3{}, Str("shipload_already_help"));
}

void ShipLoadWindow::ClickSetSail() {
    if (m.closing || !HomeShip()) return;
    const auto [allowed, empty] = UserInfo::IsClickSetSail();
    if (!allowed) return;
    // With no empty box the ship leaves without a question; otherwise the player first confirms a
    // dialog that states the arrival time.
    if (empty == 0) {
        Network::BoatRequestLeaveReq();
        return;
    }
    DialogData d;
    d.type = 2;
    d.title = Str("shipload_dialog_title");
    d.content = StringConfig::ReplaceAll(Str("shipload_dialog_content"), "{0}",
                                         StringConfig::GetCDTimeStr(GlobalInt("boat_order_arrival_time")));
    d.submitCB = [] { Network::BoatRequestLeaveReq(); };
    DialogPanel::Show(std::move(d));
}

void ShipLoadWindow::UpdateItem(const BoatBoxAction& action) {
    log("ShipLoadWindow.UpdateItem(" + std::to_string(static_cast<int>(action.type)) + ", " + std::to_string(action.uid) +
        ", " + std::to_string(action.objid) + ")");
    UserData* record = OwnerRecord(action.uid);
    if (!record || !record->boatorderdata) {
        logWarn("ShipLoadWindow: the ship of " + std::to_string(action.uid) + " is not held; the confirmation of box " +
                std::to_string(action.objid) + " is dropped");
        return;
    }
    BoatOrderData& ship = *record->boatorderdata;
    // Decides only what is drawn and where icons fly from; the record is changed and paid for
    // either way.
    const bool shown = Shows(action.uid, record);
    BoatBox* box = BoxIn(ship, action.objid);
    if (!box) {
        logWarn("ShipLoadWindow: box " + std::to_string(action.objid) + " is no longer in the ship");
        if (shown) DrawSetSail();
        return;
    }
    // The state before the change guards against a repeated reply: a box already in 2 or 3 enters
    // neither branch, so nothing is paid again.
    const int64_t before = box->state;
    if (action.type == BoatUpdateType::AskHelp) {
        if (before == 0) {
            box->state = 1;
            // Counted only on the step from 0 to 1, so a repeated confirmation does not use up
            // another help.
            ++ship.helps;
        }
    } else if (before == 0 || before == 1) {
        // The box's state, not the action's type, decides between a plain load (0 to 2) and a
        // helped one (1 to 3).
        if (before == 1) {
            box->state = 3;
            if (const UserBase* self = UserInfo::GetUserBaseData()) box->helper = *self;
            MainScene::SetShipHelpTip();
            // Must be added before PayBox, which credits whatever the box's rewards hold.
            box->rewards.push_back({kBoatPoint, UserLevelInfo::GetBoatPoint(UserInfo::GetLevel()).value_or(0)});
        } else {
            box->state = 2;
        }
        PayBox(*box, shown);
    }
    if (box->state == before) log("ShipLoadWindow: box " + std::to_string(box->objid) + " was already confirmed");
    // The record is complete at this point; what follows only redraws.
    if (!shown) return;
    const auto selected = KeyOf(m.selected.Get());
    // Compared by box id, because the state in the tile's name may differ from the one just
    // stored.
    const bool isSelected = selected && selected->objid == box->objid;
    if (SceneObject* tile = TileOf(box->objid)) SetItem(*tile, *box);
    if (action.type == BoatUpdateType::AskHelp) {
        if (isSelected) SetHelpInfo(ship.helps, box->state);
    } else if (isSelected) {
        // A loaded box has nothing more to offer, so its detail closes; a detail open for another
        // box stays.
        HideDetail();
    }
    SetOrderCount();
    DrawSetSail();
}

void ShipLoadWindow::BoatHelpBoxEvent(int64_t boxid, const UserBase& helper) {
    SceneObject* tile = TileOf(boxid);
    BoatBox* box = tile ? UserInfo::GetBoatorderdataByObjId(boxid) : nullptr;
    // Without a visible tile for the box there is nothing to redraw.
    if (!box) return;
    box->state = 3;
    box->helper = helper;
    MainScene::SetShipHelpTip();
    SetItem(*tile, *box);
}

void ShipLoadWindow::SetSailPlay() {
    const UserDataPtr own = UserInfo::GetUserData();
    if (!own || !own->boatorderdata) {
        logWarn("ShipLoadWindow: a departure without the own ship; nothing is credited");
        return;
    }
    const BoatOrderData& ship = *own->boatorderdata;
    // The departure is animated only if the window shows the own ship; over a visited farm's ship
    // it is credited without the animation.
    const bool shown = IsActive() && m.owner == own->userbase.uid;
    std::size_t full = 0;
    for (const auto& box : ship.orders)
        if (box->state == 2 || box->state == 3) ++full;
    // Both kinds of loaded box count, 2 by the owner and 3 by a helper, and one unloaded box is
    // enough to lose the totals.
    if (full != ship.orders.size()) {
        // An empty or partly loaded ship earns nothing on leaving.
        if (shown) HidePanel();
        if (UserInfo::IsHomeFarm()) MainScene::ShowShipOutAnim();
        return;
    }
    const ShipTotals base = FullLoadTotals(ship);
    const int64_t departureDeadline = ship.starttime + GlobalInt("boat_order_loading_goods_time");
    // Held at 0 once the loading time is over, so TimeBonus gives nothing for a late departure.
    const int64_t left = std::max<int64_t>(departureDeadline - TimerCtrl::GetCurTime(), 0);
    const ShipTotals bonus = TimeBonus(base, left);
    // Stored before the animation starts, so closing the window halfway still pays the full amount
    // through HidePanel.
    m.credit = ShipTotals{base.gold + bonus.gold, base.exp + bonus.exp, base.points + bonus.points};
    if (!shown) {
        FinishDeparture(false);
        return;
    }
    m.setSail = true;
    // Ends the countdown, which would otherwise write over the time text that PlayAnim runs down.
    m.deadline = 0;
    if (m.play) CoroutineRunner::Stop(m.play);
    m.play = CoroutineRunner::Start(Page(), PlayAnim(base, bonus, left, departureDeadline));
}

void ShipLoadWindow::HidePanel() {
    // A window not counted as open has nothing to close, so a second call does not lower the
    // pop-up counter again.
    if (m.closing || !m.count.Counted()) return;
    m.closing = true;
    // Stopped first, so the animation cannot reach its own FinishDeparture after the window has
    // closed.
    if (m.play) CoroutineRunner::Stop(m.play);
    m.play = 0;
    if (ShipLoadWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
    PageNodes::SetActive(m.detail.Get(), false);
    m.count.Close();
    for (const char* part : {"Gold", "Exp", "Points"}) PageNodes::SetText(Total(part), "");
    m.op = BoatUpdateType::Idle;
    m.selected = ObjectRef();
    m.deadline = 0;
    // Lifted before the departure is finished below; that call passes false, so it does not come
    // back into HidePanel.
    m.closing = false;
    // Closed in the middle of a departure: the rest of it is credited at once.
    if (m.credit) FinishDeparture(false);
}
