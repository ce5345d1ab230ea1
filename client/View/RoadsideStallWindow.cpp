/*
 * Shows the roadside stall of the farm on screen, the player's own or a friend's, and carries its
 * actions from a tap to the reply. Opening draws the shelves from the stall data and plans the two
 * friend arrows. A tap reads the shelf number from the tile's name, then opens a window or sends a
 * request; the stall data, gold and goods change only when the reply handlers run. All of this
 * shares one file-wide state, including the owner the tiles were drawn for and the purchases still
 * awaiting a reply. Since the farm can change while the window is open, taps and replies compare
 * owners before they act on a shelf.
 */
#include "View/RoadsideStallWindow.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/ChangGoodsWindow.h"
#include "View/DialogPanel.h"
#include "View/FriendBookWindow.h"
#include "View/GoodsUpWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/TopUpWindow.h"
#include "platform/SplitText.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

using std::int64_t;
constexpr int64_t kDiamond = 10001;
constexpr int64_t kGold = 10002;
// Part of the tile names: DrawTile writes it and ParseTileName compares with it, so both must use
// this constant.
constexpr std::string_view kIdle = "Idel";

// A purchase in flight: what the listing cost and gave when it was bought.
struct Purchase {
    int64_t owner = 0;
    int64_t shelfid = 0;
    int64_t itemid = 0;
    int64_t amount = 0;
    // Price of one unit; the whole listing costs price * amount.
    int64_t price = 0;
};

struct StallState {
    bool bound = false;
    PageNodes::PopupCount count;
    StallOperationType op = StallOperationType::None;
    int64_t pendingShelf = 0;  // the shelf tapped last (for the record; replies use their notes)
    // Counted from 1 in the friend list; 0 stands for the home farm.
    int friendPosition = 0;
    // List positions counted from 1, with 0 for no friend. The uids beside them are what a press
    // uses.
    int leftTarget = 0, rightTarget = 0;
    int64_t leftUid = 0, rightUid = 0;  // the friends the arrows show
    int64_t drawnFor = 0;               // the owner of the stall the tiles show
    std::map<int64_t, Purchase> purchases;  // by the listing's objId
    std::vector<ObjectRef> tiles;            // tile n shows shelf n + 1
    ObjectRef content, title, left, right, shelfList, tileTemplate, friendSlot, diamondSlot;
};
StallState m;

RoadsideStallWindow* Page() { return UIPage::FindPage<RoadsideStallWindow>(RoadsideStallWindow::kPageName); }
// True once the page is loaded and its nodes are looked up, even while it is hidden; IsActive
// tells whether it is showing.
bool Built() {
    const RoadsideStallWindow* page = Page();
    return page && page->rootObject && m.bound;
}

SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "RoadsideStallWindow"); }

std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }
std::string With(std::string_view key, std::string_view v0) { return StringConfig::ReplaceAll(Str(key), "{0}", v0); }


// Searches by id, since list order need not follow shelf numbers. A shelf without an entry gives
// null, which DrawTile shows as idle. The stall keeps ownership of the result.
RoadsideShelf* ShelfOf(RoadsideShop* shop, int64_t id) {
    if (!shop) return nullptr;
    for (auto& s : shop->roadsideshop)
        if (s->id == id) return s.get();
    return nullptr;
}
// The player's own stall whichever farm is on screen. Replies about own shelves use it, while
// drawing reads the stall of the farm shown.
RoadsideShop* OwnStall() {
    FarmData* farm = UserInfo::GetFarmData();
    return farm ? &farm->roadsideshop : nullptr;
}
// An emptied shelf keeps its item object with item id 0, so a present item alone does not mean
// goods.
bool HasGoods(const RoadsideShelf* shelf) { return shelf && shelf->item && shelf->item->itemid > 0; }

// Clears the listing in place: the shelf entry stays in the list and, with item id 0, no longer
// counts as having goods.
void EmptyItem(RoadsideShopItem& item) {
    item.itemid = 0;
    item.amount = 0;
    item.price = 0;
    item.adtime = 0;
    item.state = 0;
    item.buyer.reset();
}

// Callers pass null when no tile of this window belongs to the reward.
void FlyIcon(const SceneObject* from, int64_t itemId, int64_t count) {
    MainMenu::ShowFlyIcon(PageNodes::ScreenPoint(from), itemId, count, false);
}

// Shelf 1 is at index 0. Numbers below 1 or past the tiles made so far give null, so callers can
// ask for a shelf that has not been drawn.
SceneObject* Tile(int64_t shelf) {
    if (shelf < 1 || static_cast<std::size_t>(shelf) > m.tiles.size()) return nullptr;
    return m.tiles[static_cast<std::size_t>(shelf - 1)].Get();
}

void SetName(SceneObject* node, std::string_view text, float fallbackWidth = 200) {
    if (!node) return;
    Text* t = node->GetComponent<Text>();
    if (!t) return;
    // The name is fitted to the node's own width; the fallback serves only nodes without a
    // rectangle.
    const float width = node->HasRect() ? node->RectSize().x : fallbackWidth;
    UserInfo::GetUserName(t, text, width);
}

// One tile from its shelf entry (null: an idle shelf).
void DrawTile(const RoadsideShelf* entry, SceneObject& tile, int64_t n) {
    const bool home = UserInfo::IsHomeFarm();
    tile.SetActive(true);
    UIButton& press = tile.GetOrAddComponent<UIButton>();
    press.buttonScale = 0.9f;
    SceneObject* details = tile.Find("Details");
    SceneObject* icon = tile.Find("Details/Icon");
    // Tiles are reused for other shelves' states and other farms, so what an earlier drawing may
    // have greyed or shown is reset before the state is chosen.
    PageNodes::SetActive(tile.Find("Idle"), false);
    PageNodes::SetGrey(icon, false);
    PageNodes::SetGrey(tile.Find("Details/LockBg"), false);
    PageNodes::SetGrey(&tile, false);
    if (!HasGoods(entry)) {
        // The suffix makes a later tap open the listing window. The idle picture appears at home
        // only; a visitor sees an empty tile.
        tile.SetName(std::to_string(n) + "_" + std::string(kIdle));
        PageNodes::SetActive(details, false);
        PageNodes::SetActive(tile.Find("Idle"), home);
        return;
    }
    const RoadsideShopItem& item = *entry->item;
    PageNodes::SetActive(details, true);
    for (const char* part : {"Details/PricePanel", "Details/SoldPanel", "Details/AdBadge", "Details/LockPanel",
                             "Details/Overlay", "Details/Icon"})
        PageNodes::SetActive(tile.Find(part), false);
    SceneObject* amount = tile.Find("Details/Amount");
    PageNodes::SetText(amount, "");
    PageNodes::SetText(tile.Find("Details/PricePanel/Price"), "");
    PageNodes::SetIcon(icon, item.itemid);
    const std::string amountText = std::to_string(item.amount) + "X";
    // State 1 is a listing for sale. Any other state counts as sold, drawn with its buyer at home
    // and greyed out for a visitor.
    if (item.state == 1) {
        PageNodes::SetActive(icon, true);
        const auto [unlocked, level] = ItemInfo::UnlockLevel(item.itemid);
        if (unlocked) {
            PageNodes::SetActive(tile.Find("Details/PricePanel"), true);
            PageNodes::SetText(amount, amountText);
            // The total, not the unit price: 5 pieces at 12 each show "5X" and "60".
            PageNodes::SetText(tile.Find("Details/PricePanel/Price"), std::to_string(item.price * item.amount));
            // An advert time of 0 means none was placed. The badge stays up to and including the
            // second at which the age equals the configured duration.
            const int64_t age = TimerCtrl::GetCurTime() - item.adtime;
            PageNodes::SetActive(tile.Find("Details/AdBadge"), item.adtime > 0 && age <= RoadsideStallWindow::Setting("adtime:i"));
        } else {
            PageNodes::SetActive(tile.Find("Details/LockPanel"), true);
            PageNodes::SetGrey(icon, true);
            PageNodes::SetGrey(tile.Find("Details/LockBg"), true);
            PageNodes::SetGrey(&tile, true);
            PageNodes::SetText(tile.Find("Details/LockPanel/Text"), With("roadsidestall_level_unlock", std::to_string(level)));
        }
    } else if (home) {
        PageNodes::SetActive(tile.Find("Details/SoldPanel"), true);
        // A sold listing without a recorded buyer is drawn with the defaults of an empty user.
        const UserBase buyer = item.buyer.value_or(UserBase{});
        SetName(tile.Find("Details/SoldPanel/Name"), buyer.farmname);
        PageNodes::SetText(tile.Find("Details/SoldPanel/Level"), std::to_string(buyer.level));
        PageNodes::SetIcon(tile.Find("Details/SoldPanel/Icon"), buyer.iconid);
        PageNodes::SetText(tile.Find("Details/SoldPanel/Total"), std::to_string(item.price * item.amount));
    } else {
        PageNodes::SetActive(icon, true);
        PageNodes::SetText(amount, amountText);
        PageNodes::SetActive(tile.Find("Details/Overlay"), true);
        PageNodes::SetGrey(icon, true);
        PageNodes::SetGrey(&tile, true);
        PageNodes::SetGrey(tile.Find("Details/Overlay"), true);
        // Undoes the 0.9 set above, so a sold listing does not shrink when a visitor presses it.
        press.buttonScale = 1.0f;
    }
    // The plain number also removes an older idle suffix: tile "3_Idel" becomes "3" once shelf 3
    // has goods.
    tile.SetName(std::to_string(n));
}

SceneObject* MakeTile(int64_t n) {
    // Makes the tiles missing up to this number and keeps existing ones. Each gets its click
    // handler once, when made; the handler reads the tile's name at the press, so later redraws
    // need no new binding.
    while (m.tiles.size() < static_cast<std::size_t>(n)) {
        SceneObject* templ = m.tileTemplate.Get();
        SceneObject* list = m.shelfList.Get();
        if (!templ || !list) return nullptr;
        SceneObject& tile = PageNodes::CopyRow(*templ, list, true);
        UiFuncUtil::AddUIButtonOnclick(&tile, [](SceneObject& t) { RoadsideStallWindow::ClickStallCommodityItem(t); });
        m.tiles.emplace_back(&tile);
    }
    return Tile(n);
}

// Draws from the farm on screen, so callers first make sure the shelf belongs to it. It makes no
// tiles: a number not drawn yet is ignored.
void RedrawTile(int64_t n) {
    if (!Built()) return;
    if (SceneObject* tile = Tile(n)) DrawTile(ShelfOf(UserInfo::GetRoadsideShopdData(), n), *tile, n);
}

void DrawFriendSlot() {
    SceneObject* slot = m.friendSlot.Get();
    if (!slot) return;
    slot->SetActive(true);
    const FriendList* friends = FriendInfo::GetFormalList();
    const int64_t f = friends ? static_cast<int64_t>(friends->size()) - 1 : 0;
    const int64_t needed =
        RoadsideStallWindow::FriendsNeeded(UserInfo::GetRoadsideshopFriendOpenNum(), f, RoadsideStallWindow::Setting("friends_add_shop_num:i"));
    PageNodes::SetText(slot->Find("Notice"), With("roadsidestall_friend_add_slot", std::to_string(needed)));
}

void DrawDiamondSlot(const RoadsideShop& shop) {
    SceneObject* slot = m.diamondSlot.Get();
    if (!slot) return;
    // The offer is for the shelf after the last open one. Without a price for it there is nothing
    // more to buy, and the slot is hidden.
    const std::optional<int64_t> price = RoadsideStallWindow::ShelfPrice(shop.shelves + 1);
    slot->SetActive(price.has_value());
    if (price) PageNodes::SetText(slot->Find("Price"), std::to_string(*price));
}

// Positions start at 1, so 0 and positions past a shortened list give null.
const FriendEntry* FriendAt(int position) {
    const FriendList* friends = FriendInfo::GetFormalList();
    if (!friends || position < 1 || static_cast<std::size_t>(position) > friends->size()) return nullptr;
    return (*friends)[static_cast<std::size_t>(position - 1)].get();
}

void DrawArrow(SceneObject* arrow, int position) {
    const FriendEntry* f = FriendAt(position);
    if (!arrow || !f) return;
    PageNodes::SetIcon(arrow->Find("Icon"), f->ubase.iconid);
    PageNodes::SetText(arrow->Find("Level"), std::to_string(f->ubase.level));
    SetName(arrow->Find("Name"), f->ubase.farmname);
}

int64_t UidAt(int position) {
    const FriendEntry* f = FriendAt(position);
    return f ? f->ubase.uid : 0;
}

// The arrow visits the friend it shows, while that one is still a friend.
void GoToFriend(SceneObject* arrow, int64_t uid) {
    if (!UserInfo::IsTutorialEnd()) {
        if (arrow) MainMenu::ShowSceneToast(arrow->WorldPosition(), Vec2{0, 80}, Str("guide_desc_26"));
        return;
    }
    // The uid was stored when the arrow was drawn, as the list may have changed since. If that
    // friend is gone, the arrows are planned again instead of visiting whoever now has the
    // position.
    if (uid == 0 || !FriendInfo::GetFriendInfo(static_cast<int64_t>(FriendType::FORMAL), uid)) {
        log("RoadsideStallWindow: the arrow's friend is no longer a friend; nothing visited");
        RoadsideStallWindow::SetArrowIndex();
        return;
    }
    // Closing comes before the visit because HidePanel looks at the farm on screen to decide on
    // the tutorial step.
    RoadsideStallWindow::HidePanel();
    CommonUtils::VisitOtherFarmRoadsideStall(uid);
}

// Whether shelf `n` of `owner`'s stall, the stall on screen, still offers that listing.
bool StillForSale(int64_t owner, int64_t n, int64_t objId) {
    const UserDataPtr shown = UserInfo::GetCurUserData();
    if (!shown || shown->userbase.uid != owner) return false;
    const RoadsideShelf* shelf = ShelfOf(UserInfo::GetRoadsideShopdData(), n);
    // The shelf number is not enough: the shelf may have been emptied and filled with another
    // listing, which has a different objId.
    return HasGoods(shelf) && shelf->item->objId == objId && shelf->item->state == 1;
}

// The window drawn again for the farm now on screen: its shelves, arrows and title (the farm may
// have changed under it: the way home of a reconnect or of a pause).
void RedrawForFarm() {
    // Goes through the show callback, which activates the page; the check for a visible window
    // keeps a closed one from opening again.
    if (RoadsideStallWindow* page = Page(); page && RoadsideStallWindow::IsActive()) RoadsideStallWindow::LoadFinish(*page);
}

void SendPurchase(int64_t owner, int64_t shelf, const RoadsideShopItem& item) {
    // Noted before the request goes out, so the reply finds it. The values are copied because the
    // shelf can change before then.
    m.purchases[item.objId] = Purchase{owner, shelf, item.itemid, item.amount, item.price};
    Network::BuygoodsReq(owner, item.objId, shelf);
}

}  // namespace

RoadsideStallWindow::RoadsideStallWindow()
    : UIPage("UIView/popup", "popup_common", "RoadsideStallWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<RoadsideStallWindow> RoadsideStallWindow::New() { return std::make_unique<RoadsideStallWindow>(); }

bool RoadsideStallWindow::IsActive() {
    const RoadsideStallWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

void RoadsideStallWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    m.count.Open();
    // Nodes and handlers are set up on the first showing only; later ones reuse them.
    if (!m.bound) {
        m.bound = true;
        SceneObject* content = PageNodes::Find(page, "Content");
        m.content = ObjectRef(content);
        m.title = ObjectRef(Find(content, "Title"));
        m.left = ObjectRef(Find(content, "LeftArrow"));
        m.right = ObjectRef(Find(content, "RightArrow"));
        m.shelfList = ObjectRef(Find(content, "ShelfList"));
        m.tileTemplate = ObjectRef(Find(content, "TileTemplate"));
        m.friendSlot = ObjectRef(Find(content, "ShelfList/FriendSlot"));
        m.diamondSlot = ObjectRef(Find(content, "ShelfList/DiamondSlot"));
        PageNodes::SetActive(m.tileTemplate.Get(), false);
        PageNodes::BindClick(Find(content, "CloseBtn"), [] { HidePanel(); });
        PageNodes::BindClick(m.left.Get(), [] { ClickLeftArrow(); });
        PageNodes::BindClick(m.right.Get(), [] { ClickRightArrow(); });
        PageNodes::BindClick(Find(content, "ShelfList/FriendSlot/AddBtn"), [] { ClickFriendAdd(); });
        PageNodes::BindClick(m.diamondSlot.Get(), [] { ClickDiamondAdd(); });
    }
    page.rootObject->SetActive(true);
    ShowPanel();
    // The zero also stops a loop: with the window active and another owner still noted,
    // ShowStallCommodity would call back into this method without end.
    m.drawnFor = 0;  // drawn anew for the farm on screen
    ShowStallCommodity();

    const FriendList* friends = FriendInfo::GetFormalList();
    const bool any = friends && !friends->empty();
    PageNodes::SetActive(m.left.Get(), any);
    PageNodes::SetActive(m.right.Get(), any);
    if (any) {
        if (UserInfo::IsHomeFarm()) {
            m.friendPosition = 0;
        } else if (UserDataPtr shown = UserInfo::GetCurUserData()) {
            // On the farm of someone who is not in the list no entry matches and the previous
            // position stays, so the arrows continue from there.
            for (std::size_t i = 0; i < friends->size(); ++i)
                if ((*friends)[i]->ubase.uid == shown->userbase.uid) m.friendPosition = static_cast<int>(i) + 1;
        }
        // Needs the position just set, and may correct it.
        SetArrowIndex();
    }
    const UserDataPtr shown = UserInfo::GetCurUserData();
    PageNodes::SetTextNaming(m.title.Get(), Str("roadsidestall_title"),
                             {shown ? shown->userbase.farmname : std::string()});
}

void RoadsideStallWindow::ShowPanel() {
    PageNodes::ScaleIn(m.content.Get());
}

void RoadsideStallWindow::ShowStallCommodity() {
    if (!Built()) return;
    const UserDataPtr shown = UserInfo::GetCurUserData();
    const int64_t owner = shown ? shown->userbase.uid : 0;
    // Shelves of another farm than the one the window was opened on go with its title and
    // arrows: the whole window is drawn again.
    if (m.drawnFor != 0 && m.drawnFor != owner && IsActive()) return RedrawForFarm();
    const RoadsideShop* shop = UserInfo::GetRoadsideShopdData();
    // Leaving before the owner is noted means that drawnFor does not claim a stall that was never
    // drawn.
    if (!shop) return;
    m.drawnFor = owner;
    // A negative count is raised to 0; converted to an unsigned index below, it would become huge
    // and no old tile would be hidden.
    const int64_t shelves = std::max<int64_t>(shop->shelves, 0);
    for (int64_t n = 1; n <= shelves; ++n)
        if (SceneObject* tile = MakeTile(n)) DrawTile(ShelfOf(const_cast<RoadsideShop*>(shop), n), *tile, n);
    // Tiles are kept for reuse. After a stall with 9 shelves, one with 6 hides the tiles at
    // indices 6 to 8.
    for (std::size_t i = static_cast<std::size_t>(shelves); i < m.tiles.size(); ++i)
        PageNodes::SetActive(m.tiles[i].Get(), false);
    const bool home = UserInfo::IsHomeFarm();
    if (home) {
        DrawFriendSlot();
        DrawDiamondSlot(*shop);
    }
    // Tiles may just have been added to the same list, so both slots are moved behind them, the
    // diamond slot last.
    if (SceneObject* f = m.friendSlot.Get()) f->SetAsLastSibling();
    if (SceneObject* d = m.diamondSlot.Get()) d->SetAsLastSibling();
    if (!home) {
        PageNodes::SetActive(m.friendSlot.Get(), false);
        PageNodes::SetActive(m.diamondSlot.Get(), false);
    }
}

// "3" gives shelf 3 with goods and "3_Idel" shelf 3 as idle. Another suffix, text that is no whole
// number, or a number below 1 gives no result.
std::optional<RoadsideStallWindow::TileName> RoadsideStallWindow::ParseTileName(std::string_view name) {
    TileName out;
    std::string_view number = name;
    if (const auto cut = name.find('_'); cut != std::string_view::npos) {
        if (name.substr(cut + 1) != kIdle) return std::nullopt;
        number = name.substr(0, cut);
        out.idle = true;
    }
    const std::optional<int64_t> shelf = PageNodes::WholeNumber(number);
    if (!shelf || *shelf < 1) return std::nullopt;
    out.shelf = *shelf;
    return out;
}

void RoadsideStallWindow::ClickStallCommodityItem(SceneObject& tile) {
    const auto name = ParseTileName(tile.Name());
    if (!name) {
        logWarn("RoadsideStallWindow: a tile named \"" + tile.Name() + "\" names no shelf");
        return;
    }
    const int64_t n = name->shelf;
    // The tiles show the stall they were drawn for; after a switch of the farm on screen (the way
    // home of a reconnect) they are drawn again before a press acts on a shelf.
    if (const UserDataPtr shown = UserInfo::GetCurUserData(); !shown || shown->userbase.uid != m.drawnFor) {
        log("RoadsideStallWindow: the stall shown is no longer the farm's on screen; drawn again");
        RedrawForFarm();
        return;
    }
    if (UserInfo::IsHomeFarm()) {
        // The flag comes from the name, so it reflects the shelf as last drawn; the other path
        // looks at the shelf data again.
        if (name->idle) {
            UIPage::ShowPage(GoodsUpWindow::kPageName, &GoodsUpWindow::LoadFinish, n);
            return;
        }
        RoadsideShelf* shelf = ShelfOf(OwnStall(), n);
        if (!HasGoods(shelf)) return;
        m.pendingShelf = n;
        const RoadsideShopItem& item = *shelf->item;
        // State 2 is a sold listing, whose tap collects the gold. Other goods open the change
        // window with a copy of the listing's values.
        if (item.state == 2) {
            SetOperationType(StallOperationType::CollectIncome);
            Network::ReceiveRoadsideshopIncomeReq(n);
        } else {
            UIPage::ShowPage(ChangGoodsWindow::kPageName, &ChangGoodsWindow::LoadFinish,
                             ChangGoodsData{n, 0, item.itemid, item.amount, item.price, item.adtime});
        }
        return;
    }
    RoadsideShelf* shelf = ShelfOf(UserInfo::GetRoadsideShopdData(), n);
    // Empty, sold and still locked listings ignore a visitor's tap, matching the tiles drawn grey
    // or blank.
    if (!HasGoods(shelf) || shelf->item->state != 1 || !ItemInfo::UnlockLevel(shelf->item->itemid).first) return;
    const UserDataPtr shown = UserInfo::GetCurUserData();
    if (!shown) return;
    m.pendingShelf = n;
    SetOperationType(StallOperationType::Buy);
    // A copy, because the gold pop-up may stay open while the shelf behind the pointer changes or
    // goes away.
    const RoadsideShopItem item = *shelf->item;
    const int64_t owner = shown->userbase.uid;
    // Both roads check the storage first: bought goods that do not fit would be lost.
    if (!UserInfo::CheckStorageOverflow(item.amount)) return;
    const ConsumeList missing = CommonUtils::CheckConsumeEnough(ConsumeList{{kGold, item.price * item.amount}});
    // An empty list means the gold suffices and the request goes out at once. Otherwise the gold
    // pop-up opens first and its callback sends the purchase with the values copied above.
    if (!missing.empty()) {
        MaterialBuyData data;
        data.type = 2;
        data.materials = missing;
        data.callback = [owner, n, item](const std::any&) { SendPurchase(owner, n, item); };
        // What the gold is bought for: this listing, still on sale on that stall (another player
        // may buy it, or its owner take it back, while the pop-up is open).
        data.subject.check =
            PaidSubject::While([owner, n, objId = item.objId] { return StillForSale(owner, n, objId); });
        data.subject.gone = [] { RedrawForFarm(); };
        MaterialBuyWindow::Show(std::move(data));
        return;
    }
    SendPurchase(owner, n, item);
}

// Takes the friend count, the current position and where the player is, and returns left target,
// right target and the position to keep. With 5 friends, position 3 gives 2 and 4; position 5
// wraps to 4 and 1; position 1 gives 5 and 2; home, position 0, gives 1 and 2.
RoadsideStallWindow::ArrowPlan RoadsideStallWindow::PlanArrows(int n, int p, bool home, bool onFirst) {
    if (n <= 0) return {0, 0, p};
    if (n == 1) return {1, 1, 1};
    // With two friends the farm on screen decides and the position passed in is not used: at home
    // the arrows show both, on a visit to the first both show the second, otherwise both show the
    // first.
    if (n == 2) {
        if (onFirst) return {2, 2, 2};
        if (home) return {1, 2, 0};
        return {1, 1, 1};
    }
    if (p == 0) return {1, 2, 0};
    if (p == n) return {n - 1, 1, n};
    // A position past the end, left over from a longer list, is treated as the first one.
    if (p == 1 || p > n) return {n, 2, 1};
    return {p - 1, p + 1, p};
}

void RoadsideStallWindow::SetArrowIndex() {
    const FriendList* friends = FriendInfo::GetFormalList();
    const int n = friends ? static_cast<int>(friends->size()) : 0;
    const UserDataPtr shown = UserInfo::GetCurUserData();
    const FriendEntry* first = FriendAt(1);
    const bool home = UserInfo::IsHomeFarm();
    const bool onFirst = !home && first && shown && shown->userbase.uid == first->ubase.uid;
    const ArrowPlan plan = PlanArrows(n, m.friendPosition, home, onFirst);
    // The plan's position is stored back, so an outdated one does not reach the next planning.
    m.friendPosition = plan.position;
    m.leftTarget = plan.left;
    m.rightTarget = plan.right;
    // Targets are turned into uids at the moment of drawing, so a press visits the friend seen on
    // the arrow even if the list is reordered later.
    m.leftUid = UidAt(plan.left);
    m.rightUid = UidAt(plan.right);
    DrawArrow(m.left.Get(), plan.left);
    DrawArrow(m.right.Get(), plan.right);
}

int RoadsideStallWindow::FriendPosition() { return m.friendPosition; }
std::pair<int, int> RoadsideStallWindow::ArrowTargets() { return {m.leftTarget, m.rightTarget}; }

void RoadsideStallWindow::ClickLeftArrow() { GoToFriend(m.left.Get(), m.leftUid); }
void RoadsideStallWindow::ClickRightArrow() { GoToFriend(m.right.Get(), m.rightUid); }

void RoadsideStallWindow::ClickFriendAdd() {
    HidePanel();
    FriendBookWindow::Show();
}

// The setting is a list split by '|', one entry per shelf: with "0|5|10", shelf 2 costs 5 and
// shelf 4 has no price. No result means the shelf cannot be bought; a price of 0 is a valid
// result.
std::optional<int64_t> RoadsideStallWindow::ShelfPrice(int64_t shelf) {
    const KeyValueRecord& r = RoadsideShopInfo::GetInfoByKey("openslot");
    if (!r.value || shelf < 1) return std::nullopt;
    const std::string text = r.value->AsText();
    const auto parts = SplitText::Split(text, '|');
    if (static_cast<std::size_t>(shelf) > parts.size()) return std::nullopt;
    const std::string_view part = parts[static_cast<std::size_t>(shelf - 1)];
    const std::optional<int64_t> price = PageNodes::WholeNumber(part);
    if (!price) {
        logWarn("RoadsideStallWindow: \"openslot\" entry " + std::to_string(shelf) + " (\"" + std::string(part) +
                "\") is no price");
        return std::nullopt;
    }
    return price;
}

void RoadsideStallWindow::ClickDiamondAdd() {
    const RoadsideShop* shop = OwnStall();
    if (!shop) return;
    // Fixed when the dialog opens. The check, the message and the request all use this number.
    const int64_t next = shop->shelves + 1;
    const std::optional<int64_t> price = ShelfPrice(next);
    if (!price) return;
    DialogData d;
    d.type = 2;
    d.title = Str("dialog_roadsidestall_open_slot_title");
    d.content = With("dialog_roadsidestall_open_slot_message", std::to_string(*price));
    d.price = *price;
    // The shelf asked for is still the next one: a shelf opened by friends meanwhile took its
    // number, and the next shelf has a price of its own.
    d.subject.check = [next](int64_t asked) -> std::optional<int64_t> {
        // Reads the stall afresh, because the dialog may stay open while the number of shelves
        // changes. The asked price is confirmed unchanged as long as this shelf is still next.
        const RoadsideShop* own = OwnStall();
        if (!own || own->shelves + 1 != next) return std::nullopt;
        return asked;
    };
    d.subject.gone = [] {
        if (UserInfo::IsHomeFarm()) ShowStallCommodity();
    };
    d.submitPaidCB = [next](int64_t price) {
        // The balance is compared at confirmation, not when the dialog opens. Nothing is deducted
        // here: OpenRoadsideshelf does that for the shelf opened.
        if (UserInfo::GetDiamondCount() >= price)
            Network::OpenRoadsideshelfReq(next);
        else
            UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
    };
    DialogPanel::Show(std::move(d));
}

bool RoadsideStallWindow::OnSale(int64_t shelfid) {
    const RoadsideShelf* shelf = ShelfOf(OwnStall(), shelfid);
    return HasGoods(shelf) && shelf->item->state == 1;
}

int64_t RoadsideStallWindow::AdvertPriceNow() {
    const RoadsideShop* shop = UserInfo::GetRoadsideShopdData();
    // Seconds until the free advert is ready. With the last advert at 1000, a wait of 300 and the
    // time at 1100, 200 are left and are priced; from 1300 on the result is 0.
    const int64_t left = (shop ? shop->lastadtime : 0) + Setting("adcdtime:i") - TimerCtrl::GetCurTime();
    return left > 0 ? GolbalDataInfo::CalcCDClearPrice(static_cast<double>(left)) : 0;
}

std::int64_t RoadsideStallWindow::Setting(std::string_view key) {
    const KeyValueRecord& r = RoadsideShopInfo::GetInfoByKey(key);
    // A missing value and one that is no whole number both become 0 with a warning, so callers
    // calculate without a check of their own.
    const std::optional<int64_t> v = r.value ? r.value->AsInt() : std::nullopt;
    if (!v) logWarn("RoadsideStallWindow: the stall setting \"" + std::string(key) + "\" is no whole number; read as 0");
    return v.value_or(0);
}

std::string RoadsideStallWindow::AdvertDurationText() {
    const int64_t seconds = Setting("adtime:i");
    std::string hours = std::to_string(seconds / 3600);
    // Whole hours stay integers: 7200 gives "2". For 5400 the text is "1.500000" and the trailing
    // zeros are cut to "1.5"; the remainder guarantees a non-zero decimal at which the cutting
    // stops.
    if (seconds % 3600 != 0) {
        hours = std::to_string(static_cast<double>(seconds) / 3600.0);
        while (hours.back() == '0') hours.pop_back();
    }
    return With("roadsidestall_advertisement_time", hours);
}

void RoadsideStallWindow::SetOperationType(StallOperationType type) { m.op = type; }
StallOperationType RoadsideStallWindow::GetOperationType() { return m.op; }

std::int64_t RoadsideStallWindow::FriendsNeeded(int64_t opened, int64_t friends, int64_t perShelf) {
    // With 5 friends per shelf, none opened and 3 friends, 1 * 5 - 3 = 2 are needed. At least one
    // shelf is assumed, so the first target is never 0 shelves' worth.
    const int64_t needed = std::max<int64_t>(opened, 1) * perShelf - friends;
    if (needed > 0) return needed;
    // Exactly enough for the shelves so far: with 2 opened and 10 friends, the next one takes
    // another 5.
    if (needed == 0) return perShelf;
    // More friends than the shelves opened so far account for: what the next shelf needs.
    const int64_t next = (opened + 1) * perShelf - friends;
    return next > 0 ? next : perShelf;
}

// ---- replies and pushes -------------------------------------------------------------------------

void RoadsideStallWindow::GoodsUpUpdate(const RoadsideShelf& entry) {
    log("RoadsideStallWindow.GoodsUpUpdate(" + std::to_string(entry.id) + ")");
    // A listing placed with an advert starts the waiting time that AdvertPriceNow counts, so the
    // stall's last advert time is set along with it.
    if (entry.item && entry.item->adtime > 0)
        if (RoadsideShop* own = OwnStall()) own->lastadtime = TimerCtrl::GetCurTime();
    if (UserInfo::IsHomeFarm()) RedrawTile(entry.id);
    // The listing popup, when it is still open on that shelf, has done its work.
    if (GoodsUpWindow::IsActive() && GoodsUpWindow::ShelfShown() == entry.id) GoodsUpWindow::HideGoodsPanel();
}

void RoadsideStallWindow::GoodsChangUpdate(const StallAction& action) {
    log("RoadsideStallWindow.GoodsChangUpdate(" + std::to_string(static_cast<int>(action.op)) + ", " +
        std::to_string(action.shelfid) + ")");
    RoadsideShelf* shelf = nullptr;
    const bool home = UserInfo::IsHomeFarm();
    // Actions on own shelves redraw when the home farm is on screen. A purchase concerns another
    // stall and replaces this value below.
    bool redraw = home;
    switch (action.op) {
        case StallOperationType::CollectIncome:
        case StallOperationType::Delete:
        case StallOperationType::Advertise: {
            shelf = ShelfOf(OwnStall(), action.shelfid);
            if (!HasGoods(shelf)) {
                logWarn("RoadsideStallWindow: shelf " + std::to_string(action.shelfid) + " of the own stall holds no goods");
                break;
            }
            RoadsideShopItem& item = *shelf->item;
            if (action.op == StallOperationType::CollectIncome) {
                // Calculated before EmptyItem, which sets price and amount to 0.
                const int64_t gold = item.price * item.amount;
                CommonUtils::AddConsume(ConsumeList{{kGold, gold}});
                FlyIcon(home && Built() ? Tile(action.shelfid) : nullptr, kGold, gold);
                EmptyItem(item);
                // Called after the shelf is emptied, so the collected sale is no longer in the
                // stall data.
                MainScene::SetRoadsideTip();
            } else if (action.op == StallOperationType::Delete) {
                EmptyItem(item);
            } else {
                const int64_t now = TimerCtrl::GetCurTime();
                item.adtime = now;
                // Both times are set: the item's drives its badge, the stall's the wait before the
                // next free advert.
                OwnStall()->lastadtime = now;
            }
            break;
        }
        case StallOperationType::Buy: {
            // The note is the proof that this purchase is still open. Once it is erased, a second
            // reply for the same listing changes neither gold nor goods.
            const auto it = m.purchases.find(action.objId);
            if (it == m.purchases.end()) {
                logWarn("RoadsideStallWindow: the purchase of listing " + std::to_string(action.objId) + " is not in flight");
                break;
            }
            // Copied first, since erasing the entry invalidates the iterator.
            const Purchase bought = it->second;
            m.purchases.erase(it);
            const UserDataPtr shown = UserInfo::GetCurUserData();
            // The player may have left since buying. Tile and shelf are touched only if the
            // seller's farm is still on screen, but gold and goods are booked either way.
            redraw = shown && shown->userbase.uid == action.uid && !home;
            if (redraw) shelf = ShelfOf(&shown->farmdata.roadsideshop, action.shelfid);
            CommonUtils::DeductionConsume(ConsumeList{{kGold, bought.price * bought.amount}});
            CommonUtils::AddConsume(ConsumeList{{bought.itemid, bought.amount}});
            FlyIcon(redraw && Built() ? Tile(action.shelfid) : nullptr, bought.itemid, bought.amount);
            // The shelf may already hold a newer listing; only the one bought is marked as sold.
            if (shelf && shelf->item && shelf->item->objId == action.objId) {
                shelf->item->state = 2;
                if (const UserBase* own = UserInfo::GetUserBaseData()) shelf->item->buyer = *own;
            }
            break;
        }
        case StallOperationType::None:
            logWarn("RoadsideStallWindow: a stall reply without an operation");
            break;
    }
    if (redraw) RedrawTile(action.shelfid);
    // Runs after every operation, including those that ended in a warning, so no operation stays
    // pending and an open change window closes.
    m.op = StallOperationType::None;
    m.pendingShelf = 0;
    if (ChangGoodsWindow::IsActive()) ChangGoodsWindow::HidePanel();
}

// Gold and goods change only on success, so dropping the note is all there is to undo. An objId
// without a note has no effect.
void RoadsideStallWindow::GoodsBuyFailed(int64_t objId) { m.purchases.erase(objId); }

void RoadsideStallWindow::GoodsChangUpdateEvent(int64_t shelfid, const UserBase& buyer) {
    log("RoadsideStallWindow.GoodsChangUpdateEvent(" + std::to_string(shelfid) + ", " + std::to_string(buyer.uid) + ")");
    // The buyer is only logged here; the tile is drawn from what the stall data already holds.
    if (UserInfo::IsHomeFarm()) RedrawTile(shelfid);
    MainScene::SetRoadsideTip();
}

void RoadsideStallWindow::OpenRoadsideshelf(int64_t shelfid) {
    const RoadsideShop* own = OwnStall();
    if (!own) return;
    // A shelf id of 0 means the last shelf, so the count must already include the new one: with 7
    // shelves the price of shelf 7 is paid.
    const int64_t n = shelfid == 0 ? own->shelves : shelfid;
    // The price of the shelf that was opened, whatever the slot showed last.
    if (const std::optional<int64_t> price = ShelfPrice(n))
        CommonUtils::DeductionConsume(ConsumeList{{kDiamond, *price}});
    else
        logWarn("RoadsideStallWindow: shelf " + std::to_string(n) + " has no price in \"openslot\"; nothing is paid");
    if (UserInfo::IsHomeFarm()) ShowStallCommodity();
}

// Only draws the stall again; unlike OpenRoadsideshelf it deducts nothing, and the shelf number is
// not used.
void RoadsideStallWindow::RoadsideshopOpenshelvesEvent(int64_t) {
    if (UserInfo::IsHomeFarm()) ShowStallCommodity();
}

void RoadsideStallWindow::HidePanel() {
    HideObj();
    m.count.Close();
    // Closing a visited stall completes tutorial step 3. Moving it to 4 before the guide starts
    // lets the guide see the new step and keeps a later close from repeating it.
    if (!UserInfo::IsHomeFarm() && UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther) == 3) {
        UserInfo::UpdateTutorialData(TutorialIndex::VisitOther, 4);
        MainScene::StartGuide();
    }
}

void RoadsideStallWindow::HideObj() {
    if (RoadsideStallWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
}
