/*
 * Shows a level's rewards and unlocks, either as a preview of the next level or as the
 * announcement of one just gained. The page data decides: a bool that is true means gained,
 * anything else the preview. OnShow sets m_level from it, and SetUnLockItem then fills the rows
 * and returns the reward icons to fly. Only a gained level starts flights and passes its unlocks
 * to the shop panel. Closing hands over to the guide if a tutorial step is due.
 */
#include "View/PlayerUpgrade.h"

#include <cstdlib>
#include <string>

#include "Common/functions.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/ShopPanel.h"
#include "platform/CoroutineRunner.h"
#include "platform/UiWidgets.h"

namespace {

constexpr std::int64_t kDiamond = 10001, kGold = 10002, kExp = 10003;
constexpr std::int64_t kFirstMill = 2102003;  // level 2 gives it without announcing it

// Its value is not read: its address is the owner key the flights are started under, in place of
// the page.
const int m_tasks = 0;  // the flights, which outlive a close

// Tells apart the rewards that are plain amounts, which are not passed to the shop panel as
// unlocks.
bool IsCurrency(std::int64_t id) {
    return id == kDiamond || id == kGold || id == kExp;
}

}  // namespace

PlayerUpgrade::PlayerUpgrade()
    : UIPage("UIView/popup", "popup_common", "PlayerUpgrade", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<PlayerUpgrade> PlayerUpgrade::New() {
    return std::make_unique<PlayerUpgrade>();
}

PlayerUpgrade* PlayerUpgrade::Instance() {
    return UIPage::FindPage<PlayerUpgrade>(kPageName);
}

void PlayerUpgrade::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<PlayerUpgrade*>(&page)) self->OnShow();
}

// Binds the nodes on the first opening only, then fills everything again from the current level
// and data. m_level has to be set before SetUnLockItem, which looks up both of its lists by it.
void PlayerUpgrade::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        SceneObject* content = PageNodes::Find(*this, "Content");
        m_content = ObjectRef(content);
        PageNodes::BindClick(PageNodes::Find(content, "CloseButton", assetname), [this] { HidePanel(); });
        SceneObject* exp = PageNodes::Find(content, "ExpPanel", assetname);
        m_expPanel = ObjectRef(exp);
        m_expNum = ObjectRef(PageNodes::Find(exp, "Num", assetname));
        m_expLevel = ObjectRef(PageNodes::Find(exp, "Level", assetname));
        m_expSlider = ObjectRef(PageNodes::Find(exp, "Slider", assetname));
        SceneObject* unlock = PageNodes::Find(content, "UnLockPanel", assetname);
        m_lockText = ObjectRef(PageNodes::Find(unlock, "LockText", assetname));
        m_title = ObjectRef(PageNodes::Find(unlock, "Title", assetname));
        m_upgradeBg = ObjectRef(PageNodes::Find(unlock, "UpgradeBg", assetname));
        m_upgradeTitle = ObjectRef(PageNodes::Find(unlock, "UpgradeTitle", assetname));
        m_template = ObjectRef(PageNodes::Find(unlock, "Scroll/Mask/Content/Item", assetname));
        if (SceneObject* item = m_template.Get()) {
            // The template doubles as the first row, so a list of one entry needs no copy.
            m_rows.emplace_back(item);
            item->SetActive(false);
        }
    }

    const std::int64_t level = UserInfo::GetLevel();
    const std::int64_t exp = UserInfo::GetExpCount();
    const std::int64_t need = UserLevelInfo::GetLevelExp(level).value_or(0);
    PageNodes::SetText(m_expNum.Get(), std::to_string(exp) + "/" + std::to_string(need));
    PageNodes::SetText(m_expLevel.Get(), std::to_string(level));
    if (Slider* slider = m_expSlider.Get() ? m_expSlider.Get()->GetComponent<Slider>() : nullptr) {
        // 40 of 160 experience fills a quarter of the bar. A level missing from the table counts
        // as a need of 0 and must not reach the division.
        if (need > 0) {
            slider->SetValueWithoutNotify(static_cast<float>(exp) / static_cast<float>(need));
        } else {
            slider->SetValueWithoutNotify(0);
            logError("PlayerUpgrade: level " + std::to_string(level) +
                     " has no experience need in the level table");
        }
    }

    // The pointer form of any_cast gives null when the data is empty or of another type, so such
    // an opening is a preview instead of an exception.
    const auto* gainedData = std::any_cast<bool>(&m_data);
    const bool gained = gainedData && *gainedData;
    // The level whose contents are listed. For a player at level 7 it is 7 when just gained and 8
    // in the preview.
    m_level = gained ? level : level + 1;
    PageNodes::SetActive(m_expPanel.Get(), !gained);
    PageNodes::SetActive(m_lockText.Get(), !gained);
    PageNodes::SetActive(m_title.Get(), !gained);
    PageNodes::SetActive(m_upgradeBg.Get(), gained);
    PageNodes::SetActive(m_upgradeTitle.Get(), gained);
    PageNodes::SetText(m_lockText.Get(),
                       StringConfig::ReplaceAll(StringConfig::GetStringByKey("playerupgrade_unlock"), "{0}",
                                                std::to_string(m_level)));
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::ScaleIn(m_content.Get());

    std::vector<Flight> flights = SetUnLockItem(gained);
    if (gained) {
        // Each opening flies its own list: a second level gain within the wait has its own.
        CoroutineRunner::Start(&m_tasks, [flights = std::move(flights)]() -> Coroutine {
            co_await WaitSeconds(kFlightDelay);
            for (const Flight& f : flights) MainMenu::SetShowFlyIcon(f.from, f.itemId, f.count);
        });
    }
}

// Lists the rewards first and the unlocks after them, one row each, and returns a flight for each
// reward row when the level was gained. An empty list hides all rows.
std::vector<PlayerUpgrade::Flight> PlayerUpgrade::SetUnLockItem(bool gained) {
    struct Entry {
        std::int64_t id, count;
    };
    std::vector<Entry> entries;
    // The reward for reaching a level is stored with the level before it, so m_level 8 reads the
    // entry of level 7. No entry reads as an empty text.
    const std::string rewardText(UserLevelInfo::GetLevelUpReward(m_level - 1).value_or(""));
    for (const ConsumeEntry& e :
         CommonUtils::ReadItemCounts(rewardText, "level " + std::to_string(m_level - 1) + " levelup_reward"))
        entries.push_back({e.itemid, e.count});
    // Marks where the rewards end. With 2 rewards and 3 unlocks, rows 0 and 1 carry the reward
    // label and may fly, and rows 2 to 4 do neither.
    const std::size_t rewards = entries.size();
    for (const OpenCountChange& u : BuildingInfo::GetOpenCountByNextLevel(m_level))
        entries.push_back({u.itemId, u.addNum});

    std::vector<Flight> flights;
    SceneObject* item = m_template.Get();
    for (std::size_t i = 0; i < entries.size() && item; ++i) {
        if (i >= m_rows.size()) {
            m_rows.emplace_back(&PageNodes::CopyRow(*item, item->Parent(), true));
        }
        SceneObject* row = m_rows[i].Get();
        if (!row) continue;
        const Entry& e = entries[i];
        // ProductIconPress takes the item id for its tip from this name.
        row->SetName(std::to_string(e.id));
        row->SetActive(true);
        PageNodes::SetActive(PageNodes::Find(row, "RewardText", assetname), i < rewards);
        if (gained && i < rewards) flights.push_back({e.id, e.count, row->WorldPosition()});
        PageNodes::SetIcon(PageNodes::Find(row, "Icon", assetname), e.id);
        // A count of 5 reads "5X"; 1 and 0 show no number.
        PageNodes::SetText(PageNodes::Find(row, "Text", assetname),
                           e.count > 1 ? std::to_string(e.count) + "X" : "");
        PageNodes::BindPress(row, &ProductIconPress, &ProductIconRelease);
        // The preview announces nothing, or the shop would be told of items before they are open.
        // A count of 0 is passed on as 1.
        if (gained && !IsCurrency(e.id) && !(e.id == kFirstMill && m_level == 2))
            ShopPanel::AddUpgradeUnLockInfo(e.id, e.count == 0 ? 1 : e.count);
    }
    // Rows from an earlier, longer list are kept for reuse but must not stay visible.
    for (std::size_t i = entries.size(); i < m_rows.size(); ++i) PageNodes::SetActive(m_rows[i].Get(), false);
    return flights;
}

// Closes once per opening: a page that is not counted as open is left alone. The guide is started
// after HideObj, when this page is already hidden and out of the pop-up count.
void PlayerUpgrade::HidePanel() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    HideObj();
    // The guide looks for its next step: PlantField after the harvests' level, the rename.
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) < 2)
        MainScene::StartGuide();
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::ModifyName) == 1)
        MainScene::StartGuide();
}

void PlayerUpgrade::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    // Cleared here so that the next opening can be closed again.
    m_isClosing = false;
    m_count.Close();
}

void PlayerUpgrade::ProductIconPress(SceneObject& row) {
    ProductInfoTips::Show(
        ProductTipData{ProductTipType::ProductInfo, std::atoll(row.Name().c_str()), row.WorldPosition(), {}});
}

void PlayerUpgrade::ProductIconRelease(SceneObject&) {
    ProductInfoTips::HideObj();
}
