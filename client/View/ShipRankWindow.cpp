/*
 * Shows a player ranking and lets a tap on a row lead to that player's farm. LoadFinish selects
 * the first tab, TabItemClick sends the request for that tab's type, and SetRankData keeps the
 * reply and lays out the recycled list, whose rows are then filled through UpdateCallback and
 * LoadItem. OnClickItem reads the player back from the row's name, so LoadItem must have named the
 * row first. Widgets, current tab, list and mark sit in one module-level state that outlives a
 * closing; HidePanel resets the tab and the mark in it.
 */
#include "View/ShipRankWindow.h"

#include <optional>
#include <string>

#include "Common/functions.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

using std::int64_t;
constexpr int64_t kBoatPoint = 10005;
constexpr std::string_view kOwnRow = "OwnItem";

struct RankState {
    bool bound = false;
    PageNodes::PopupCount count;
    bool closing = false;
    int64_t ownUid = 0;
    ObjectRef tab;  // the current tab (none while closed)
    google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node> list;
    int64_t marked = 0;  // the uid of the marked row (0: none)
    // Taps on the marked row: 1 after the tap that marks it; the tap that makes it 2 visits the
    // farm.
    int taps = 0;
    ObjectRef lastRow;
    ObjectRef content, tabs, title, scrollView, listContent, ownRow;
};
RankState m;

ShipRankWindow* Page() { return UIPage::FindPage<ShipRankWindow>(ShipRankWindow::kPageName); }
SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "ShipRankWindow"); }

// A tab with another node name has no ranking type, and TabItemClick then sends no request for it.
std::optional<int64_t> TypeOf(std::string_view tabName) {
    if (tabName == "Friend") return 0;
    if (tabName == "World") return 1;
    return std::nullopt;
}

void LoadItem(SceneObject& row, const farm_pb::boat_toprank_node& entry) {
    const int64_t uid = entry.ubase().uid();
    SceneObject* my = row.Find("MyBg");
    PageNodes::SetActive(my, my && uid == m.ownUid);
    // A row without a MyBg node keeps its Bg for the own player too, so it is not left without a
    // background.
    PageNodes::SetActive(row.Find("Bg"), !my || uid != m.ownUid);
    PageNodes::SetText(row.Find("Rank"), std::to_string(entry.rank()));
    PageNodes::SetText(row.Find("Level"), std::to_string(entry.ubase().level()));
    PageNodes::SetPlayerText(row.Find("Name"), entry.ubase().farmname());
    PageNodes::SetText(row.Find("Points"), std::to_string(entry.points()));
    // The own row is told apart by its node name, so it must leave before the renaming below:
    // named after a uid, it would be treated as a list row at the next drawing.
    if (row.Name() == kOwnRow) return;
    row.SetName(std::to_string(uid));
    UiFuncUtil::AddUIButtonOnclick(&row, [](SceneObject& r) { ShipRankWindow::OnClickItem(r); });
    // Rows are reused for other players as the list scrolls, so the mark is set or cleared from
    // the uid at each drawing.
    PageNodes::SetActive(row.Find("Look"), m.marked != 0 && uid == m.marked);
}

void UpdateCallback(SceneObject&, int index, SceneObject& row) {
    // An index outside the list held now leaves the row as it is.
    if (index < 0 || index >= m.list.size()) return;
    LoadItem(row, m.list.Get(index));
}

void ResetMark() {
    if (SceneObject* last = m.lastRow.Get()) PageNodes::SetActive(last->Find("Look"), false);
    m.marked = 0;
    m.taps = 0;
    m.lastRow = ObjectRef();
}

}  // namespace

ShipRankWindow::ShipRankWindow()
    : UIPage("UIView/popup", "popup_common", "ShipRankWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<ShipRankWindow> ShipRankWindow::New() { return std::make_unique<ShipRankWindow>(); }

bool ShipRankWindow::IsActive() {
    const ShipRankWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

void ShipRankWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    m.count.Open();
    // The widget references, the handlers and the own uid are set up on the first show and reused
    // by later openings.
    if (!m.bound) {
        m.bound = true;
        SceneObject* content = PageNodes::Find(page, "Content");
        m.content = ObjectRef(content);
        m.tabs = ObjectRef(Find(content, "Tabs"));
        m.title = ObjectRef(Find(content, "Title"));
        m.scrollView = ObjectRef(Find(content, "List"));
        m.listContent = ObjectRef(Find(content, "List/Mask/Content"));
        m.ownRow = ObjectRef(Find(content, std::string(kOwnRow)));
        if (SceneObject* tabs = m.tabs.Get())
            for (std::size_t i = 0; i < tabs->ChildCount(); ++i)
                UiFuncUtil::AddUIButtonOnclick(tabs->Child(i), [](SceneObject& t) { TabItemClick(t); });
        PageNodes::BindClick(Find(content, "CloseBtn"), [] { HidePanel(); });
        UiFuncUtil::AddScrollRectCallback(m.listContent.Get(), &UpdateCallback);
        m.ownUid = UserInfo::GetUID().value_or(0);
    }
    page.rootObject->SetActive(true);
    if (SceneObject* tabs = m.tabs.Get(); tabs && tabs->ChildCount() > 0) TabItemClick(*tabs->Child(0));
    PageNodes::ScaleIn(m.content.Get());
}

void ShipRankWindow::TabItemClick(SceneObject& tab) {
    // Pressing the current tab again sends no second request.
    if (m.closing || m.tab.Get() == &tab) return;
    if (SceneObject* old = m.tab.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    m.tab = ObjectRef(&tab);
    PageNodes::SetActive(tab.Find("Focus"), true);
    const std::optional<int64_t> type = TypeOf(tab.Name());
    if (!type) return;
    PageNodes::SetText(m.title.Get(), StringConfig::GetStringByKey(*type == 0 ? "shiprank_title_friend" : "shiprank_title_world"));
    Network::BoatPointTopRankReq(*type);
}

void ShipRankWindow::SetRankData(int64_t type, const google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node>& nodes) {
    const SceneObject* tab = m.tab.Get();
    // An empty optional differs from every number, so a reply is also dropped when the current tab
    // has no type.
    if (!IsActive() || !tab || TypeOf(tab->Name()) != type) {
        log("ShipRankWindow: a ranking of type " + std::to_string(type) + " is not the one shown; dropped");
        return;
    }
    farm_pb::boat_toprank_node own;
    own.set_rank(0);
    // The dash stays when the own uid is not among the nodes; an own entry with rank 37 turns it
    // into "37".
    std::string rank = "-";
    for (const auto& e : nodes)
        if (e.ubase().uid() == m.ownUid) {
            rank = std::to_string(e.rank());
            break;
        }
    // Points, level and name of the own row come from the local records, so they are filled in
    // even when the reply does not rank the player.
    own.set_points(static_cast<std::int32_t>(UserInfo::GetAmountInBackpack(kBoatPoint)));
    if (const UserBase* self = UserInfo::GetUserBaseData()) {
        own.mutable_ubase()->set_uid(static_cast<std::int32_t>(self->uid));
        own.mutable_ubase()->set_level(static_cast<std::int32_t>(self->level));
        own.mutable_ubase()->set_farmname(self->farmname);
    }
    if (SceneObject* row = m.ownRow.Get()) {
        // LoadItem writes the numeric rank, which is 0 here, so the real rank text has to be set
        // after it.
        LoadItem(*row, own);
        PageNodes::SetText(row->Find("Rank"), rank);
    }
    // Kept as a copy because UpdateCallback reads it by index whenever a row is drawn, also after
    // this call has returned. It must be in place before the grid is laid out.
    m.list = nodes;
    SceneObject* content = m.listContent.Get();
    if (auto* grid = content ? content->GetComponent<InfinityGridLayoutGroup>() : nullptr)
        grid->SetGroupInfo(m.list.size(), 3, 5, m.scrollView.Get(), content, content);
}

void ShipRankWindow::OnClickItem(SceneObject& row) {
    const std::optional<int64_t> read = PageNodes::WholeNumber(row.Name());
    if (!read || *read == m.ownUid) return;
    const int64_t uid = *read;
    // Tapping A, B, B: A is marked with taps 1; B takes over the mark and taps restarts at 1; the
    // second tap on B makes 2 and visits.
    if (m.marked != 0 && m.marked != uid) {
        PageNodes::SetActive(row.Find("Look"), false);
        m.taps = 1;
        if (SceneObject* last = m.lastRow.Get()) PageNodes::SetActive(last->Find("Look"), false);
    } else {
        ++m.taps;
    }
    // Stored before the visit below, so that ResetMark, called by HidePanel, can switch off Look
    // on this row.
    m.lastRow = ObjectRef(&row);
    if (m.taps >= 2) {
        HidePanel();
        CommonUtils::VisitOtherFarm(uid);
        return;
    }
    m.marked = uid;
    PageNodes::SetActive(row.Find("Look"), true);
}

void ShipRankWindow::HidePanel() {
    if (m.closing || !m.count.Counted()) return;
    // Set just for the length of this function, so a call that comes back in from one of its steps
    // returns at once.
    m.closing = true;
    if (SceneObject* tab = m.tab.Get()) PageNodes::SetActive(tab->Find("Focus"), false);
    // With the tab kept, the next opening would find the first tab already current in TabItemClick
    // and ask for no ranking.
    m.tab = ObjectRef();
    m.count.Close();
    if (ShipRankWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
    ResetMark();
    m.closing = false;
    MainScene::ShipRankShake();
}
