/*
 * Keeps the main screen's counters, buttons and visitor card in step with the player's data, and
 * plays the reward flights that end in those counters. Refresh fills the module state (node
 * references, flight targets) that the static methods read, so it has to run before a flight can
 * find a target. A flight runs from ShowFlyIcon through TargetFor and a pooled icon record to a
 * timed coroutine, which hides the icon and works off its Landing; only then is the counter
 * redrawn. Goods flights also push a deadline that keeps the storage panel slid out until the last
 * of them has passed. The visit guide is driven from here as well: its stage decides which buttons
 * refuse and where the arrow points.
 */
#include "View/MainMenu.h"

#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Controller/UnLockCtrl.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/ChatPanel.h"
#include "View/DialogPanel.h"
#include "View/FriendPanel.h"
#include "View/InterfaceToast.h"
#include "View/LoginWindow.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/PluginWindow.h"
#include "View/ShopPanel.h"
#include "View/SystemSetWindow.h"
#include "View/Toast.h"
#include "View/TopUpRewardView.h"
#include "View/TopUpWindow.h"
#include "View/PlayerUpgrade.h"
#include "View/TutorialUIArrow.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/UiFuncUtil.h"

namespace {

using Ease = TweenService::Ease;

// Buttons and the friend strip.
constexpr std::int64_t kFriendSystem = 10;      // the friends button's unlock gate
constexpr std::int64_t kSystemNpcUid = 100000;  // the built-in friend: nobody to invite
// Anchored heights of the friends button: it rides up with the open strip and comes back down with
// it. The tweens change only y and keep the button's current x.
constexpr float kFriendButtonClosedY = 11, kFriendButtonOpenY = 165;
constexpr double kFriendButtonSeconds = 0.2;
constexpr Vec2 kUnlockHintOffset{-261.2305f, 80};
constexpr Vec2 kFriendGuideOffset{-140, 80};
constexpr Vec2 kHomeGuideOffset{140, 80};
// Where the guide's UI arrow stands off the friends button, the strip's first row and home.
constexpr Vec2 kGuideFriendsOffset{-60, 180}, kGuideFriendRowOffset{70, 150}, kGuideHomeOffset{78.9824f, 259.3703f};
constexpr std::string_view kGuideRefusal = "guide_desc_26";
// A cap on the number drawn, not on the list: 150 requests show as 99.
constexpr std::size_t kBadgeMax = 99;

// Flights.
constexpr double kFlightSeconds = 2, kExtraFlightSeconds = 3;
constexpr float kExtraScale = 1.5f;
// A plain flight of 2 s swings out for 1.4 s and returns in 0.6 s; an extra one of 3 s takes 2.1 s
// and 0.9 s.
constexpr double kArcShare = 0.7;  // of the flight time: out along the arc, and the extra badge's pulse
constexpr Vec2 kExpOnVisitShift{72.4f, 80.45f};
constexpr double kPulseSeconds = 0.2;
constexpr float kPulseScale = 1.2f;
// An exclusive bound: id 11001 flies to the storage panel, id 11000 does not. The ship points id
// lies below it and needs its own case in TargetFor.
constexpr std::int64_t kGoodsAbove = 11000;
constexpr std::int64_t kShipPoints = 10005;

// The storage panel's slide while goods fly in.
constexpr float kStorageTargetShift = 225;
// Anchored x of the storage panel while goods are under way and at rest. Both ends of the slide
// are absolute, so a slide cut short by another still ends in the right place.
constexpr float kStorageOutX = -257, kStorageRestX = 112;
// The slack is added to the flight time, so the panel waits a little after the landing; the check
// interval adds up to about half a second more before it slides back.
constexpr double kStorageSlideSeconds = 0.5, kStorageCheckSeconds = 0.5, kStorageSlackSeconds = 0.75;

// The consume icon.
constexpr float kFeedRise = 80;
constexpr float kFeedStartScale = 0.8f, kFeedEndScale = 0.6f;
constexpr double kFeedSeconds = 1;

constexpr double kCloudSeconds = 2;
constexpr std::string_view kCloudAnimation = "U_cloud_03_action";

// The owner of the HUD's timed tasks: they reach the page only through refs and module state.
const char kTasks = 0;

// References to the page's nodes, renewed by BindNodes at each Refresh; the three ship nodes
// belong to the interface toast and come from TakeShipPanel. Get() is called at each use and can
// give null, so keep no raw pointer from it across a wait.
struct Nodes {
    ObjectRef fps, unread, unreadText;
    ObjectRef shopHolder, friendHolder, chatHolder;
    ObjectRef storage, storageIcon, storageSlider, storageNum;
    ObjectRef gold, goldIcon, goldNum;
    ObjectRef diamond, diamondIcon, diamondNum;
    ObjectRef exp, expIcon, expSlider, expNum, expLevel;
    ObjectRef home, system, friendButton;
    ObjectRef card, cardLevel, cardIcon, cardName, cardPrompt, cardAdd, cardInvitation;
    ObjectRef cloud;
    ObjectRef shipPanel, shipText, shipIcon;
};
Nodes m_nodes;

// Fly-icon targets, read at the first set-up (the panels' rest positions in the HUD frame).
bool m_targetsRead = false;
// The first four are read once, while m_shipPos is taken anew at every Refresh.
Vec2 m_goldPos, m_diamondPos, m_expPos, m_storageTarget, m_shipPos;

// Set at the end of Refresh and not cleared afterwards; the cloud opening waits for it.
bool m_isLoadEnd = false;
// True once an invitation has been sent; ClickmInvitationFriend then answers with a toast until
// the next Refresh resets it.
bool isInvitation = false;
// True once the cloud opening has ended; GetClouldStop reports it.
bool isStop = false;

// One reusable flying icon. isShow marks the record as taken: GetIdleFlyIcon sets it and
// DelayHideFlyIconItem clears it, so a record that is claimed but never given its closing
// coroutine would be lost to later flights.
struct FlyIconItem {
    bool isShow = false;
    ObjectRef obj, content, icon, num, extra;
};
// The list only grows, so an index stays valid across a coroutine's wait. A reference does not: a
// push_back may move the records.
std::vector<FlyIconItem> m_flyIconList;

// The same scheme for the consume icon, which has no landing: its own coroutine hides it and frees
// the record.
struct FeedIconItem {
    bool isShow = false;
    ObjectRef obj, icon;
};
std::vector<FeedIconItem> m_consumeAnimList;

// One landing per flight, kept from its start until its own icon lands.
struct Landing {
    // Identifies the flight. The item id could not, because several flights of the same item may
    // be in the air at once.
    std::uint64_t serial = 0;
    std::int64_t id = 0;
    ObjectRef icon;
    std::string_view sound;
    void (*callBack)() = nullptr;
};
std::vector<Landing> delayTable;
// Counts up with each flight, so a serial is not reused while an older landing is pending.
std::uint64_t m_nextLanding = 1;

std::vector<double> storageTable;  // game-clock deadlines of the goods flights
// Held so that StartGoodsFlight can ask whether a watcher is already running.
CoroutineRunner::ScopedCoroutine m_storageMove;
CoroutineRunner::ScopedCoroutine m_cloudOpening;

SceneObject* HudRoot() {
    MainMenu* hud = MainMenu::Instance();
    return hud ? hud->rootObject : nullptr;
}

// Flying icons hang under the tips root rather than under the HUD. IsBuilt is asked first so that
// the root is not fetched before it has been set up.
SceneObject* TipsRoot() {
    return UIRoot::IsBuilt() ? UIRoot::Instance().tipsRoot : nullptr;
}

// A null node gives the origin, so a target read from an unbound panel would lie at the centre of
// the frame and not fail.
Vec2 LocalXY(const SceneObject* node) {
    const Vec3 p = node ? node->LocalPosition() : Vec3{};
    return Vec2{p.x, p.y};
}

const std::string& Str(std::string_view key) {
    return StringConfig::GetStringByKey(key);
}

Vec3 WorldOf(const ObjectRef& ref) {
    const SceneObject* node = ref.Get();
    return node ? node->WorldPosition() : Vec3{};
}

// An interface toast at the button (kind 2, no offset).
void ButtonToast(SceneObject* button, std::string_view key) {
    Toast::ShowToast(ToastKind::Interface, button ? button->WorldPosition() : Vec3{}, Str(key));
}

void ShowGuideRefusal(Vec3 at, Vec2 offset) {
    MainMenu::ShowSceneToast(at, offset, Str(kGuideRefusal));
}

// The shown record's owner, or null at home (or before any record).
const UserBase* VisitedOwner() {
    // The result points into the shown record. Callers use it at once; what a dialog needs later,
    // such as the uid, is copied.
    const UserDataPtr shown = UserInfo::GetCurUserData();
    if (!shown) return nullptr;
    const std::optional<std::int64_t> own = UserInfo::GetUID();
    // Without a known own uid the shown record counts as somebody else's.
    if (own && shown->userbase.uid == *own) return nullptr;
    return &shown->userbase;
}

void SetSlider(SceneObject* node, float value) {
    if (Slider* s = node ? node->GetComponent<Slider>() : nullptr) s->SetValueWithoutNotify(value);
}

void SetMaterial(SceneObject* node, std::string material) {
    if (Image* img = node ? node->GetComponent<Image>() : nullptr) img->material = std::move(material);
}

// Handlers take a pointer so that code can also call them without a button; a real click always
// passes the clicked object.
void BindButton(SceneObject* node, void (*handler)(SceneObject*)) {
    if (node) UiFuncUtil::AddUIButtonOnclick(node, [handler](SceneObject& clicked) { handler(&clicked); });
}

// The landing callback of ship points: they have no lasting counter to redraw, so the panel that
// ShowShipPoints opened is closed when the icon arrives.
void HideShipPanel() {
    PageNodes::SetActive(m_nodes.shipPanel.Get(), false);
}

// The store, level and settings buttons wait while the friend strip is open during the guide.
void OpenWindowFromHud(std::string_view page, UIPage::ShowCallback callback, std::any data) {
    if (FriendPanel::IsOpen() && !UserInfo::IsTutorialEnd()) return;
    MainMenu::HideMainMenuUI();
    UIPage::ShowPage(page, std::move(callback), std::move(data));
}

// ---- set-up ------------------------------------------------------------------------------

void BindNodes(const MainMenu& page) {
    // Paths are relative to the page root. Every later step of Refresh reads m_nodes, so a renamed
    // node in the prefab has to be matched here.
    auto find = [&](std::string_view path) { return ObjectRef(PageNodes::Find(page, path)); };
    Nodes& n = m_nodes;
    n.fps = find("FPS");
    n.unread = find("FriendButton/UnreadObj");
    n.unreadText = find("FriendButton/UnreadObj/Text");
    n.shopHolder = find("ShopPanel");
    n.friendHolder = find("FriendPanel");
    n.chatHolder = find("ChatPanel");
    n.storage = find("StoragePanel");
    n.storageIcon = find("StoragePanel/Icon");
    n.storageSlider = find("StoragePanel/Slider");
    n.storageNum = find("StoragePanel/Num");
    n.gold = find("GoldPanel");
    n.goldIcon = find("GoldPanel/Icon");
    n.goldNum = find("GoldPanel/Num");
    n.diamond = find("DiamondPanel");
    n.diamondIcon = find("DiamondPanel/Icon");
    n.diamondNum = find("DiamondPanel/Num");
    n.exp = find("ExpPanel");
    n.expIcon = find("ExpPanel/Icon");
    n.expSlider = find("ExpPanel/Slider");
    n.expNum = find("ExpPanel/Num");
    n.expLevel = find("ExpPanel/Level");
    n.home = find("HomeBtn");
    n.system = find("SystemButton");
    n.friendButton = find("FriendButton");
    n.card = find("FriendInfoPanel");
    n.cardLevel = find("FriendInfoPanel/Level");
    n.cardIcon = find("FriendInfoPanel/Icon");
    n.cardName = find("FriendInfoPanel/Name");
    n.cardPrompt = find("FriendInfoPanel/Prompt");
    n.cardAdd = find("FriendInfoPanel/Add");
    n.cardInvitation = find("FriendInfoPanel/Invitation");
    n.cloud = find("OpenClould");
}

// Read once only, because the storage panel moves while goods fly: reading again at a later
// Refresh could take a position in the middle of a slide for the rest position. The storage target
// lies 225 to the left of rest, as the panel slides left to meet the goods.
void ReadTargets() {
    if (m_targetsRead) return;
    m_targetsRead = true;
    m_goldPos = LocalXY(m_nodes.gold.Get());
    m_diamondPos = LocalXY(m_nodes.diamond.Get());
    m_expPos = LocalXY(m_nodes.exp.Get());
    m_storageTarget = LocalXY(m_nodes.storage.Get()) - Vec2{kStorageTargetShift, 0};
}

void TakeShipPanel() {
    const InterfaceToast::ShipPanel ship = InterfaceToast::GetShipPanel();
    m_nodes.shipPanel = ObjectRef(ship.panel);
    m_nodes.shipText = ObjectRef(ship.text);
    m_nodes.shipIcon = ObjectRef(ship.icon);
    m_shipPos = Vec2{ship.localPosition.x, ship.localPosition.y};
}

// ---- flights -----------------------------------------------------------------------------

struct Target {
    // Where an icon lands (in the icon's parent frame), which icon pulses there, the landing
    // sound, and the function that redraws the counter.
    Vec2 point;
    SceneObject* icon = nullptr;
    std::string_view sound;
    void (*redraw)() = nullptr;
};

std::optional<Target> TargetFor(std::int64_t itemId) {
    if (!m_targetsRead) return std::nullopt;  // no HUD yet: nowhere to land
    switch (itemId) {
        case MoneyType::Diamond:
            return Target{m_diamondPos, m_nodes.diamondIcon.Get(), "sound_getcoin",
                          &MainMenu::UpdateDiamondInfo};
        case MoneyType::Gold:
            return Target{m_goldPos, m_nodes.goldIcon.Get(), "sound_getcoin", &MainMenu::UpdateGoldInfo};
        case MoneyType::Exp: {
            // Away from home ShowUserInfo hides the experience panel, so the icon flies to a point
            // beside the home button, whose position is read at the time of the flight.
            const Vec2 at =
                UserInfo::IsHomeFarm() ? m_expPos : LocalXY(m_nodes.home.Get()) + kExpOnVisitShift;
            return Target{at, m_nodes.expIcon.Get(), "sound_getEXP", &MainMenu::UpdateExpInfo};
        }
        case kShipPoints:
            // Without a ship panel there is no valid target, and the flight is refused as a whole.
            if (!m_nodes.shipPanel) return std::nullopt;
            return Target{m_shipPos, m_nodes.shipIcon.Get(), "sound_getcoin", &HideShipPanel};
        default:
            // An id that matches neither a case above nor the goods range gets no target, so
            // ShowFlyIcon does nothing for it.
            if (itemId > kGoodsAbove)
                return Target{m_storageTarget, m_nodes.storageIcon.Get(), "sound_warehouse",
                              &MainMenu::UpdateStorageInfo};
            return std::nullopt;
    }
}

// The index of the first idle record, or of a new one from the pool (the list's size when none
// could be made). Records whose object is gone are passed over.
std::size_t GetIdleFlyIcon(SceneObject* parent) {
    for (std::size_t i = 0; i < m_flyIconList.size(); ++i) {
        FlyIconItem& rec = m_flyIconList[i];
        // Both objects must still exist, because ShowFlyIcon uses obj and content without checking
        // them again.
        if (!rec.isShow && rec.obj && rec.content) {
            // Claimed at once, before the caller starts its tweens, so that a second flight in the
            // same frame takes another record.
            rec.isShow = true;
            return i;
        }
    }
    SceneObject* obj = PoolCtrl::GetPoolObject("FlyIcon", parent);
    if (!obj) return m_flyIconList.size();
    SceneObject* content = PageNodes::Find(obj, "Content", "FlyIcon");
    if (!content) {  // a broken prefab: the object is kept out of use
        obj->SetActive(false);
        return m_flyIconList.size();
    }
    // Only obj and content are required; the icon, number and extra badge may be absent from the
    // prefab and are then empty references.
    m_flyIconList.push_back(FlyIconItem{true, ObjectRef(obj), ObjectRef(content),
                                        ObjectRef(content->Find("Icon")), ObjectRef(content->Find("Num")),
                                        ObjectRef(content->Find("ExtraReward"))});
    return m_flyIconList.size() - 1;
}

// Works like GetIdleFlyIcon: an idle record first, then a new one from the pool, and the list's
// size as the sign of failure.
std::size_t GetConsumeFallAnimItem(SceneObject* parent) {
    for (std::size_t i = 0; i < m_consumeAnimList.size(); ++i) {
        FeedIconItem& rec = m_consumeAnimList[i];
        if (!rec.isShow && rec.obj) {
            rec.isShow = true;
            // The HUD passed in may not be the parent the record was first made under.
            // ShowFeedAnim sets position and scale afterwards.
            if (SceneObject* obj = rec.obj.Get(); obj->Parent() != parent) obj->SetParent(parent, false);
            return i;
        }
    }
    SceneObject* obj = PoolCtrl::GetPoolObject("AnimalFeedAnim", parent);
    if (!obj) return m_consumeAnimList.size();
    m_consumeAnimList.push_back(
        FeedIconItem{true, ObjectRef(obj), ObjectRef(PageNodes::Find(obj, "icon", "AnimalFeedAnim"))});
    return m_consumeAnimList.size() - 1;
}

void Pulse(SceneObject* icon) {
    if (!icon) return;
    // Landings can follow each other faster than a pulse lasts. Ending the old pulse and going
    // back to scale 1 keeps the new one from fighting it or starting from a half-grown icon.
    TweenService::KillTarget(icon, TweenService::Property::Scale);
    icon->SetLocalScale(Vec3::One());
    SceneTweens::Scale(*icon, Vec3{kPulseScale, kPulseScale, kPulseScale}, kPulseSeconds);
    TweenService::TweenOptions back;
    // The way back starts as the growth ends: up to 1.2 in the first 0.2 s, back to 1 at 0.4 s.
    back.delay = kPulseSeconds;
    TweenService::To(SceneTweens::ScaleOf(*icon), {1, 1, 1, 0}, kPulseSeconds, back);
}

// Works off one flight's landing: its sound, its counter's pulse and redraw.
void PlayMusic(std::uint64_t serial) {
    auto it = std::find_if(delayTable.begin(), delayTable.end(),
                           [serial](const Landing& l) { return l.serial == serial; });
    // A serial that is no longer in the table has been worked off already, so a landing plays at
    // most once.
    if (it == delayTable.end()) return;
    // Copied before the erase, which invalidates the iterator. The entry is gone before the
    // callback runs, so FlightsInTheAir no longer counts this flight by then.
    const Landing landing = *it;
    delayTable.erase(it);
    SoundCtrl::PlayMusic(landing.sound);
    Pulse(landing.icon.Get());
    if (landing.callBack) landing.callBack();
}

// The end of a flight: the icon hides, its record is idle again and its landing plays.
void DelayHideFlyIconItem(std::size_t index, std::uint64_t serial) {
    if (index < m_flyIconList.size()) {
        FlyIconItem& rec = m_flyIconList[index];
        PageNodes::SetActive(rec.obj.Get(), false);
        // From here on a new flight may take the record; the landing is found by its serial and no
        // longer needs the index.
        rec.isShow = false;
    }
    PlayMusic(serial);
}

void SlideStorage(float x, Ease ease) {
    SceneObject* panel = m_nodes.storage.Get();
    if (!panel) return;
    // Out and back slides can overlap when goods arrive while the panel is returning. The running
    // slide is ended first so that two tweens do not write the same position.
    TweenService::KillTarget(panel, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos(*panel, Vec2{x, panel->AnchoredPosition().y}, kStorageSlideSeconds, ease);
}

// Keeps the storage panel in view until the game clock has passed every goods deadline.
Coroutine StorageMove() {
    // Deadlines added during a wait are seen at the next check, so one loop covers flights that
    // start later.
    for (;;) {
        const auto now = static_cast<double>(TimerCtrl::GetCurTime());
        // Strictly less: a deadline equal to the current clock still holds the panel for another
        // check.
        std::erase_if(storageTable, [now](double deadline) { return deadline < now; });
        if (storageTable.empty()) {
            SlideStorage(kStorageRestX, Ease::OutSine);
            co_return;
        }
        co_await WaitSeconds(kStorageCheckSeconds);
    }
}

void StartGoodsFlight(double flightSeconds) {
    // Pushed before the watcher starts, which would otherwise find an empty list and end at once.
    // A 2 s flight started at clock 100 gets the deadline 102.75, an extra one of 3 s gets 103.75.
    storageTable.push_back(static_cast<double>(TimerCtrl::GetCurTime()) + flightSeconds +
                           kStorageSlackSeconds);
    // One watcher serves every deadline: it slides the panel back once they have all passed.
    if (!m_storageMove.Running())
        m_storageMove = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(&kTasks, StorageMove()));
    // Slides out at every start, even with the watcher running. After a recent return this brings
    // the panel back; when it is already out, the tween ends where it began.
    SlideStorage(kStorageOutX, Ease::OutCubic);
}

void ShowShipPoints() {
    SceneObject* panel = m_nodes.shipPanel.Get();
    if (!panel) return;
    // Shows the total from the backpack, not the amount that is flying. HideShipPanel closes the
    // panel again when the flight lands.
    panel->SetActive(true);
    PageNodes::SetText(m_nodes.shipText.Get(),
                       StringConfig::ReplaceAll(Str("shiprank_get_points_tip"), "{0}",
                                                std::to_string(UserInfo::GetAmountInBackpack(kShipPoints))));
}

}  // namespace

MainMenu::MainMenu()
    : UIPage("UIView/fullscreen", "mainmenu", "MainMenu", UIType::FullScreen, UIMode::DoNothing,
             UICollider::None) {}

std::unique_ptr<MainMenu> MainMenu::New() {
    return std::make_unique<MainMenu>();
}

// Null as long as the page has not been created; HudRoot passes that on to the flight and
// coordinate helpers.
MainMenu* MainMenu::Instance() {
    return UIPage::FindPage<MainMenu>(kPageName);
}

// Sets the page up again each time it is shown. The order matters: nodes are bound before anything
// reads them, targets are read before flights can move the panels, and the loaded flag comes last.
void MainMenu::Refresh() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    Network::CommunityReq(1);

    // First of the set-up steps, since the panel holders, buttons and counters below are all taken
    // from m_nodes.
    BindNodes(*this);
    PageNodes::SetActive(m_nodes.fps.Get(), false);

    ShopPanel::Init(m_nodes.shopHolder.Get());
    FriendPanel::Init(m_nodes.friendHolder.Get());
    ChatPanel::Init(m_nodes.chatHolder.Get());

    ReadTargets();
    BindButton(PageNodes::Find(*this, "GoldPanel/PlusIcon"), &MainMenu::TopUpGold);
    BindButton(PageNodes::Find(*this, "DiamondPanel/PlusIcon"), &MainMenu::TopUpDiamond);
    BindButton(m_nodes.expIcon.Get(), &MainMenu::ClickExp);

    // Renews the ship references and landing point together, so the two always belong to the same
    // panel.
    TakeShipPanel();

    BindButton(m_nodes.home.Get(), &MainMenu::HomeBtnClick);
    BindButton(m_nodes.system.Get(), &MainMenu::ClickSystemButton);
    BindButton(m_nodes.friendButton.Get(), &MainMenu::FriendBtnClick);
    BindButton(m_nodes.cardAdd.Get(), &MainMenu::ClickAddFriend);
    BindButton(m_nodes.cardInvitation.Get(), &MainMenu::ClickmInvitationFriend);

    // Covers the HUD while it is being filled; OnCloudOpeningEnded takes it away.
    PageNodes::SetActive(m_nodes.cloud.Get(), true);

    UpdateExpInfo();
    UpdateStorageInfo();
    UpdateGoldInfo();
    UpdateDiamondInfo();

    Network::SocialOpReq(1);
    Network::LookupRecentHelperReq();
    Network::LookupRecentNeedHelpReq();

    ShowUserInfo();
    // Set only after everything has been bound and drawn, because the cloud opening takes it as
    // leave to uncover the HUD.
    m_isLoadEnd = true;
    isInvitation = false;
}

// ---- drawing ---------------------------------------------------------------------------------

void MainMenu::ShowUserInfo() {
    const UserBase* owner = VisitedOwner();
    // Two layouts share the page: at home the shop and the experience panel show, on a visit the
    // home button and the owner's card.
    PageNodes::SetActive(m_nodes.home.Get(), owner != nullptr);
    PageNodes::SetActive(m_nodes.shopHolder.Get(), owner == nullptr);
    PageNodes::SetActive(m_nodes.exp.Get(), owner == nullptr);
    PageNodes::SetActive(m_nodes.card.Get(), owner != nullptr);
    if (!owner) return;
    PageNodes::SetPlayerText(m_nodes.cardName.Get(), owner->farmname);
    PageNodes::SetText(m_nodes.cardLevel.Get(), std::to_string(owner->level));
    PageNodes::SetIcon(m_nodes.cardIcon.Get(), owner->iconid);
    // Offered only while the owner is not yet a formal friend. The blacklists are not looked at
    // here; ClickAddFriend answers for those with a toast.
    PageNodes::SetActive(
        m_nodes.cardAdd.Get(),
        FriendInfo::GetFriendInfo(static_cast<std::int64_t>(FriendType::FORMAL), owner->uid) == nullptr);
    SceneObject* invite = m_nodes.cardInvitation.Get();
    // The built-in friend gets no invitation button. For others it turns grey when the owner
    // already has a community (communityId other than 0), but it stays clickable and the click
    // explains the refusal.
    PageNodes::SetActive(invite, owner->uid != kSystemNpcUid);
    if (owner->uid != kSystemNpcUid)
        SetMaterial(invite, owner->communityId == 0 ? std::string() : MainScene::GetGrayImgMaterial());
    PageNodes::SetActive(m_nodes.cardPrompt.Get(), FriendInfo::IsNeedHelp(owner->uid));
}

void MainMenu::UpdateTopbar(TopbarCounter playType, bool isPlay) {
    // False leaves the counter as drawn, even if the amount behind it has changed.
    if (!isPlay) return;
    switch (playType) {
        case TopbarCounter::Gold:
            return UpdateGoldInfo();
        case TopbarCounter::Diamond:
            return UpdateDiamondInfo();
        case TopbarCounter::Exp:
            return UpdateExpInfo();
        case TopbarCounter::Storage:
            return UpdateStorageInfo();
    }
}

void MainMenu::UpdateGoldInfo() {
    PageNodes::SetText(m_nodes.goldNum.Get(), std::to_string(UserInfo::GetGoldCount()));
}

void MainMenu::UpdateDiamondInfo() {
    PageNodes::SetText(m_nodes.diamondNum.Get(), std::to_string(UserInfo::GetDiamondCount()));
}

void MainMenu::UpdateExpInfo() {
    // Without a bound panel the method ends before the level table is asked, so an early call logs
    // no error.
    if (!m_nodes.exp) return;
    const std::int64_t level = UserInfo::GetLevel();
    // The level needs no record: a level without an experience need (the last one) still shows.
    PageNodes::SetText(m_nodes.expLevel.Get(), std::to_string(level));
    // A need of 0 is treated like none, which also keeps the division below from dividing by zero.
    const std::optional<std::int64_t> need = UserLevelInfo::GetLevelExp(level);
    if (!need || *need <= 0) {
        logError("MainMenu: userlevel has no experience need for level " + std::to_string(level) +
                 "; the experience amount and bar stay as they were");
        return;
    }
    const std::int64_t exp = UserInfo::GetExpCount();
    PageNodes::SetText(m_nodes.expNum.Get(), std::to_string(exp) + "/" + std::to_string(*need));
    // The bar takes the share of the need: 30 of 120 gives 0.25. The division is done in double
    // and narrowed only at the end; the result is not clamped here, so an amount above the need
    // gives more than 1.
    SetSlider(m_nodes.expSlider.Get(),
              static_cast<float>(static_cast<double>(exp) / static_cast<double>(*need)));
}

void MainMenu::UpdateStorageInfo() {
    if (!m_nodes.storage) return;
    const std::int64_t storageLevel = UserInfo::GetStorageLevel();
    const StorageRecord* rec = StorageInfo::GetItemByLevel(storageLevel);
    // A level without a record and one with capacity 0 are handled alike: the old display stays,
    // and nothing is divided by zero.
    if (!rec || rec->slot <= 0) {
        logError("MainMenu: warehouse has no capacity for storage level " + std::to_string(storageLevel) +
                 "; the storage counter stays as it was");
        return;
    }
    const std::int64_t stored = UserInfo::GetStorageCount();
    PageNodes::SetText(m_nodes.storageNum.Get(), std::to_string(stored) + "/" + std::to_string(rec->slot));
    // Overfull storage is passed on as it is: 55 of 50 shows as "55/50" with a bar value of 1.1.
    SetSlider(m_nodes.storageSlider.Get(),
              static_cast<float>(static_cast<double>(stored) / static_cast<double>(rec->slot)));
}

void MainMenu::SetUnread() {
    const FriendList* requests = FriendInfo::GetRequestList();
    // No request list counts as an empty one and hides the badge.
    const std::size_t count = requests ? requests->size() : 0;
    PageNodes::SetActive(m_nodes.unread.Get(), count > 0);
    if (count > 0) PageNodes::SetText(m_nodes.unreadText.Get(), std::to_string(std::min(count, kBadgeMax)));
}

// Converts a screen point into the HUD's local frame, the frame in which the flight targets were
// read. Without a HUD or camera, or when the point cannot be projected, the result is the origin.
Vec2 MainMenu::GetWindowPosByScreenPos(Vec2 screenPoint) {
    SceneObject* hud = HudRoot();
    SceneObject* cam = UIRoot::IsBuilt() ? UIRoot::Instance().uiCamera : nullptr;
    const Camera* camera = cam ? cam->GetComponent<Camera>() : nullptr;
    if (!hud || !camera) return {};
    return camera->ScreenPointToLocalPointInRectangle(*hud, screenPoint).value_or(Vec2{});
}

// ---- side panels and buttons -------------------------------------------------------------------

void MainMenu::HideMainMenuUI() {
    // Each panel is asked first, so closing is requested only for open ones. The friend strip goes
    // through CloseFriendPanel so that its button comes down too.
    if (ShopPanel::IsOpen()) ShopPanel::CloseShopPanel();
    if (FriendPanel::IsOpen()) CloseFriendPanel();
    if (ChatPanel::IsOpen()) ChatPanel::CloseChatPanel();
}

void MainMenu::CloseFriendPanel(SceneObject*) {
    if (!FriendPanel::IsOpen()) return;
    if (SceneObject* button = m_nodes.friendButton.Get()) {
        // A quick open and close would otherwise leave the upward tween running against this one.
        TweenService::KillTarget(button, TweenService::Property::AnchoredPosition);
        SceneTweens::AnchorPos(*button, Vec2{button->AnchoredPosition().x, kFriendButtonClosedY},
                               kFriendButtonSeconds, Ease::OutSine);
    }
    FriendPanel::CloseFriendPanel();
}

void MainMenu::FriendBtnClick(SceneObject* button) {
    // The unlock and guide gates apply to real clicks only; a call from code without a button
    // skips them.
    if (button) {
        if (!UnLockCtrl::CheckUnLock(kFriendSystem, true, UnlockHintKind::InterfaceHint,
                                     button->WorldPosition(), kUnlockHintOffset))
            return;
        if (!UserInfo::IsTutorialFriendCanOpen()) {
            ShowGuideRefusal(button->WorldPosition(), kFriendGuideOffset);
            return;
        }
    }
    // Done before the strip is looked at, so scene UI is hidden even when the guide refuses to
    // close the strip.
    MainScene::HideSceneUI();
    if (FriendPanel::IsOpen()) {
        // While the guide runs, an open strip cannot be closed with this button, as the player is
        // to choose a friend from it.
        if (!UserInfo::IsTutorialEnd()) {
            ShowGuideRefusal(WorldOf(m_nodes.friendButton), kFriendGuideOffset);
            return;
        }
        CloseFriendPanel();
    } else {
        if (SceneObject* friends = m_nodes.friendButton.Get()) {
            TweenService::KillTarget(friends, TweenService::Property::AnchoredPosition);
            SceneTweens::AnchorPos(*friends, Vec2{friends->AnchoredPosition().x, kFriendButtonOpenY},
                                   kFriendButtonSeconds, Ease::OutCubic);
        }
        FriendPanel::ShowFriendPanel();
        // The strip, chat and shop are not kept open together: opening the strip closes the other
        // two.
        if (ChatPanel::IsOpen()) ChatPanel::CloseChatPanel();
        if (ShopPanel::IsOpen()) ShopPanel::CloseShopPanel();
    }
    // Comes after the switch, because TutorialStatusUpdate chooses between the button and the
    // first row by whether the strip is now open.
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther) == 1 && UserInfo::IsHomeFarm())
        CoroutineRunner::Start(&kTasks, TutorialStatusUpdate());
}

// The four openers below differ only in page and data; OpenWindowFromHud applies the guide's check
// and closes the side panels for all of them.
void MainMenu::TopUpGold(SceneObject*) {
    OpenWindowFromHud(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kGoldTab);
}
void MainMenu::TopUpDiamond(SceneObject*) {
    OpenWindowFromHud(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
}
void MainMenu::ClickExp(SceneObject*) {
    OpenWindowFromHud(PlayerUpgrade::kPageName, &PlayerUpgrade::LoadFinish, false);
}
void MainMenu::ClickSystemButton(SceneObject*) {
    OpenWindowFromHud(SystemSetWindow::kPageName, &SystemSetWindow::LoadFinish, false);
}

void MainMenu::HomeBtnClick(SceneObject* button) {
    const std::int64_t stage = UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther);
    // The visit stage holds the player on the friend's farm only while the guide runs and once it
    // has begun (a friend visited from the strip in an earlier stage leaves it at 0).
    if (!UserInfo::IsTutorialEnd() && stage >= 1 && stage < 4) {
        ShowGuideRefusal(button ? button->WorldPosition() : WorldOf(m_nodes.home), kHomeGuideOffset);
        return;
    }
    // Stage 4 has the arrow still to come and stage 5 has it shown. Going home from either
    // completes the visit, so the arrow goes and stage 6 is stored before the farm changes.
    if (stage == 4 || stage == 5) {
        TutorialUIArrow::HideObj();
        UserInfo::UpdateTutorialData(TutorialIndex::VisitOther, 6);
    }
    CommonUtils::BackToHomeFarm();
}

void MainMenu::ClickAddFriend(SceneObject* button) {
    const UserBase* owner = VisitedOwner();
    // At home there is nobody to add, and the click ends without a toast.
    if (!owner) return;
    std::string_view tip;
    if (FriendInfo::GetFriendInfo(static_cast<std::int64_t>(FriendType::BLACKLIST), owner->uid))
        tip = "otherfarm_add_request_tip";
    else if (FriendInfo::GetFriendInfo(static_cast<std::int64_t>(FriendType::INBLACKLIST), owner->uid))
        tip = "otherfarm_add_friend_tip";
    // An empty tip means that neither blacklist holds the owner. Both are checked before the
    // friend limit, so their message wins when several reasons apply.
    if (!tip.empty()) return ButtonToast(button, tip);

    const FriendList* friends = FriendInfo::GetFormalList();
    const auto count = static_cast<std::int64_t>(friends ? friends->size() : 0);
    const std::optional<std::int64_t> limit = UserLevelInfo::GetFriendOpenAmount(UserInfo::GetLevel());
    // The limit is the number allowed, so with 20 allowed and 20 friends the request is refused. A
    // level without a known limit is refused the same way.
    if (!limit || *limit <= count) return ButtonToast(button, "friendbook_count_max");
    const std::int64_t uid = owner->uid;  // the request is for this owner, whatever is on screen later
    DialogData dialog;
    dialog.type = 2;
    dialog.title = Str("dialog_add_friend_title");
    dialog.SetContent(Str("dialog_add_friend_message"), {owner->farmname});
    dialog.submitCB = [uid] { Network::SocialOpReq(5, uid); };
    DialogPanel::Show(std::move(dialog));
}

// The refusals run in a fixed order: an invitation already sent, no community of one's own, nobody
// visited (silent), the owner already in a community. Only then is the dialog built.
void MainMenu::ClickmInvitationFriend(SceneObject* button) {
    if (isInvitation) return ButtonToast(button, "communitywindow_dialog_has_invite_succeed");
    const UserBase* own = UserInfo::GetUserBaseData();
    if (!own || own->communityId == 0) return ButtonToast(button, "communitywindow_dialog_my_invite_tip");
    const UserBase* owner = VisitedOwner();
    if (!owner) return;
    if (owner->communityId != 0) return ButtonToast(button, "communitywindow_dialog_invite_tip");

    const CommunityData& community = UserInfo::GetCommunityInfo();
    // Copied for the submit callback, which runs later, when the owner pointer may no longer hold.
    const std::int64_t uid = owner->uid;
    DialogData dialog;
    dialog.type = 2;
    dialog.title = Str("communitywindow_dialog_invite_title");
    // The owner's farm name and the own community's name are both players' texts.
    dialog.SetContent(Str("communitywindow_dialog_invite_message"),
                      {owner->farmname, community.base ? std::string_view(community.base->name) : std::string_view{}});
    dialog.submitCB = [uid] {
        Network::CommunityReqData data;
        data.uid = uid;
        Network::CommunityReq(4, data);
        // Set on sending, without waiting for a reply, so a second click before the answer cannot
        // send another request. The grey button shows the same state.
        isInvitation = true;
        SetMaterial(m_nodes.cardInvitation.Get(), MainScene::GetGrayImgMaterial());
        Toast::ShowToastText(Str("communitywindow_dialog_invite_succeed"));
    };
    DialogPanel::Show(std::move(dialog));
}

void MainMenu::ClickPlugin() {
    HideMainMenuUI();
    UIPage::ShowPage(PluginWindow::kPageName, &PluginWindow::LoadFinish, false);
}

void MainMenu::TopUpRewardShow(std::int64_t id) { TopUpRewardView::Show(id); }

// Points the guide's arrow for two stages of the visit: stage 1 at home leads to the friends
// button and then to the first friend, stage 4 on the friend's farm leads back home. Other stages
// leave the arrow alone.
Coroutine MainMenu::TutorialStatusUpdate() {
    const std::int64_t visit = UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther);
    if (visit == 1 && UserInfo::IsHomeFarm()) {
        // With the strip closed the arrow stands at its button; once the player opens it,
        // FriendBtnClick starts this coroutine again and the other path runs.
        if (!FriendPanel::IsOpen()) {
            if (SceneObject* friends = m_nodes.friendButton.Get())
                TutorialUIArrow::ShowArrow(friends->WorldPosition(), kGuideFriendsOffset);
            co_return;
        }
        // Hidden before the wait, or the arrow would go on pointing at the button that has just
        // been pressed.
        TutorialUIArrow::HideObj();
        co_await WaitSeconds(0.5);
        // Meanwhile the strip may have closed, a friend's farm come or the stage moved on.
        if (UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther) != 1 || !UserInfo::IsHomeFarm() ||
            !FriendPanel::IsOpen())
            co_return;
        if (SceneObject* row = FriendPanel::GetChildItemFirst())
            TutorialUIArrow::ShowArrow(row->WorldPosition(), kGuideFriendRowOffset);
    } else if (visit == 4 && !UserInfo::IsHomeFarm()) {
        if (SceneObject* home = m_nodes.home.Get()) TutorialUIArrow::ShowArrow(home->WorldPosition(), kGuideHomeOffset);
        // Moves on to stage 5 so that a later call does not show this arrow again.
        UserInfo::UpdateTutorialData(TutorialIndex::VisitOther, 5);
    }
}

// ---- flying rewards and effects ----------------------------------------------------------------

void MainMenu::ShowFlyIcon(Vec2 screenPoint, std::int64_t itemId, std::int64_t amount, bool extra) {
    // Target and parent are settled before a record is claimed, so a refused flight leaves no
    // record marked as taken.
    const std::optional<Target> target = TargetFor(itemId);
    SceneObject* tips = TipsRoot();
    if (!target || !tips) return;  // nothing flies and nothing waits to land
    const std::size_t index = GetIdleFlyIcon(tips);
    if (index >= m_flyIconList.size()) return;
    // The reference holds through this method because nothing below adds to the list; the
    // coroutine captures the index instead.
    FlyIconItem& rec = m_flyIconList[index];
    SceneObject* obj = rec.obj.Get();
    SceneObject* content = rec.content.Get();

    PageNodes::SetText(rec.num.Get(), "+" + std::to_string(amount));
    PageNodes::SetIcon(rec.icon.Get(), itemId);
    PageNodes::SetActive(rec.extra.Get(), extra);

    // The start is in the HUD's frame while the icon hangs under the tips root. The flight treats
    // the two local frames as the same, so both roots need the same origin and scale.
    const Vec2 start = GetWindowPosByScreenPos(screenPoint);
    // A reused icon may still carry tweens of its last flight, which would pull it off the new
    // path. They are ended before position, scale and rotation are reset.
    TweenService::KillTarget(obj);
    TweenService::KillTarget(content);
    if (obj->Parent() != tips) obj->SetParent(tips, false);
    obj->SetAsLastSibling();
    obj->SetActive(true);
    obj->SetLocalPosition(Vec3{start.x, start.y, 0});
    obj->SetLocalScale(Vec3::One());
    obj->SetLocalEulerAngles(Vec3{});
    content->SetLocalScale(Vec3::One());
    content->SetLocalPosition(Vec3{});

    const double flight = extra ? kExtraFlightSeconds : kFlightSeconds;
    const double out = flight * kArcShare;
    if (extra) {
        SceneTweens::Scale(*content, Vec3{kExtraScale, kExtraScale, kExtraScale}, out);
        TweenService::TweenOptions back;
        back.delay = out;
        TweenService::To(SceneTweens::ScaleOf(*content), {1, 1, 1, 0}, out, back);
    }
    // The panel opens at the start so that the icon has something visible to fly to.
    if (itemId == kShipPoints) ShowShipPoints();
    // Gets this flight's own duration, so the panel stays out longer for an extra reward.
    if (itemId > kGoodsAbove) StartGoodsFlight(flight);

    SceneTweens::LocalMove(*obj, Vec3{target->point.x, target->point.y, 0}, flight, Ease::InQuad);
    // The arc: the content swings out sideways (and dips) and back, on top of the straight move.
    const Vec2 swing{(target->point.x - start.x) / 3, (start.y - target->point.y) / 4};
    // The parent moves in a straight line and the content adds the curve. From (300, -100) to (0,
    // 200) the swing is (-100, -75): a third of the way across and a quarter of the rise,
    // downwards.
    SceneTweens::LocalMove(*content, Vec3{swing.x, swing.y, 0}, out, Ease::OutQuad);
    TweenService::TweenOptions home;
    home.ease = Ease::InQuad;
    // Starts when the outward swing ends and lasts the rest of the flight, so the content is back
    // at its parent's centre exactly when the icon arrives.
    home.delay = out;
    TweenService::To(SceneTweens::LocalPositionOf(*content), {0, 0, 0, 0}, flight - out, home);

    const std::uint64_t serial = m_nextLanding++;
    // Entered before the coroutine starts, since that looks the landing up by serial. It stays in
    // the table for the whole flight.
    delayTable.push_back(Landing{serial, itemId, ObjectRef(target->icon), target->sound, target->redraw});
    // Captures plain values only: the local references and pointers would not be reliable after
    // the wait.
    CoroutineRunner::Start(&kTasks, [index, serial, flight]() -> Coroutine {
        co_await WaitSeconds(flight);
        DelayHideFlyIconItem(index, serial);
    });
}

// For rewards that begin at an object in the scene: the UI camera turns the world point into a
// screen point, its depth is dropped, and the flight is a plain one. The last parameter is
// ignored.
void MainMenu::SetShowFlyIcon(Vec3 worldPosition, std::int64_t itemId, std::int64_t amount, int) {
    SceneObject* cam = UIRoot::IsBuilt() ? UIRoot::Instance().uiCamera : nullptr;
    const Camera* camera = cam ? cam->GetComponent<Camera>() : nullptr;
    if (!camera) return;
    const Vec3 screen = camera->WorldToScreenPoint(worldPosition);
    ShowFlyIcon(Vec2{screen.x, screen.y}, itemId, amount, false);
}

void MainMenu::ShowFeedAnim(std::int64_t itemId, Vec2 screenPoint) {
    SceneObject* hud = HudRoot();
    if (!hud) return;
    const std::size_t index = GetConsumeFallAnimItem(hud);
    if (index >= m_consumeAnimList.size()) return;
    FeedIconItem& rec = m_consumeAnimList[index];
    SceneObject* obj = rec.obj.Get();
    PageNodes::SetIcon(rec.icon.Get(), itemId);
    // The icon starts 80 above the given point and shrinks in place from 0.8 to 0.6; its position
    // is not animated.
    const Vec2 at = GetWindowPosByScreenPos(screenPoint) + Vec2{0, kFeedRise};
    // Must come before the scale is set, or a tween left from the last use could overwrite it.
    TweenService::KillTarget(obj);
    obj->SetAsLastSibling();
    obj->SetActive(true);
    obj->SetLocalPosition(Vec3{at.x, at.y, 0});
    obj->SetLocalScale(Vec3{kFeedStartScale, kFeedStartScale, kFeedStartScale});
    obj->SetLocalEulerAngles(Vec3{});
    SceneTweens::Scale(*obj, Vec3{kFeedEndScale, kFeedEndScale, kFeedEndScale}, kFeedSeconds);
    CoroutineRunner::Start(&kTasks, [index]() -> Coroutine {
        co_await WaitSeconds(kFeedSeconds);
        // Looked up again after the wait, as the list may have grown and moved its records in the
        // meantime.
        FeedIconItem& item = m_consumeAnimList[index];
        PageNodes::SetActive(item.obj.Get(), false);
        item.isShow = false;
    });
}

void MainMenu::ShowSceneToast(Vec3 position, Vec2 offset, std::string_view text) {
    InterfaceToast::CorShowSceneToast(position, offset, text);
}

// ---- the cloud opening -------------------------------------------------------------------------

void MainMenu::ShowOpenClould() {
    m_cloudOpening = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(&kTasks, CorShowOpenClould()));
}

// Waits frame by frame until the HUD is set up, the scene has loaded and the login window is
// closed, so the clouds do not part over an unfinished screen.
Coroutine MainMenu::CorShowOpenClould() {
    while (!m_isLoadEnd || !MainScene::IsLoadEnd() || !LoginWindow::IsClose()) co_await WaitFrame();
    // Taken only after the wait, because Refresh binds the node and the reference may have been
    // empty before.
    SceneObject* cloud = m_nodes.cloud.Get();
    if (auto* skeleton = cloud ? cloud->GetComponent<SkeletonAnimator>() : nullptr) {
        skeleton->freeze = false;
        // The tracks are emptied first, so the added animation starts at once and does not queue
        // behind another. It plays once, without looping.
        skeleton->ClearTracks();
        skeleton->AddAnimation(0, std::string(kCloudAnimation), false, 0);
    }
    log("MainMenu: the cloud opening plays");
    // A fixed time, not the animation's own end: the opening also ends after 2 s when the cloud
    // has no skeleton.
    co_await WaitSeconds(kCloudSeconds);
    OnCloudOpeningEnded();
}

void MainMenu::OnCloudOpeningEnded() {
    // Set even if the cloud node is gone, so whoever polls GetClouldStop is not kept waiting.
    isStop = true;
    PageNodes::SetActive(m_nodes.cloud.Get(), false);
}

bool MainMenu::GetClouldStop() {
    return isStop;
}
bool MainMenu::IsLoadEnd() {
    return m_isLoadEnd;
}

// Counts landings still pending; a flight leaves the count just before its landing sound.
std::size_t MainMenu::FlightsInTheAir() {
    return delayTable.size();
}
// Counts every record made so far, idle ones included, so it shows how well icons are reused.
std::size_t MainMenu::FlyIconCount() {
    return m_flyIconList.size();
}
