/*
 * Fills and drives the profile page from the player's own records. OnShow binds the nodes once and
 * then picks a tab, and SelectTab fills the panel that belongs to it. An icon change waits in
 * m_sentIcon until its reply reaches ChangPlayerIcon, while an achievement claim is written to the
 * local record at once and its cell filled again. Icon rows, cells and level flags carry a record
 * id as their node name, and the click handlers read it back, so renaming a node changes what a
 * press acts on.
 */
#include "View/PlayerInfoWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Common/functions.h"
#include "Data/AchievementInfo.h"
#include "Data/PlayerInfo.h"
#include "Data/ProFileInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/Toast.h"
#include "View/UpdateNameWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/SceneTweens.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

// The first two pick the amounts shown in a cell's reward slots; the farm score is read from the
// backpack like an item.
constexpr std::int64_t kDiamond = 10001, kExp = 10003, kFarmScore = 10004;
constexpr Vec2 kClaimFlightFrom{667, 375};  // the middle of the 1334 x 750 reference screen
// Indexed by level - 1, so it needs one entry for each level SetItemInfo's clamp lets through (1
// to 3).
const char* const kLevelMarks[] = {"|", "||", "|||"};

std::string Str(std::string_view key) {
    return StringConfig::GetStringByKey(key);
}

// Puts the record's numbers into its text: with value1 = 20, "{1}" becomes "20". A value of 0
// counts as not set, and its placeholder is left as it is.
std::string DescText(const AchievementRecord& info) {
    std::string text = Str(info.desc);
    if (info.value1 != 0)
        text = StringConfig::ReplaceAll(std::move(text), "{1}", std::to_string(info.value1));
    if (info.value2 != 0)
        text = StringConfig::ReplaceAll(std::move(text), "{2}", std::to_string(info.value2));
    return text;
}

// Adds up every entry of the item, so a reward listing it twice with 2 and 3 gives 5. No reward
// list, or none of that item, gives 0.
std::int64_t RewardCount(const AchievementRecord& info, std::int64_t item) {
    std::int64_t n = 0;
    if (info.reward)
        for (const ConsumeEntry& e : *info.reward)
            if (e.itemid == item) n += e.count;
    return n;
}

}  // namespace

PlayerInfoWindow::PlayerInfoWindow()
    : UIPage("UIView/popup", "popup_common", "PlayerInfoWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<PlayerInfoWindow> PlayerInfoWindow::New() {
    return std::make_unique<PlayerInfoWindow>();
}

PlayerInfoWindow* PlayerInfoWindow::Instance() {
    return UIPage::FindPage<PlayerInfoWindow>(kPageName);
}

// The callback for showing the page. It gets the base type, and a page of another class is
// ignored.
void PlayerInfoWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<PlayerInfoWindow*>(&page)) self->OnShow();
}

bool PlayerInfoWindow::IsActive() {
    const PlayerInfoWindow* self = Instance();
    return self && self->rootObject && self->rootObject->ActiveInHierarchy();
}

// Changes only the label. Without a page nothing is lost, since PlayerInfoSet reads the name from
// the record whenever the info tab is filled.
void PlayerInfoWindow::SetPlayerName() {
    PlayerInfoWindow* self = Instance();
    const UserBase* own = UserInfo::GetUserBaseData();
    if (self && own) PageNodes::SetText(self->m_name.Get(), own->farmname);
}

void PlayerInfoWindow::ChangPlayerIcon(std::int64_t iconid) {
    PlayerInfoWindow* self = Instance();
    if (!self || !self->m_sentIcon || *self->m_sentIcon != iconid) {
        log("PlayerInfoWindow.ChangPlayerIcon(" + std::to_string(iconid) +
            "): not the profile's change, nothing to show");
        return;
    }
    // Cleared before anything is applied, so a second reply with the same id no longer matches and
    // is dropped by the test above.
    self->m_sentIcon.reset();
    PageNodes::SetIcon(self->m_playerIcon.Get(), iconid);
    PageNodes::SetActive(self->m_iconWindow.Get(), false);
    UserInfo::ChangUserIcon(iconid);
}

void PlayerInfoWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) Bind();
    // The second tab comes first while a reward waits, otherwise the first tab. With a single tab
    // that one is taken, and with none the page opens without filling a panel.
    SceneObject* pick = m_tabs.size() > 1 && UserInfo::IsExistWaitRewardAchi() ? m_tabs[1].Get()
                        : m_tabs.empty()                                       ? nullptr
                                                                               : m_tabs[0].Get();
    // This fills the panel only because the last close left no current tab: TabItemClick ignores a
    // tab that is already current.
    if (pick) TabItemClick(*pick);
    PageNodes::SetActive(m_window.Get(), true);
    PageNodes::ScaleIn(m_window.Get());
}

// Runs once for the life of the page, guarded by m_bound. A second run would add the tabs, the
// statistics row and the icon rows to their lists again.
void PlayerInfoWindow::Bind() {
    m_bound = true;
    SceneObject* window = PageNodes::Find(*this, "Window");
    m_window = ObjectRef(window);
    auto find = [&](SceneObject* under, std::string_view path) {
        return PageNodes::Find(under, path, assetname);
    };
    PageNodes::BindClick(find(window, "CloseButton"), [this] { HidePanel(); });
    if (SceneObject* tabs = find(window, "Tab"))
        for (std::size_t i = 0; i < tabs->ChildCount(); ++i) {
            SceneObject* tab = tabs->Child(i);
            m_tabs.emplace_back(tab);
            PageNodes::SetActive(tab->Find("Focus"), false);
            // The handler keeps the raw tab pointer, so the tab nodes have to live as long as
            // their click bindings.
            PageNodes::BindClick(tab, [this, tab] { TabItemClick(*tab); });
        }
    SceneObject* info = find(window, "InfoPanel");
    m_infoPanel = ObjectRef(info);
    m_playerIcon = ObjectRef(find(info, "Info/PlayerIcon"));
    PageNodes::BindClick(m_playerIcon.Get(), [this] { ClickOpenIcon(); });
    m_level = ObjectRef(find(info, "Info/Player/Level/Text"));
    m_name = ObjectRef(find(info, "Info/Player/Name/Text"));
    PageNodes::BindClick(find(info, "Info/Player/RenameBtn"), [this] { ClickOpenRename(); });
    m_unionName = ObjectRef(find(info, "Info/LabourUnion/Name/Text"));
    // The template is itself the first statistics row, so PlayerInfoSet makes copies only from the
    // second record on. It stays hidden until a record needs it.
    if ((m_statTemplate = ObjectRef(find(info, "StatisticsList/Mask/Content/Item"))).Get()) {
        m_statRows.push_back(m_statTemplate);
        m_statTemplate.Get()->SetActive(false);
    }

    SceneObject* icons = find(window, "IconWindow");
    m_iconWindow = ObjectRef(icons);
    PageNodes::SetActive(icons, false);
    m_iconTemplate = ObjectRef(find(icons, "IconList/Mask/Content/Item"));
    m_right = ObjectRef(find(icons, "Right"));
    m_showIcon = ObjectRef(find(icons, "Right/ShowIcon"));
    m_determine = ObjectRef(find(icons, "Right/DetermineBtn"));
    PageNodes::BindClick(m_determine.Get(), [this] { ClickDetermineIcon(); });
    m_tip = ObjectRef(find(icons, "Tip"));
    PageNodes::BindClick(find(icons, "ClsoeBtn"), [this] { ClickCloseIcon(); });
    // Needs m_iconTemplate, set above. The icon rows are built here once; later openings only move
    // their marks in SetIconInfo.
    LoadIconInfo();

    SceneObject* achievements = find(window, "AchievementPanel");
    m_achievementPanel = ObjectRef(achievements);
    m_completeProp = ObjectRef(find(achievements, "CompleteProp"));
    m_farmScore = ObjectRef(find(achievements, "FarmScore"));
    m_itemList = ObjectRef(find(achievements, "ItemList"));
    m_gridContent = ObjectRef(find(achievements, "ItemList/Mask/Content"));
    // The grid asks for its cells through this callback. It is registered here, ahead of the first
    // SetGroupInfo, because OnShow selects a tab only after Bind.
    UiFuncUtil::AddScrollRectCallback(
        m_itemList.Get(),
        [this](SceneObject& grid, int index, SceneObject& cell) { UpdateCallback(grid, index, cell); });
}

void PlayerInfoWindow::TabItemClick(SceneObject& tab) {
    if (m_isClosing || m_curTab.Get() == &tab) return;
    SelectTab(&tab);
}

// Moves the focus mark and fills the new tab's panel from the current records. Null only takes the
// mark off and forgets the tab, which is how HideObj resets the page.
void PlayerInfoWindow::SelectTab(SceneObject* tab) {
    if (SceneObject* old = m_curTab.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    m_curTab = ObjectRef(tab);
    if (!tab) return;
    PageNodes::SetActive(tab->Find("Focus"), true);
    const bool info = tab->Name() == "PlayerInfoTab";
    // The tab's node name decides the panel. A tab with any other name gets the focus mark but
    // leaves both panels as they were.
    if (!info && tab->Name() != "AchievementTab") return;
    PageNodes::SetActive(m_infoPanel.Get(), info);
    PageNodes::SetActive(m_achievementPanel.Get(), !info);
    if (info) {
        PlayerInfoSet();
        SetIconInfo();
    } else {
        RefreshAchievement();
    }
}

// ---- the info tab --------------------------------------------------------------------------

void PlayerInfoWindow::PlayerInfoSet() {
    const UserBase* own = UserInfo::GetUserBaseData();
    if (!own) return;
    PageNodes::SetIcon(m_playerIcon.Get(), own->iconid);
    PageNodes::SetText(m_level.Get(), std::to_string(UserInfo::GetLevel()));
    PageNodes::SetText(m_name.Get(), own->farmname);
    PageNodes::SetText(m_unionName.Get(), "");

    const RecordList<StatisticsNode>* stats = UserInfo::GetStatisticsdata();
    std::size_t shown = 0;
    SceneObject* item = m_statTemplate.Get();
    for (const PlayerInfoRecord& rec : PlayerInfo::GetAllPlayerInfo()) {
        // A statistic appears once the player has reached its openlv: one with openlv 5 is left
        // out at level 4 and shown at level 5.
        if (rec.openlv > UserInfo::GetLevel() || !item) continue;
        // `shown` counts the rows used so far, and a copy is made only when the list has run out.
        // With 3 rows present and 5 statistics open, 2 are added and stay for the next fill.
        if (shown >= m_statRows.size()) m_statRows.emplace_back(&PageNodes::CopyRow(*item, item->Parent(), true));
        SceneObject* row = m_statRows[shown++].Get();
        row->SetActive(true);
        // Stays 0 when the player has no entry for this statistic, so the row still appears.
        std::int64_t value = 0;
        if (stats)
            for (const auto& n : *stats)
                if (n->id == rec.id) value = n->value;
        PageNodes::SetText(row->Find("Name"), Str(rec.statistics_name));
        PageNodes::SetText(row->Find("Count"), std::to_string(value));
    }
    // Hides rows left from a longer fill; otherwise they would keep showing old numbers.
    for (std::size_t i = shown; i < m_statRows.size(); ++i) PageNodes::SetActive(m_statRows[i].Get(), false);
}

void PlayerInfoWindow::LoadIconInfo() {
    SceneObject* item = m_iconTemplate.Get();
    if (!item) return;
    std::size_t made = 0;
    for (const ProFileRecord* rec : ProFileInfo::GetProInfo()) {
        if (rec->id == 1) continue;
        // The first record takes over the template and later ones copy it. `made` counts rows, not
        // records, so skipping id 1 leaves no gap.
        SceneObject* row = made == 0 ? item : &PageNodes::CopyRow(*item, item->Parent(), true);
        ++made;
        row->SetActive(true);
        // The id as name is what SetIconInfo compares and what ClickIconItem and
        // ClickDetermineIcon turn back into a number.
        row->SetName(std::to_string(rec->id));
        PageNodes::SetIcon(row->Find("Icon"), rec->id);
        PageNodes::BindClick(row, [this, row] { ClickIconItem(*row); });
        m_iconRows.emplace_back(row);
    }
    if (made == 0) item->SetActive(false);
}

// Takes the selection mark off each row, marks the one whose name equals the own icon id, and
// resets the preview to that icon. m_pick is not touched here.
void PlayerInfoWindow::SetIconInfo() {
    const UserBase* own = UserInfo::GetUserBaseData();
    const std::string current = own ? std::to_string(own->iconid) : std::string();
    for (const ObjectRef& ref : m_iconRows)
        if (SceneObject* row = ref.Get()) {
            PageNodes::SetActive(row->Find("Select"), false);
            PageNodes::SetActive(row->Find("Cur"), row->Name() == current);
        }
    if (own) PageNodes::SetIcon(m_showIcon.Get(), own->iconid);
}

void PlayerInfoWindow::ClickOpenIcon() {
    if (m_isClosing) return;
    PageNodes::SetActive(m_iconWindow.Get(), true);
    // The confirm button lies under "Right", so it is out of reach until a row is clicked. That
    // keeps a pick left in m_pick from an earlier opening from being confirmed unseen.
    PageNodes::SetActive(m_right.Get(), false);
    PageNodes::SetActive(m_tip.Get(), true);
    SetIconInfo();
}

void PlayerInfoWindow::ClickIconItem(SceneObject& row) {
    if (m_isClosing) return;
    // The tip is still active only on the first click after opening; that click swaps it for the
    // preview side.
    if (m_tip.Get() && m_tip.Get()->ActiveSelf()) {
        PageNodes::SetActive(m_right.Get(), true);
        PageNodes::SetActive(m_tip.Get(), false);
    }
    if (SceneObject* old = m_pick.Get()) PageNodes::SetActive(old->Find("Select"), false);
    m_pick = ObjectRef(&row);
    PageNodes::SetActive(row.Find("Select"), true);
    const std::int64_t id = std::atoll(row.Name().c_str());
    PageNodes::SetIcon(m_showIcon.Get(), id);
    const UserBase* own = UserInfo::GetUserBaseData();
    SceneObject* image = m_determine.Get() ? m_determine.Get()->Find("Image") : nullptr;
    // The confirm button is gray while the picked icon is the one already worn, and any other pick
    // takes the gray off. It still takes clicks, which ClickDetermineIcon answers with a toast.
    if (Image* img = image ? image->GetComponent<Image>() : nullptr)
        img->material = own && own->iconid == id ? MainScene::GetGrayImgMaterial() : std::string();
}

void PlayerInfoWindow::ClickDetermineIcon() {
    if (m_isClosing) return;
    SceneObject* pick = m_pick.Get();
    if (!pick) return;
    const std::int64_t id = std::atoll(pick->Name().c_str());
    const UserBase* own = UserInfo::GetUserBaseData();
    if (own && own->iconid == id) {
        SceneObject* button = m_determine.Get();
        Toast::ShowToast(ToastKind::Interface, button ? button->WorldPosition() : Vec3{},
                         Str("playerinfo_select_cur_icon"));
        return;
    }
    // Stored before the request goes out, because ChangPlayerIcon accepts only a reply that
    // matches it. The picker stays open until then.
    m_sentIcon = id;
    Network::ModifyIconReq(id);
}

void PlayerInfoWindow::ClickCloseIcon() {
    PageNodes::SetActive(m_iconWindow.Get(), false);
}

void PlayerInfoWindow::ClickOpenRename() {
    if (m_isClosing) return;
    UIPage::ShowPage(UpdateNameWindow::kPageName, &UpdateNameWindow::LoadFinish);
}

// ---- the achievements tab --------------------------------------------------------------------

void PlayerInfoWindow::RefreshAchievement(SceneObject* cell, std::optional<std::int64_t> family) {
    if (cell && family) {
        if (const auto* nodes = UserInfo::GetAchievementDataByType(*family)) SetItemInfo(*cell, *nodes);
    } else if (SceneObject* content = m_gridContent.Get()) {
        if (auto* grid = content->GetComponent<InfinityGridLayoutGroup>())
            grid->SetGroupInfo(static_cast<int>(AchievementInfo::GetTypeCount()), 3, 5, m_itemList.Get(),
                               content, content);
    }
    CoroutineRunner::Start(this, [this]() -> Coroutine {
        co_await WaitSeconds(0.2);
        const std::optional<std::int64_t> waiting = UserInfo::GetAchievementCompleteAndRewardIndex().second;
        // The content's position is read after the wait, so x is the one it has by then. An index
        // of 2 scrolls to y = 2 * 158 = 316; with no reward waiting the list stays where it is.
        if (SceneObject* content = m_gridContent.Get(); content && waiting)
            SceneTweens::AnchorPos(
                *content, Vec2{content->AnchoredPosition().x, kCellHeight * static_cast<float>(*waiting)},
                0.6);
    });
    std::size_t taken = 0, all = 0;
    if (const RecordList<AchievementNode>* nodes = UserInfo::GetAchievementData()) {
        all = nodes->size();
        // State 2 is a claimed reward, so one that is complete but still waiting (state 1) does
        // not count: 3 claimed of 12 reads "3/12".
        taken = static_cast<std::size_t>(
            std::count_if(nodes->begin(), nodes->end(), [](const auto& n) { return n->state == 2; }));
    }
    PageNodes::SetText(m_completeProp.Get(),
                       Str("complete_proportion") + " " + std::to_string(taken) + "/" + std::to_string(all));
    PageNodes::SetText(m_farmScore.Get(),
                       Str("farm_score") + " " + std::to_string(UserInfo::GetAmountInBackpack(kFarmScore)));
}

void PlayerInfoWindow::UpdateCallback(SceneObject&, int index, SceneObject& cell) {
    // Families count from 1 and cells from 0. The grid may hold more cells than there are
    // families, and an index past the last one is ignored.
    const std::int64_t family = index + 1;
    if (family > static_cast<std::int64_t>(AchievementInfo::GetTypeCount())) return;
    if (const auto* nodes = UserInfo::GetAchievementDataByType(family)) SetItemInfo(cell, *nodes);
}

// Fills one cell for a family. The state drives it: 0 shows the progress, 1 the claim button, 2
// neither of them and no reward panel. Cells are recycled, so each of these parts is switched on
// or off at every fill.
void PlayerInfoWindow::SetItemInfo(SceneObject& cell, const std::vector<AchievementNode*>& nodes) {
    if (nodes.empty()) return;
    PageNodes::BindClick(cell.Find("GetRewardBtn"), [this, &cell] { GetAchieveReward(cell); });
    // Steps forward while the current node is claimed and stops at the first that is not. States
    // 2, 1, 0 show the second node; 2, 2, 2 show the last.
    const AchievementNode* shown = nodes.front();
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (shown->state == 2) shown = nodes[i];
    if (const AchievementRecord* info = shown->info) {
        const std::int64_t level = std::clamp<std::int64_t>(info->level, 1, 3);
        PageNodes::SetText(cell.Find("Name"), Str(info->name) + kLevelMarks[level - 1]);
        PageNodes::SetText(cell.Find("Desc"), DescText(*info));
        PageNodes::SetText(cell.Find("RewardPanel/Reward2/Num"),
                           std::to_string(RewardCount(*info, kDiamond)));
        PageNodes::SetText(cell.Find("RewardPanel/Reward1/Num"), std::to_string(RewardCount(*info, kExp)));
        PageNodes::SetActive(cell.Find("GetRewardBtn"), shown->state == 1);
        PageNodes::SetActive(cell.Find("CompleteProgress"), shown->state == 0);
        PageNodes::SetActive(cell.Find("RewardPanel"), shown->state != 2);
        // GetAchieveReward learns from this name which achievement to claim. In other states the
        // cell may keep an old name, which is why the claim checks the node's state again.
        if (shown->state == 1) cell.SetName(std::to_string(shown->id));
        if (shown->state == 0) {
            // progressvalue names the field holding the goal: 1 means value1, anything else
            // value2. A value of 30 against a goal of 120 gives a ratio of 0.25 and the text
            // "30/120".
            const std::int64_t target = info->progressvalue == 1 ? info->value1 : info->value2;
            float ratio = 0;
            if (target > 0) {
                ratio = static_cast<float>(shown->value) / static_cast<float>(target);
            } else {
                // A goal of 0 or less would make the division meaningless, so the bar stays at 0
                // and the table's record is logged.
                logError("PlayerInfoWindow: achievement " + std::to_string(info->id) + " has a target of 0");
            }
            SceneObject* slider = cell.Find("CompleteProgress/Slider");
            if (Slider* s = slider ? slider->GetComponent<Slider>() : nullptr)
                s->SetValueWithoutNotify(ratio);
            PageNodes::SetText(cell.Find("CompleteProgress/ProgressNum"),
                               std::to_string(shown->value) + "/" + std::to_string(target));
        }
    }
    SceneObject* flags = cell.Find("CompleteFlag");
    for (std::size_t k = 0; flags && k < nodes.size() && k < flags->ChildCount(); ++k) {
        SceneObject* flag = flags->Child(k);
        // The press handler reads this id to choose the description in its tip.
        flag->SetName(std::to_string(nodes[k]->id));
        PageNodes::BindPress(flag, &GetAchieveItemPress, &GetAchieveItemRelease);
    }
    for (const AchievementNode* node : nodes) {
        const std::int64_t level = node->info ? node->info->level : 0;
        // The mark goes by the record's level, not by the node's place in the list: level 1 is
        // child 0. A node without a record counts as level 0 and is passed over.
        if (flags && level >= 1 && static_cast<std::size_t>(level) <= flags->ChildCount())
            PageNodes::SetActive(flags->Child(static_cast<std::size_t>(level - 1))->Find("Complete"),
                                 node->state == 2);
    }
}

// Claims the reward the cell is named after and applies it locally without waiting for a reply.
// The backpack, the flying icons and the cell all change within this call.
void PlayerInfoWindow::GetAchieveReward(SceneObject& cell) {
    if (m_isClosing) return;
    const std::int64_t id = std::atoll(cell.Name().c_str());
    const AchievementRecord* info = AchievementInfo::GetItemById(id);
    const AchievementNode* node = UserInfo::GetAchievementDataById(id);
    // A cell not named after a waiting achievement (already claimed) claims nothing.
    if (!info || !node || node->state != 1) return;
    Network::ReceiveAchievementRewardReq(id);
    // Has to come before the refresh below, which picks the node to show and counts the totals by
    // state. It also makes another press for the same id fail the test above.
    UserInfo::SetAchievementState(id, 2);
    if (info->reward)
        for (const ConsumeEntry& e : *info->reward) {
            MainMenu::ShowFlyIcon(kClaimFlightFrom, e.itemid, e.count, false);
            UserInfo::InsertItemToBackpack(e.itemid, e.count);
        }
    EventHub::Broadcast(CustomMsgId::cmdRefreshAchievementIcon);
    // Passing the cell keeps the grid as it is; the cell moves on to the family's next unclaimed
    // level, or stays on the last.
    RefreshAchievement(&cell, info->type);
}

void PlayerInfoWindow::GetAchieveItemPress(SceneObject& flag) {
    ProductInfoTips::Show(ProductTipData{
        ProductTipType::AchievementDesc, std::atoll(flag.Name().c_str()), flag.WorldPosition(), {}});
}

void PlayerInfoWindow::GetAchieveItemRelease(SceneObject&) {
    ProductInfoTips::HideObj();
}

// ---- closing -----------------------------------------------------------------------------------

void PlayerInfoWindow::HidePanel() {
    // A page not counted as open has nothing to close, so a repeated click cannot take it out of
    // the pop-up counter twice.
    if (m_isClosing || !m_count.Counted()) return;
    // While this is set, the tab, icon, rename and claim handlers return at once.
    m_isClosing = true;
    HideObj();
    m_isClosing = false;
}

void PlayerInfoWindow::HideObj() {
    // Without this the next OnShow would find its tab already current, and TabItemClick would
    // return without filling it.
    SelectTab(nullptr);
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
}
