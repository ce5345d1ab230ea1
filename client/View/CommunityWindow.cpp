/*
 * Runs a popup in which a player founds or edits a community, searches for others, joins one and
 * manages members' ranks. OnShow binds the buttons on first use and opens the first tab; from
 * there clicks change the page's form state or send numbered requests through
 * Network::CommunityReq. Replies arrive in the static functions near the end, which look the page
 * up again, check that it still shows a fitting view and redraw from UserInfo or from the reply.
 * The form, the info view and the shell are shared between uses, and m_searchInfo tells them
 * apart: while it holds a list, the community shown comes from a search, otherwise it is the
 * player's own. Views are swapped by calling HideWindow first and activating the wanted node
 * afterwards, so that order matters throughout.
 */
#include "View/CommunityWindow.h"

#include <algorithm>
#include <random>

#include "Common/functions.h"
#include "Controller/IconCtrl.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Data/ListText.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/Toast.h"
#include "platform/SceneTweens.h"
#include "platform/TouchManager.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

// ---- tables ------------------------------------------------------------------------------------

std::string_view JoinType::Text(std::int64_t type) {
    switch (type) {
        case Open:
            return "communitywindow_jointype_not";
        case Request:
            return "communitywindow_jointype_request";
        case Invitation:
            return "communitywindow_jointype_invitation";
        default:
            // An unknown value gives an empty key. TextOrEmpty turns that into empty text instead
            // of looking it up, so a value from the server that the client doesn't know leaves a
            // blank label.
            return {};
    }
}

std::string_view memberType::Text(std::int64_t rank) {
    switch (rank) {
        case Member:
            return "communitywindow_member_type_member";
        case Elders:
            return "communitywindow_member_type_elders";
        case Deputy:
            return "communitywindow_member_type_deputy";
        case Leader:
            return "communitywindow_member_type_leader";
        default:
            return {};
    }
}

std::string_view LanguageType::Text(std::int64_t language) {
    switch (language) {
        case Chinese:
            return "systemset_chinese";
        case English:
            return "systemset_english";
        default:
            return {};
    }
}

// Indexes count from 1: index 1 gives firstIcon itself and index count gives firstIcon + count -
// 1. Zero, negative and larger indexes give nullopt, which the drawing code takes as a hidden
// layer.
std::optional<std::int64_t> BadgeIconTable::Icon(std::int64_t index) const {
    if (index < 1 || index > count) return std::nullopt;
    return firstIcon + index - 1;
}

std::optional<Color> IconColor(std::int64_t index) {
    static constexpr Color kColors[] = {{0.525f, 0.733f, 0.109f, 1}, {0.211f, 0.498f, 0.933f, 1},
                                        {0.949f, 0.274f, 0.219f, 1}, {0.894f, 0.454f, 0.203f, 1},
                                        {0.274f, 0.266f, 0.254f, 1}, {0.956f, 0.831f, 0.243f, 1}};
    // The bound 6 is the length of kColors. RandomIcon also picks colours from 1 to 6, so a longer
    // or shorter table needs both places changed.
    if (index < 1 || index > 6) return std::nullopt;
    return kColors[index - 1];
}

namespace {

// CreateConsume parses this price once; the button's price label, the check for enough goods and
// the deduction all read that one parsed list, so they can't disagree.
constexpr std::string_view kCreateCost = "10002|500";
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
// The order must match the order of the rows under Appointment/Content/Hooks: Bind and
// ShowAppointmentRows both pair row i with kRanks[i].
constexpr std::int64_t kRanks[] = {memberType::Leader, memberType::Deputy, memberType::Elders,
                                   memberType::Member};

const ConsumeList& CreateConsume() {
    // A function-local static is parsed on the first call and then shared. If the text can't be
    // parsed the list is empty, so callers must test empty() before using front().
    static const ConsumeList cost = ListText::ParseConsumeList(kCreateCost).value_or(ConsumeList{});
    return cost;
}

std::string Str(std::string_view key) {
    return StringConfig::GetStringByKey(key);
}
// A text key's text, or "" for no key (a value outside its table).
std::string TextOrEmpty(std::string_view key) {
    return key.empty() ? std::string() : Str(key);
}
std::string Fill(std::string_view key, std::string_view v0,
                 std::optional<std::string_view> v1 = std::nullopt) {
    // Without v1 a single value is passed, so the number of values matches the number of arguments
    // given rather than adding an empty second one.
    return v1 ? PageNodes::FillText(Str(key), {v0, *v1}) : PageNodes::FillText(Str(key), {v0});
}
// A text naming a player or a community: the name shown as it stands.
std::string FillName(std::string_view key, std::string_view name) { return PageNodes::FillPlayerText(Str(key), {name}); }

// The text cut to `limit` whole characters.
std::string Cut(std::string text, int limit) {
    // Entry k is used as the byte length of the first k + 1 characters, so the cut can't split a
    // multi-byte character. For "aéb" the lengths are 1, 3 and 4; with limit 2 the text is cut to
    // 3 bytes, "aé". The limit must be at least 1, since limit - 1 is used as an index.
    const auto prefixes = UserInfo::Utf8PrefixLengths(text);
    if (static_cast<int>(prefixes.size()) > limit) text.resize(prefixes[static_cast<std::size_t>(limit - 1)]);
    return text;
}

bool OnlySpaces(const std::string& text) {
    // An empty text also counts as only spaces, so callers test empty() first to give the more
    // fitting message. Just the plain space character is looked for; a tab counts as content.
    return text.find_first_not_of(' ') == std::string::npos;
}

void SetColor(SceneObject* node, Color c) {
    if (!node) return;
    if (Image* img = node->GetComponent<Image>()) img->color = c;
}

void SetTint(SceneObject* node, std::int64_t colorIndex) {
    // A colour index outside the table falls back to white, which leaves the image untinted.
    SetColor(node, IconColor(colorIndex).value_or(Color::White()));
}

// A part icon of the editor: the part's icon tinted, fitted to the editor's part height.
void DrawPart(SceneObject* node, std::optional<std::int64_t> icon, std::optional<Color> tint) {
    // Both the icon and the tint must be valid; if one is missing, IconZoom gets a null sprite and
    // hides the node, just as a badge layer is hidden in SetCommunityIcon.
    CommunityWindow::IconZoom(node, icon && tint ? IconCtrl::GetIconById(*icon) : nullptr,
                              CommunityWindow::kPartHeight);
    SetColor(node, tint.value_or(Color::White()));
}

// The confirm dialog of a community step; its content names players or communities (FillName).
void Confirm(std::string_view titleKey, std::string content, std::function<void()> submit) {
    // The submit function runs later, when the player confirms, and the page's selection may have
    // changed or been cleared by then. The callers therefore capture a copy of the request data
    // and not the page.
    DialogData dialog;
    dialog.type = 2;
    dialog.title = Str(titleKey);
    dialog.content = std::move(content);
    dialog.submitCB = std::move(submit);
    DialogPanel::Show(std::move(dialog));
}

void ScrollToTop(SceneObject* node) {
    if (!node) return;
    if (auto* sv = node->GetComponent<ScrollView>()) sv->normalizedPosition = {0, 1};
}

}  // namespace

// ---- page ------------------------------------------------------------------------------------

CommunityWindow::CommunityWindow()
    : UIPage("UIView/popup", "popup_common", "CommunityWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<CommunityWindow> CommunityWindow::New() {
    return std::make_unique<CommunityWindow>();
}

CommunityWindow* CommunityWindow::Instance() {
    return UIPage::FindPage<CommunityWindow>(kPageName);
}

bool CommunityWindow::IsActive() {
    const CommunityWindow* w = Instance();
    // OnShow opens m_count and HideObj closes it, so this is false for a page that exists but has
    // been closed. Reply functions test it because an answer can arrive after closing. A true
    // result also means Instance() is not null.
    return w && w->m_count.Counted() && w->IsOpen();
}

SceneObject* CommunityWindow::Node(std::string_view path) const {
    // Paths are resolved below m_content, which Bind sets, so this finds nothing useful before the
    // first OnShow.
    return PageNodes::Find(m_content.Get(), path, assetname);
}

// ---- badges ------------------------------------------------------------------------------------

CommunityBadge CommunityWindow::IntConvent(std::int64_t badge) {
    CommunityBadge f{};
    // The badge number packs six fields of 4 bits, lowest first. For example 531 is 0x213, so f[0]
    // is 3, f[1] is 1, f[2] is 2 and the rest are 0.
    for (int k = 0; k < 6; ++k) f[static_cast<std::size_t>(k)] = (badge >> (4 * k)) & 15;
    return f;
}

std::int64_t CommunityWindow::BitConvent(const CommunityBadge& f) {
    std::int64_t v = 0;
    // The inverse of IntConvent: 3, 1, 2, 0, 0, 0 gives 3 + 16 + 512 = 531. Fields aren't masked,
    // so each must lie between 0 and 15; a 16 in one field would set the lowest bit of the next. A
    // part table with more than 15 icons would break this.
    for (int k = 0; k < 6; ++k) v |= f[static_cast<std::size_t>(k)] << (4 * k);
    return v;
}

void CommunityWindow::IconZoom(SceneObject* image, const Sprite* sprite, float limit) {
    if (!image) return;
    Image& img = image->GetOrAddComponent<Image>();
    // Without a sprite the node is hidden and its old sprite name cleared, so a reused row or
    // editor slot doesn't keep showing the previous icon.
    image->SetActive(sprite != nullptr);
    if (!sprite) {
        img.sprite.clear();
        return;
    }
    img.sprite = sprite->name;
    Vec2 size{sprite->rect.width, sprite->rect.height};
    // Shrinks to the limit height and keeps the proportions, but doesn't enlarge: with limit 50 a
    // 200 by 100 sprite becomes 100 by 50, while a 40 by 30 one keeps its size. The test for a
    // positive height keeps the division away from zero.
    if (size.y > limit && size.y > 0) size = Vec2{size.x * limit / size.y, limit};
    image->SetSizeDelta(size);
}

void CommunityWindow::SetCommunityIcon(SceneObject* target, const CommunityBadge& f, float limit) {
    // The children are filled by position, so the prefab must hold background, style and symbol in
    // that order.
    if (!target || target->ChildCount() < 3) {
        logError("CommunityWindow: a badge needs three image children");
        return;
    }
    struct Layer {
        std::optional<std::int64_t> icon;
        std::optional<Color> tint;
    };
    // Fields 5 and 4 are the background and its colour, 3 is the style, 1 and 0 are the symbol and
    // its colour; field 2 isn't used for drawing. With badge 531 the first symbol is drawn in the
    // third colour, while background and style are 0 and stay hidden.
    const Layer layers[] = {{BackGroundIcon.Icon(f[5]), IconColor(f[4])},
                            {StyleIcon.Icon(f[3]), Color::White()},
                            {SymbolIcon.Icon(f[1]), IconColor(f[0])}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Layer& l = layers[i];
        SceneObject* image = target->Child(i);
        // A part or colour outside its table (a server badge) draws no image for that layer.
        IconZoom(image, l.icon && l.tint ? IconCtrl::GetIconById(*l.icon) : nullptr, limit);
        SetColor(image, l.tint.value_or(Color::White()));
    }
}

BadgeParts CommunityWindow::RandomIcon() {
    auto& rng = CommonUtils::Random();
    // The range includes both ends and starts at 1, which matches the 1-based tables, so a random
    // badge has no hidden layer for want of a valid index. The distribution needs n to be at least
    // 1.
    auto pick = [&](std::int64_t n) { return std::uniform_int_distribution<std::int64_t>(1, n)(rng); };
    BadgeParts b;
    b.symbol = pick(SymbolIcon.count);
    b.style = pick(StyleIcon.count);
    b.background = pick(BackGroundIcon.count);
    // The first colour belongs to the symbol and the second to the background; the style has no
    // colour of its own.
    b.color = {pick(6), pick(6)};
    return b;
}

// ---- opening and closing -------------------------------------------------------------------------

void CommunityWindow::LoadFinish(UIPage& page) {
    // Passes control to OnShow if the loaded page is of this class; a page of another type is
    // ignored.
    if (auto* self = dynamic_cast<CommunityWindow*>(&page)) self->OnShow();
}

void CommunityWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    // A founding in flight stays marked across a close and a reopening: only its reply
    // (or a new connection, on which it gets none) lets Create send again.
    m_count.Open();
    // Must come before the code below, because Bind sets m_content and everything found through
    // Node depends on it.
    if (!m_bound) Bind();
    if (SceneObject* content = m_content.Get()) {
        content->SetActive(true);
        PageNodes::ScaleIn(content);
    }
    // The check avoids registering twice when the page is shown again without having been closed;
    // HideObj removes both listeners.
    if (!TouchManager::IsRegistered(kPageName, GestureEvent::DragStart)) {
        TouchManager::addTouchEventListener(kPageName);
        TouchManager::add2FingersEventListener(kPageName);
    }
    // HideObj has cleared the current tab, so after a close this loads the first tab afresh. If
    // the page is shown again while that tab is still current, TabItemClick returns early and the
    // view stays as it is.
    TabItemClick(Node("Tab/CreateTab"));
}

void CommunityWindow::Bind() {
    m_bound = true;
    // Set before the rest of Bind, since the Node calls below search under it.
    m_content = ObjectRef(PageNodes::Find(*this, "Window"));
    // Binds a button to a member function without arguments. The member pointer is copied into the
    // handler, so the helper itself may go out of scope.
    auto click = [this](std::string_view path, auto fn) {
        PageNodes::BindClick(Node(path), [this, fn] { (this->*fn)(); });
    };
    click("CloseBtn", &CommunityWindow::HidePanel);
    // The tab node is handed to its handler because TabItemClick compares it with the current tab
    // and reads its name.
    for (const char* tab : {"Tab/CreateTab", "Tab/SearchTab"})
        if (SceneObject* t = Node(tab)) PageNodes::BindClick(t, [this, t] { TabItemClick(t); });

    // form
    if (auto* f = Node("CreateWindow/Content/Name/Input"); f && f->GetComponent<InputField>())
        f->GetComponent<InputField>()->characterLimit = kNameLimit;
    if (auto* f = Node("CreateWindow/Content/Desc/Input"); f && f->GetComponent<InputField>())
        f->GetComponent<InputField>()->characterLimit = kDescLimit;
    click("CreateWindow/Content/MicroCap/EditBtn", &CommunityWindow::ShowIconSetWindow);
    click("CreateWindow/Content/Language/CurLanguage", &CommunityWindow::ShowLanguageSelect);
    PageNodes::BindClick(Node("LanguageSelect/ChineseButton"),
                         [this] { ClickChangLanguageBtn(LanguageType::Chinese); });
    PageNodes::BindClick(Node("LanguageSelect/EnglishButton"),
                         [this] { ClickChangLanguageBtn(LanguageType::English); });
    click("LanguageSelect/CloseBtn", &CommunityWindow::ClickCloseLanguageBtn);
    click("CreateWindow/Content/JoinType/LeftBtn", &CommunityWindow::ClickJoinTypeLeftArrowBtn);
    click("CreateWindow/Content/JoinType/RightBtn", &CommunityWindow::ClickJoinTypeRightArrowBtn);
    // The level arrows step on the press; their click adds nothing.
    for (bool add : {false, true}) {
        SceneObject* arrow = Node(add ? "CreateWindow/Content/LimitLevel/RightBtn"
                                      : "CreateWindow/Content/LimitLevel/LeftBtn");
        PageNodes::BindClick(arrow, [] {});
        // Pressing starts the repeated stepping and releasing stops it. One handler pair serves
        // both arrows, with add choosing the direction and thereby the stepper.
        PageNodes::BindPress(
            arrow, [this, add](SceneObject&) { PressLimit(add); },
            [this, add](SceneObject&) { ReleaseLimit(add); });
    }
    click("CreateWindow/Content/CreateBtn", &CommunityWindow::ClickCreateBtn);
    click("CreateWindow/Content/SaveBtn", &CommunityWindow::ClickSaveEditBtn);
    click("ShellWindow/CloseBtn", &CommunityWindow::ClickCloseShellWindow);
    // With an empty price list the label shows 0 and the icon is left alone, as front() may not be
    // called on an empty list.
    const std::int64_t cost = CreateConsume().empty() ? 0 : CreateConsume().front().count;
    PageNodes::SetText(Node("CreateWindow/Content/CreateBtn/Price/Text"), std::to_string(cost));
    if (!CreateConsume().empty())
        PageNodes::SetIcon(Node("CreateWindow/Content/CreateBtn/Price/Icon"), CreateConsume().front().itemid);

    // badge editor and colour picker
    click("IconSetWindow/Content/Symbol/LeftBtn", &CommunityWindow::ClickSymbolLeftArrowBtn);
    click("IconSetWindow/Content/Symbol/RightBtn", &CommunityWindow::ClickSymbolRightArrowBtn);
    click("IconSetWindow/Content/Style/LeftBtn", &CommunityWindow::ClickStyleLeftArrowBtn);
    click("IconSetWindow/Content/Style/RightBtn", &CommunityWindow::ClickStyleRightArrowBtn);
    click("IconSetWindow/Content/BackGround/LeftBtn", &CommunityWindow::ClickBackGroundLeftArrowBtn);
    click("IconSetWindow/Content/BackGround/RightBtn", &CommunityWindow::ClickBackGroundRightArrowBtn);
    // The button passes itself along because ClickSelectColor tells symbol from background by the
    // name of the button's parent row.
    for (const char* row :
         {"IconSetWindow/Content/Symbol/ColorBtn", "IconSetWindow/Content/BackGround/ColorBtn"})
        if (SceneObject* b = Node(row)) PageNodes::BindClick(b, [this, b] { ClickSelectColor(*b); });
    click("IconSetWindow/FinishBtn", &CommunityWindow::ClickIconWindowFinishBtn);
    click("IconSetWindow/CloseBtn", &CommunityWindow::ClickIconWindowCloseBtn);
    if (SceneObject* swatches = Node("ColorSelect/Colors"))
        for (std::size_t i = 0; i < swatches->ChildCount(); ++i) {
            SceneObject* s = swatches->Child(i);
            // A swatch is named by its colour index: one named "3" is tinted with the third
            // colour. A name that isn't a whole number becomes 0 and shows white, and
            // ClickColorBtn ignores taps on it.
            SetTint(s, PageNodes::WholeNumber(s->Name()).value_or(0));
            PageNodes::BindClick(s, [this, s] { ClickColorBtn(*s); });
        }
    click("ColorSelect/Bg", &CommunityWindow::ClickCloseColorBtn);
    click("ColorSelect/CloseBtn", &CommunityWindow::ClickCloseColorBtn);

    // search, info view, member tip, appointment
    if (auto* f = Node("SearchWindow/Input"); f && f->GetComponent<InputField>())
        f->GetComponent<InputField>()->characterLimit = kSearchLimit;
    click("SearchWindow/SearchBtn", &CommunityWindow::ClickSearchBtn);
    click("CommunityInfo/JoinBth", &CommunityWindow::ClickInfoAddBtn);
    click("CommunityInfo/OutBtn", &CommunityWindow::ClickInfoOutBtn);
    click("CommunityInfo/EditBtn", &CommunityWindow::ClickInfoEditBtn);
    click("CommunityInfo/Tip/Bg", &CommunityWindow::ClickCommunityInfoTipBg);
    click("CommunityInfo/Tip/VisitContent/VisitBtn", &CommunityWindow::ClickInfoItemVisitBtn);
    click("CommunityInfo/Tip/Content/VisitBtn", &CommunityWindow::ClickInfoItemVisitBtn);
    click("CommunityInfo/Tip/Content/EditBtn", &CommunityWindow::ClickInfoItemEditBtn);
    click("Appointment/Content/SaveBtn", &CommunityWindow::ClickAppointmentSaveBtn);
    click("Appointment/Content/OutBtn", &CommunityWindow::ClickAppointmentOutBtn);
    click("Appointment/CloseBtn", &CommunityWindow::ClickAppointmentCloseBtn);
    // The rank rows hold the ranks 8, 4, 2 and 1; each row's button is named by its rank.
    if (SceneObject* hooks = Node("Appointment/Content/Hooks"))
        for (std::size_t i = 0; i < hooks->ChildCount() && i < std::size(kRanks); ++i)
            if (SceneObject* b = PageNodes::Find(hooks->Child(i), "Btn", assetname)) {
                // ShowAppointmentRows later finds the button by this new name and ClickHooks reads
                // the rank from it. Once renamed it no longer answers to "Btn", so this setup
                // depends on Bind running once, which m_bound ensures.
                b->SetName(std::to_string(kRanks[i]));
                PageNodes::BindClick(b, [this, b] { ClickHooks(*b); });
                PageNodes::SetText(PageNodes::Find(hooks->Child(i), "Name", assetname),
                                   Str(memberType::Text(kRanks[i])));
            }

    // Both lists must be stored before their callbacks are added: UpdateCallback compares the list
    // it is given with these two references to decide which data fills the row.
    m_searchList = ObjectRef(Node("SearchWindow/ScrollRect"));
    m_memberList = ObjectRef(Node("CommunityInfo/ScrollRect"));
    for (const ObjectRef& list : {m_searchList, m_memberList})
        UiFuncUtil::AddScrollRectCallback(list.Get(), [this](SceneObject& l, int index, SceneObject& row) {
            UpdateCallback(l, index, row);
        });

    // The handler looks the page up at the time of the gesture instead of keeping a pointer to it,
    // so it does nothing when no page exists.
    TouchManager::DefineModule(std::string(kPageName), GestureHandlers{.On_DragStart = [](const Gesture&) {
                                   if (CommunityWindow* w = Instance()) w->On_DragStart();
                               }});
}

void CommunityWindow::HidePanel() {
    // The flag stops a second entry while HideObj is still running, and the count stops a close of
    // a page that isn't open. Together they keep m_count.Close paired with Open.
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    HideObj();
    m_isClosing = false;
}

void CommunityWindow::HideObj() {
    // The focus mark must go off here, while m_curTab still names the tab; later there would be no
    // way to tell which one is lit.
    if (SceneObject* tab = m_curTab.Get())
        PageNodes::SetActive(PageNodes::Find(tab, "Focus", assetname), false);
    TouchManager::removeTouchEventListener(kPageName);
    TouchManager::remove2FingersEventListener(kPageName);
    // Ends a held level arrow. Otherwise its coroutine could go on changing the level after the
    // page is hidden.
    m_plus.repeat.Reset();
    m_minus.repeat.Reset();
    // Stops the opening scale animation if the page is closed before it has finished.
    if (SceneObject* content = m_content.Get()) TweenService::KillTarget(content);
    if (rootObject) rootObject->SetActive(false);
    m_curItemInfo.reset();
    m_searchItem.reset();
    m_searchInfo.reset();
    m_lookedUp.reset();
    m_members.clear();
    m_ownInfo.reset();
    m_infoShown = false;
    m_curTab = ObjectRef();
    // From here on IsActive is false, so late replies update UserInfo but no longer draw on this
    // page.
    m_count.Close();
}

// Hides the views but leaves the data behind them: the search list, the members and the selected
// member survive, and callers that want those gone must reset them. Clearing m_infoShown makes
// ShownCommunity return null until ShowInfo runs again.
void CommunityWindow::HideWindow() {
    for (const char* view : {"ShellWindow", "CreateWindow", "IconSetWindow", "LanguageSelect", "ColorSelect",
                             "SearchWindow", "CommunityInfo", "CommunityInfo/Tip", "Appointment"})
        PageNodes::SetActive(Node(view), false);
    m_infoShown = false;
}

void CommunityWindow::SetTitle(std::string_view key) {
    PageNodes::SetText(Node("Title/Text"), Str(key));
}

void CommunityWindow::TabItemClick(SceneObject* tab) {
    // A tap on the current tab is ignored and doesn't reload it. SelectFirstTab clears m_curTab
    // first to get past this test.
    if (!tab || m_curTab.Get() == tab) return;
    if (SceneObject* old = m_curTab.Get())
        PageNodes::SetActive(PageNodes::Find(old, "Focus", assetname), false);
    PageNodes::SetActive(PageNodes::Find(tab, "Focus", assetname), true);
    m_curTab = ObjectRef(tab);
    HideWindow();
    if (tab->Name() == "CreateTab") {
        // With the search list gone, the shared info view treats what it shows as the player's own
        // community.
        ForgetSearch();
        const UserBase* own = UserInfo::GetUserBaseData();
        // Missing user data is treated like being in no community, so the player gets the founding
        // form.
        if (!own || own->communityId == 0) {
            ShowCreateWindow();
        } else {
            SetTitle("communitywindow_info_title");
            // No view is open while this request runs. ShowCommunityInfo recognises that empty
            // state as waiting and fills it when the answer comes.
            Network::CommunityReq(1);
        }
    } else if (tab->Name() == "SearchTab") {
        SetTitle("communitywindow_search_title");
        ShowSearchList(std::nullopt);  // empty until the server's default list comes
        Network::CommunityReqData d;
        d.nameorid = "";
        Network::CommunityReq(14, d);
    }
}

// Forces a reload of the first tab even when it is already current. The old focus mark is switched
// off by hand, because TabItemClick sees no previous tab once m_curTab is cleared.
void CommunityWindow::SelectFirstTab() {
    if (SceneObject* old = m_curTab.Get())
        PageNodes::SetActive(PageNodes::Find(old, "Focus", assetname), false);
    m_curTab = ObjectRef();
    TabItemClick(Node("Tab/CreateTab"));
}

// These three belong together. If m_lookedUp stayed behind, ShownCommunity would return the
// community from the search in place of the player's own.
void CommunityWindow::ForgetSearch() {
    m_searchInfo.reset();
    m_searchItem.reset();
    m_lookedUp.reset();
}

void CommunityWindow::On_DragStart() {
    // The tip and the colour picker are placed once, at the position of a row or button, and don't
    // follow it when the view scrolls.
    PageNodes::SetActive(Node("CommunityInfo/Tip"), false);
    PageNodes::SetActive(Node("ColorSelect"), false);
}

// ---- the form ---------------------------------------------------------------------------------

std::string CommunityWindow::InputText(SceneObject* field, int limit) const {
    const InputField* f = field ? field->GetComponent<InputField>() : nullptr;
    // Cuts the text again even though the field has a characterLimit, so what is sent keeps to the
    // limit in whole characters. A missing field or component gives an empty text.
    return f ? Cut(f->text, limit) : std::string();
}

void CommunityWindow::ClearInput(SceneObject* field) {
    if (InputField* f = field ? field->GetComponent<InputField>() : nullptr) f->text.clear();
}

void CommunityWindow::ShowCreateWindow() {
    SceneObject* form = Node("CreateWindow");
    PageNodes::SetActive(form, true);
    ScrollToTop(form);
    SetTitle("communitywindow_create_title");
    ClearInput(Node("CreateWindow/Content/Name/Input"));
    // Must come before the edit branch below, which writes the stored description into this same
    // field.
    ClearInput(Node("CreateWindow/Content/Desc/Input"));
    const UserBase* own = UserInfo::GetUserBaseData();
    // One form serves two purposes: a player without a community founds one, a player in a
    // community edits it.
    const bool editMode = own && own->communityId != 0;
    if (!editMode) {
        m_curLanguage = LanguageType::Chinese;
        m_curJoinType = JoinType::Open;
        m_curLimitLevel = kLimitLevelMin;
        m_form = RandomIcon();
    } else {
        // If the community's base data hasn't been loaded, a default CommunityBase fills the form.
        const CommunityBase stored = UserInfo::GetCommunityInfo().base.value_or(CommunityBase{});
        PageNodes::SetText(Node("CreateWindow/Content/Name/Default"), stored.name);
        if (auto* f = Node("CreateWindow/Content/Desc/Input"); f && f->GetComponent<InputField>())
            f->GetComponent<InputField>()->text = stored.desc;
        m_curLanguage = stored.language;
        m_curJoinType = stored.jointype;
        m_curLimitLevel = stored.levellimit;
        // Unpacks the stored number into the parts the editor works with; Fields and BitConvent
        // turn them back into a number when the form is sent.
        m_form = BadgeParts::From(IntConvent(stored.badge));
    }
    // When editing, the name is a plain label and can't be changed, and Save takes the place of
    // Create. Exactly one node of each pair is active.
    PageNodes::SetActive(Node("CreateWindow/Content/Name/Input"), !editMode);
    PageNodes::SetActive(Node("CreateWindow/Content/Name/Default"), editMode);
    PageNodes::SetActive(Node("CreateWindow/Content/CreateBtn"), !editMode);
    PageNodes::SetActive(Node("CreateWindow/Content/SaveBtn"), editMode);
    // Comes last because it draws from the form values set in the branches above.
    DrawForm();
}

void CommunityWindow::DrawForm() {
    PageNodes::SetText(Node("CreateWindow/Content/Language/CurLanguage/Text"),
                       TextOrEmpty(LanguageType::Text(m_curLanguage)));
    PageNodes::SetText(Node("CreateWindow/Content/JoinType/Text"),
                       TextOrEmpty(JoinType::Text(m_curJoinType)));
    PageNodes::SetText(Node("CreateWindow/Content/LimitLevel/Text"), std::to_string(m_curLimitLevel));
    SetCommunityIcon(Node("CreateWindow/Content/MicroCap/Icon"), m_form.Fields(), kFormHeight);
}

void CommunityWindow::ShowLanguageSelect() {
    PageNodes::SetActive(Node("LanguageSelect"), true);
}

void CommunityWindow::ClickChangLanguageBtn(std::int64_t language) {
    m_curLanguage = language;
    PageNodes::SetText(Node("CreateWindow/Content/Language/CurLanguage/Text"),
                       TextOrEmpty(LanguageType::Text(language)));
    PageNodes::SetActive(Node("LanguageSelect"), false);
}

void CommunityWindow::ClickCloseLanguageBtn() {
    PageNodes::SetActive(Node("LanguageSelect"), false);
}

void CommunityWindow::ClickJoinTypeLeftArrowBtn() {
    // Wraps from Open round to Invitation. The arithmetic relies on the join types being
    // consecutive, with Open lowest and Invitation highest; a stored value below Open is also
    // brought back into range.
    m_curJoinType = m_curJoinType <= JoinType::Open ? JoinType::Invitation : m_curJoinType - 1;
    PageNodes::SetText(Node("CreateWindow/Content/JoinType/Text"),
                       TextOrEmpty(JoinType::Text(m_curJoinType)));
}

void CommunityWindow::ClickJoinTypeRightArrowBtn() {
    m_curJoinType = m_curJoinType >= JoinType::Invitation ? JoinType::Open : m_curJoinType + 1;
    PageNodes::SetText(Node("CreateWindow/Content/JoinType/Text"),
                       TextOrEmpty(JoinType::Text(m_curJoinType)));
}

bool CommunityWindow::StepLimit(LimitStepper& s) {
    // Makes one level step and returns whether the caller should go on. The step number grows with
    // each call, so holding the arrow speeds up.
    const int n = s.step++;
    if (s.add) {
        if (m_curLimitLevel >= kLimitLevelMax) return false;
        // Steps 1 to 3 add 1, steps 4 to 6 add 10, steps 7 and 8 add 100 and later ones 300. From
        // level 5 this gives 6, 7, 8, 18, 28, 38, 138, 238, 538, unless kLimitLevelMax is reached
        // first.
        const std::int64_t delta = n <= 3 ? 1 : n <= 6 ? 10 : n <= 8 ? 100 : 300;
        m_curLimitLevel = std::min(kLimitLevelMax, m_curLimitLevel + delta);
    } else {
        if (m_curLimitLevel <= kLimitLevelMin) return false;
        // Going down gets no faster than 10: from 50 the levels are 49, 48, 47, 37, 27 and so on,
        // held at kLimitLevelMin.
        m_curLimitLevel = std::max(kLimitLevelMin, m_curLimitLevel - (n <= 3 ? 1 : 10));
    }
    PageNodes::SetText(Node("CreateWindow/Content/LimitLevel/Text"), std::to_string(m_curLimitLevel));
    // Reaching either end stops the repetition, and the player must press again to go on.
    return m_curLimitLevel > kLimitLevelMin && m_curLimitLevel < kLimitLevelMax;
}

void CommunityWindow::PressLimit(bool add) {
    LimitStepper& s = add ? m_plus : m_minus;
    // Reset before the coroutine starts, since StepLimit takes its step size from this count.
    s.step = 1;
    // The loop refers to a stepper that is a member of the page, so it mustn't outlive the page.
    // Keeping it in a ScopedCoroutine lets ReleaseLimit and HideObj end it.
    s.repeat = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this, &s]() -> Coroutine {
        while (StepLimit(s)) co_await WaitSeconds(kStepSeconds);
    }));
}

void CommunityWindow::ReleaseLimit(bool add) {
    LimitStepper& s = add ? m_plus : m_minus;
    s.repeat.Reset();
    s.step = 1;
}

void CommunityWindow::PressLimitAdd() {
    PressLimit(true);
}
void CommunityWindow::ReleaseLimitAdd() {
    ReleaseLimit(true);
}
void CommunityWindow::PressLimitSub() {
    PressLimit(false);
}
void CommunityWindow::ReleaseLimitSub() {
    ReleaseLimit(false);
}

void CommunityWindow::Refuse(SceneObject* at, std::string_view key) {
    // Shows why an action was refused, next to the button; without a node the toast appears at the
    // origin. It returns void, so callers can write "return Refuse(...)" to leave in one line.
    Toast::ShowToast(ToastKind::Interface, at ? at->WorldPosition() : Vec3{}, Str(key));
}

void CommunityWindow::ClickCreateBtn() {
    if (m_creating) return;  // the first press is still in flight
    SceneObject* button = Node("CreateWindow/Content/CreateBtn");
    SceneObject* nameField = Node("CreateWindow/Content/Name/Input");
    SceneObject* descField = Node("CreateWindow/Content/Desc/Input");
    const std::string name = InputText(nameField, kNameLimit);
    const std::string desc = InputText(descField, kDescLimit);
    // The first failing test decides the message: empty fields, then filtered words, then texts
    // made of spaces. The last two also clear the field, so the player starts from an empty one.
    if (name.empty()) return Refuse(button, "communitywindow_name_tip");
    if (desc.empty()) return Refuse(button, "communitywindow_desc_tip");
    if (SensitiveWordCtrl::IsStFilter(name).found) return Refuse(button, "communitywindow_name_sensitive");
    if (SensitiveWordCtrl::IsStFilter(desc).found) return Refuse(button, "communitywindow_desc_sensitive");
    if (OnlySpaces(name)) {
        ClearInput(nameField);
        return Refuse(button, "communitywindow_name_space");
    }
    if (OnlySpaces(desc)) {
        ClearInput(descField);
        return Refuse(button, "communitywindow_desc_space");
    }
    // The result lists what the player still lacks, so an empty list means the price can be paid
    // at once.
    const ConsumeList missing = CommonUtils::CheckConsumeEnough(CreateConsume());
    if (missing.empty()) {
        SendCreate();
        return;
    }
    MaterialBuyData buy;
    buy.type = 2;
    buy.materials = missing;
    // Runs after the purchase, when the page may have been closed or a founding already sent, so
    // the page is looked up and both conditions are tested again.
    buy.callback = [](const std::any&) {
        if (CommunityWindow* w = Instance(); w && w->m_count.Counted() && !w->m_creating) w->SendCreate();
    };
    MaterialBuyWindow::Show(std::move(buy));
}

void CommunityWindow::SendCreate() {
    Network::CommunityReqData d;
    d.name = InputText(Node("CreateWindow/Content/Name/Input"), kNameLimit);
    d.desc = InputText(Node("CreateWindow/Content/Desc/Input"), kDescLimit);
    d.badge = BitConvent(m_form.Fields());
    d.language = m_curLanguage;
    d.jointype = m_curJoinType;
    d.levellimit = m_curLimitLevel;
    Network::CommunityReq(2, d);
    // The price is taken from the local stock as soon as the request is sent, without waiting for
    // the answer.
    CommonUtils::DeductionConsume(CreateConsume());
    // Blocks further presses of Create until LoadCommunityInfo or CreateFailed clears the flag.
    m_creating = true;
}

std::optional<std::string> CommunityWindow::CheckDesc(const std::string& desc, SceneObject* at,
                                                      bool clearSpaces) {
    // Runs the same tests in the same order as ClickCreateBtn. Returns the text if it passes, or
    // nullopt after the toast has been shown, so the caller has nothing more to report.
    // clearSpaces affects just the case of a text made of spaces.
    if (desc.empty()) {
        Refuse(at, "communitywindow_desc_tip");
        return std::nullopt;
    }
    if (SensitiveWordCtrl::IsStFilter(desc).found) {
        Refuse(at, "communitywindow_desc_sensitive");
        return std::nullopt;
    }
    if (OnlySpaces(desc)) {
        if (clearSpaces) ClearInput(Node("CreateWindow/Content/Desc/Input"));
        Refuse(at, "communitywindow_desc_space");
        return std::nullopt;
    }
    return desc;
}

void CommunityWindow::ClickSaveEditBtn() {
    const auto desc = CheckDesc(InputText(Node("CreateWindow/Content/Desc/Input"), kDescLimit),
                                Node("CreateWindow/Content/SaveBtn"), true);
    if (!desc) return;
    // The name is left out because the edit form doesn't allow changing it.
    Network::CommunityReqData d;
    d.desc = *desc;
    d.badge = BitConvent(m_form.Fields());
    d.language = m_curLanguage;
    d.jointype = m_curJoinType;
    d.levellimit = m_curLimitLevel;
    Network::CommunityReq(21, d);
}

void CommunityWindow::ClickCloseShellWindow() {
    // The shell surrounds both the edit form and a community opened from a search. No search list
    // means the edit form is being closed, and the first tab is loaded again.
    if (!m_searchInfo) {
        EditRefresh();
        return;
    }
    PageNodes::SetActive(Node("ShellWindow"), false);
    PageNodes::SetActive(Node("CommunityInfo"), false);
    m_infoShown = false;
    // Drops the looked-up community but keeps the search list, so the player returns to the same
    // results without a new request.
    m_lookedUp.reset();
    PageNodes::SetActive(Node("SearchWindow"), true);
    m_curOpenWindow = OpenList::Search;
    LayoutSearchList();
}

// ---- the badge editor ---------------------------------------------------------------------------

void CommunityWindow::ShowIconSetWindow() {
    SceneObject* editor = Node("IconSetWindow");
    PageNodes::SetActive(editor, true);
    ScrollToTop(editor);
    // The editor works on a copy. Finish writes it back to the form, while closing the editor
    // leaves the form's badge as it was.
    m_edit = m_form;
    DrawEditor();
}

void CommunityWindow::DrawEditor() {
    DrawPart(Node("IconSetWindow/Content/Symbol/Icon"), SymbolIcon.Icon(m_edit.symbol),
             IconColor(m_edit.color[0]));
    // The style isn't coloured; passing white satisfies the rule in DrawPart that a tint must be
    // present.
    DrawPart(Node("IconSetWindow/Content/Style/Icon"), StyleIcon.Icon(m_edit.style), Color::White());
    DrawPart(Node("IconSetWindow/Content/BackGround/Icon"), BackGroundIcon.Icon(m_edit.background),
             IconColor(m_edit.color[1]));
    SetTint(Node("IconSetWindow/Content/Symbol/ColorBtn"), m_edit.color[0]);
    SetTint(Node("IconSetWindow/Content/BackGround/ColorBtn"), m_edit.color[1]);
    // The preview goes through Fields and SetCommunityIcon, as the form's badge does, so both are
    // composed alike.
    SetCommunityIcon(Node("IconSetWindow/Content/Preview"), m_edit.Fields(), kPreviewHeight);
}

void CommunityWindow::StepEditorPart(std::int64_t BadgeParts::*part, std::int64_t count, int delta) {
    std::int64_t& v = m_edit.*part;
    // Wraps within 1 to count: with five parts, left from 1 gives 5 and right from 5 gives 1. A
    // stored 0 is also brought into range by either arrow.
    v = delta < 0 ? (v <= 1 ? count : v - 1) : (v >= count ? 1 : v + 1);
    DrawEditor();
}

void CommunityWindow::ClickSymbolLeftArrowBtn() {
    StepEditorPart(&BadgeParts::symbol, SymbolIcon.count, -1);
}
void CommunityWindow::ClickSymbolRightArrowBtn() {
    StepEditorPart(&BadgeParts::symbol, SymbolIcon.count, 1);
}
void CommunityWindow::ClickStyleLeftArrowBtn() {
    StepEditorPart(&BadgeParts::style, StyleIcon.count, -1);
}
void CommunityWindow::ClickStyleRightArrowBtn() {
    StepEditorPart(&BadgeParts::style, StyleIcon.count, 1);
}
void CommunityWindow::ClickBackGroundLeftArrowBtn() {
    StepEditorPart(&BadgeParts::background, BackGroundIcon.count, -1);
}
void CommunityWindow::ClickBackGroundRightArrowBtn() {
    StepEditorPart(&BadgeParts::background, BackGroundIcon.count, 1);
}

void CommunityWindow::ClickSelectColor(SceneObject& button) {
    // The parent row's name says whose colour is being chosen. A button in a row of another name
    // is ignored.
    const SceneObject* row = button.Parent();
    if (!row || (row->Name() != "Symbol" && row->Name() != "BackGround")) return;
    // Remembered because the picker is shared by both rows and ClickColorBtn needs to know where
    // the chosen colour goes.
    m_colorPart = row->Name() == "Symbol" ? ColorPart::Symbol : ColorPart::BackGround;
    SceneObject* picker = Node("ColorSelect");
    if (!picker) return;
    picker->SetWorldPosition(button.WorldPosition());
    SetTint(PageNodes::Find(picker, "Current", assetname),
            m_edit.color[m_colorPart == ColorPart::Symbol ? 0 : 1]);
    picker->SetActive(true);
}

void CommunityWindow::ClickColorBtn(SceneObject& swatch) {
    const auto index = PageNodes::WholeNumber(swatch.Name());
    // Needs a part chosen by ClickSelectColor and a swatch name that is a valid colour index;
    // otherwise the tap changes nothing and the picker stays open.
    if (m_colorPart == ColorPart::None || !index || !IconColor(*index)) return;
    m_edit.color[m_colorPart == ColorPart::Symbol ? 0 : 1] = *index;
    DrawEditor();
    PageNodes::SetActive(Node("ColorSelect"), false);
}

void CommunityWindow::ClickCloseColorBtn() {
    PageNodes::SetActive(Node("ColorSelect"), false);
}

void CommunityWindow::ClickIconWindowFinishBtn() {
    PageNodes::SetActive(Node("IconSetWindow"), false);
    PageNodes::SetActive(Node("ColorSelect"), false);
    // This is where the edited badge reaches the form. It is sent to the server later, by Create
    // or Save.
    m_form = m_edit;
    SetCommunityIcon(Node("CreateWindow/Content/MicroCap/Icon"), m_form.Fields(), kFormHeight);
}

void CommunityWindow::ClickIconWindowCloseBtn() {
    PageNodes::SetActive(Node("IconSetWindow"), false);
    PageNodes::SetActive(Node("ColorSelect"), false);
}

// ---- search -------------------------------------------------------------------------------------

void CommunityWindow::ClickSearchBtn() {
    Network::CommunityReqData d;
    d.nameorid = InputText(Node("SearchWindow/Input"), kSearchLimit);
    // The current list stays on screen until the reply reaches ShowSearchWindow, which drops it if
    // the player has changed tabs by then.
    Network::CommunityReq(14, d);
}

void CommunityWindow::LayoutSearchList() {
    SceneObject* list = m_searchList.Get();
    ScrollToTop(list);
    auto* g = list ? list->Find("Mask/Content") : nullptr;
    // Without a search result the grid gets 0 entries and empties. Rows are filled through
    // UpdateCallback, so m_searchInfo must be set before this is called.
    if (auto* grid = g ? g->GetComponent<InfinityGridLayoutGroup>() : nullptr)
        grid->SetGroupInfo(m_searchInfo ? static_cast<int>(m_searchInfo->size()) : 0, 3, 5, list, g, nullptr);
}

void CommunityWindow::LayoutMemberList() {
    SceneObject* list = m_memberList.Get();
    ScrollToTop(list);
    auto* g = list ? list->Find("Mask/Content") : nullptr;
    // Takes its count from m_members, which ShowInfo must have filled beforehand.
    if (auto* grid = g ? g->GetComponent<InfinityGridLayoutGroup>() : nullptr)
        grid->SetGroupInfo(static_cast<int>(m_members.size()), 3, 4, list, g, nullptr);
}

void CommunityWindow::UpdateCallback(SceneObject& list, int index, SceneObject& row) {
    // The index comes from the grid and isn't trusted to fit the data: a negative one, or one past
    // the end of a list that has become shorter, leaves the row untouched.
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    if (&list == m_searchList.Get()) {
        if (m_searchInfo && i < m_searchInfo->size()) SetSearchItem(row, (*m_searchInfo)[i]);
    } else if (&list == m_memberList.Get()) {
        if (i < m_members.size()) SetInfoItem(row, m_members[i]);
    }
}

void CommunityWindow::SetSearchItem(SceneObject& row, const farm_pb::community_search_rsp& e) {
    // The id becomes the row's name because ClickSearchItem reads it back from there. Rows are
    // reused for other entries, so name, handlers and marks are set again on each fill.
    row.SetName(std::to_string(e.id()));
    PageNodes::BindClick(&row, [this, r = &row] { ClickSearchItem(*r); });
    PageNodes::SetPlayerText(PageNodes::Find(&row, "Name", assetname), e.name());
    PageNodes::SetText(PageNodes::Find(&row, "JoinType", assetname),
                       TextOrEmpty(JoinType::Text(e.jointype())));
    SetCommunityIcon(PageNodes::Find(&row, "Icon", assetname), IntConvent(e.badge()), kFormHeight);
    // Language and Level appear depending on the entry, for example Level at an average of 5 but
    // not at 4. Friend is hidden for every entry.
    const std::pair<const char*, bool> marks[] = {{"Grid/Language", e.language() == 0},
                                                  {"Grid/Level", e.farmlevelaverage() >= 5},
                                                  {"Grid/Friend", false}};
    for (const auto& [path, shown] : marks) {
        SceneObject* mark = PageNodes::Find(&row, path, assetname);
        PageNodes::SetActive(mark, shown);
        // The last part of the path is the mark's name, which ProductIconPress uses to choose its
        // text. The tip shows while the mark is held.
        PageNodes::BindPress(
            mark, [this](SceneObject& m) { ProductIconPress(m); },
            [this](SceneObject&) { ProductIconRelease(); });
    }
    PageNodes::SetText(PageNodes::Find(&row, "Grid/Count/Text", assetname),
                       std::to_string(e.members()) + "/" + std::to_string(kMemberCap));
}

void CommunityWindow::ProductIconPress(SceneObject& mark) {
    std::string_view key;
    if (mark.Name() == "Language")
        key = "communitywindow_search_language";
    else if (mark.Name() == "Level")
        key = "communitywindow_search_level";
    else if (mark.Name() == "Friend")
        key = "communitywindow_search_friend";
    else
        return;
    ProductTipData tip;
    tip.type = ProductTipType::DescInfo;
    tip.desc = Str(key);
    tip.pos = mark.WorldPosition();
    ProductInfoTips::Show(std::move(tip));
}

void CommunityWindow::ProductIconRelease() {
    ProductInfoTips::HideObj();
}

void CommunityWindow::ClickSearchItem(SceneObject& row) {
    // A name that isn't a whole number, or an id no longer in the list, sends nothing.
    const auto id = PageNodes::WholeNumber(row.Name());
    if (!id || !m_searchInfo) return;
    // The entry takes Join when its look-up is shown, not at the tap: a second tap before the
    // reply must not send Join to a community the player never saw.
    for (const auto& e : *m_searchInfo)
        if (e.id() == *id) {
            Network::CommunityReqData d;
            d.id = *id;
            Network::CommunityReq(20, d);
            return;
        }
}

// ---- the info view ------------------------------------------------------------------------------

std::int64_t CommunityWindow::OwnRank() const {
    // Zero is lower than every rank, so a player who isn't among the members shown gets no rights
    // over them. ShowInfo sets m_ownInfo.
    return m_ownInfo ? m_ownInfo->type : 0;
}

const CommunityData* CommunityWindow::ShownCommunity() const {
    if (!m_infoShown) return nullptr;
    // A looked-up community takes precedence over the player's own. The pointer refers to stored
    // data and is no longer valid once m_lookedUp is reset.
    return m_lookedUp ? &*m_lookedUp : &UserInfo::GetCommunityInfo();
}

bool CommunityWindow::ShowsOwnCommunity() const {
    // Lets replies about the player's own community leave a search result on screen undisturbed.
    return m_infoShown && !m_searchInfo;
}

void CommunityWindow::ShowInfo(const CommunityData& community) {
    // The argument may be the page's own m_lookedUp, as in ShowSearchCommunityInfo. HideWindow
    // must therefore not reset it, or the reference would be left pointing at nothing.
    HideWindow();
    m_members.clear();
    // Copies the members, so later changes in UserInfo don't show up here by themselves.
    // KickRefresh and SetAppointmentInfo call ShowInfo again for that reason.
    for (const auto& m : community.members) m_members.push_back(*m);
    m_ownInfo.reset();
    const std::int64_t uid = UserInfo::GetUID().value_or(0);
    for (const auto& m : m_members)
        if (m.ubase.uid == uid) m_ownInfo = m;
    m_curOpenWindow = OpenList::Members;
    PageNodes::SetActive(Node("CommunityInfo"), true);
    // Must be set before DrawInfo, which returns at once while ShownCommunity is null.
    m_infoShown = true;
    DrawInfo();
}

void CommunityWindow::DrawInfo() {
    const CommunityData* shown = ShownCommunity();
    if (!shown) return;
    const UserBase* own = UserInfo::GetUserBaseData();
    const bool inNone = !own || own->communityId == 0;
    SceneObject* join = Node("CommunityInfo/JoinBth");
    // A player in no community, or one looking at a search result, sees Join. A member viewing
    // their own community sees Leave instead.
    if (inNone || m_searchInfo) {
        PageNodes::SetActive(join, true);
        PageNodes::SetActive(Node("CommunityInfo/OutBtn"), false);
        PageNodes::SetActive(Node("CommunityInfo/EditBtn"), false);
        // Join still answers a tap (with a hint) when the player is in a community already.
        if (Image* img = join ? join->GetComponent<Image>() : nullptr)
            img->material = inNone ? "" : UiFuncUtil::kGreyMaterial;
    } else {
        PageNodes::SetActive(join, false);
        PageNodes::SetActive(Node("CommunityInfo/OutBtn"), true);
        // Ranks grow as 1, 2, 4 and 8, so a plain comparison works: with rank 2 the Edit button is
        // hidden, with 4 or 8 it is shown.
        PageNodes::SetActive(Node("CommunityInfo/EditBtn"), OwnRank() >= memberType::Deputy);
    }
    const CommunityBase base = shown->base.value_or(CommunityBase{});
    // An unknown join type or language blanks the whole line instead of leaving a label with a gap
    // in it.
    auto line = [](std::string_view key, std::string_view value) {
        return value.empty() ? std::string() : Fill(key, Str(value));
    };
    PageNodes::SetPlayerText(Node("CommunityInfo/Name"), base.name);
    // The number is that of the members actually loaded, not a count stored with the base data.
    PageNodes::SetText(
        Node("CommunityInfo/Count"),
        Fill("communitywindow_info_count", std::to_string(m_members.size()), std::to_string(kMemberCap)));
    PageNodes::SetText(Node("CommunityInfo/Type"),
                       line("communitywindow_info_type", JoinType::Text(base.jointype)));
    PageNodes::SetText(Node("CommunityInfo/LimitLevel"),
                       Fill("communitywindow_info_limitlevel", std::to_string(base.levellimit)));
    PageNodes::SetText(Node("CommunityInfo/Language"),
                       line("communitywindow_info_language", LanguageType::Text(base.language)));
    PageNodes::SetText(Node("CommunityInfo/Label"),
                       Fill("communitywindow_info_label", std::to_string(base.id)));
    PageNodes::SetPlayerText(Node("CommunityInfo/Desc"), base.desc);
    SetCommunityIcon(Node("CommunityInfo/Icon"), IntConvent(base.badge), kInfoHeight);
    LayoutMemberList();
}

void CommunityWindow::SetInfoItem(SceneObject& row, const CommunityMember& m) {
    // ClickCommunityInfoItem reads the member's uid back from the row's name.
    row.SetName(std::to_string(m.ubase.uid));
    PageNodes::BindClick(&row, [this, r = &row] { ClickCommunityInfoItem(*r); });
    PageNodes::SetPlayerText(PageNodes::Find(&row, "Name", assetname), m.ubase.farmname);
    PageNodes::SetText(PageNodes::Find(&row, "Level/Text", assetname), std::to_string(m.ubase.level));
    PageNodes::SetText(PageNodes::Find(&row, "Position/Text", assetname),
                       TextOrEmpty(memberType::Text(m.type)));
}

void CommunityWindow::ClickCommunityInfoItem(SceneObject& row) {
    const auto uid = PageNodes::WholeNumber(row.Name());
    // Taps on the player's own row do nothing, nor do taps on members of a community opened from a
    // search.
    if (!uid || *uid == UserInfo::GetUID().value_or(0) || m_searchInfo) return;
    const auto it =
        std::find_if(m_members.begin(), m_members.end(), [&](const auto& m) { return m.ubase.uid == *uid; });
    if (it == m_members.end()) return;
    // Stored as a copy, so the choice stays valid when m_members is rebuilt. The tip, the rank
    // view and the kick all work on it.
    m_curItemInfo = *it;
    SceneObject* tip = Node("CommunityInfo/Tip");
    if (!tip) return;
    tip->SetWorldPosition(row.WorldPosition());
    const UserBase* own = UserInfo::GetUserBaseData();
    // The rank must be strictly higher: a deputy (4) tapping an elder (2) gets the version with
    // the edit button, but tapping another deputy gets just the visit button.
    const bool above = own && own->communityId != 0 && OwnRank() > it->type;
    PageNodes::SetActive(PageNodes::Find(tip, "VisitContent", assetname), !above);
    PageNodes::SetActive(PageNodes::Find(tip, "Content", assetname), above);
    tip->SetActive(true);
}

void CommunityWindow::ClickCommunityInfoTipBg() {
    PageNodes::SetActive(Node("CommunityInfo/Tip"), false);
    m_curItemInfo.reset();
}

void CommunityWindow::ClickInfoItemVisitBtn() {
    if (!m_curItemInfo) return;
    // Read before HidePanel, which clears m_curItemInfo.
    const std::int64_t uid = m_curItemInfo->ubase.uid;
    CommonUtils::VisitOtherFarm(uid);
    HidePanel();
}

void CommunityWindow::ClickInfoItemEditBtn() {
    ShowAppointment();
}

void CommunityWindow::ClickInfoAddBtn() {
    const UserBase* own = UserInfo::GetUserBaseData();
    SceneObject* button = Node("CommunityInfo/JoinBth");
    // The button is grey in this case but still takes taps, and this hint tells the player why
    // joining isn't possible.
    if (m_searchInfo && own && own->communityId != 0) return Refuse(button, "communitywindow_info_join_tip");
    // Set when the look-up is shown, so Join acts on the community the player is looking at and
    // does nothing without one.
    if (!m_searchItem) return;
    Network::CommunityReqData d;
    d.id = m_searchItem->id();
    d.jointype = m_searchItem->jointype();
    switch (d.jointype) {
        case JoinType::Open:
            Network::CommunityReq(3, d);
            break;
        case JoinType::Request: {
            Confirm("communitywindow_dialog_join_title",
                    FillName("communitywindow_dialog_join_message", m_searchItem->name()),
                    [d] { Network::CommunityReq(3, d); });
            break;
        }
        // Such a community can't be joined from here, so nothing is sent.
        case JoinType::Invitation:
            Refuse(button, "communitywindow_invite_tip_message");
            break;
        default:
            log("CommunityWindow: community " + std::to_string(d.id) + " has no join type the client knows");
            break;
    }
}

void CommunityWindow::ClickInfoOutBtn() {
    Confirm("communitywindow_dialog_out_title",
            FillName("communitywindow_dialog_out_message",
                     UserInfo::GetCommunityInfo().base.value_or(CommunityBase{}).name),
            [] { Network::CommunityReq(10); });
}

void CommunityWindow::ClickInfoEditBtn() {
    // Must come first, because HideWindow would also hide the shell and the form opened below. The
    // player is in a community here, so ShowCreateWindow opens in edit mode.
    HideWindow();
    PageNodes::SetActive(Node("ShellWindow"), true);
    ShowCreateWindow();
}

// ---- ranks and kicking ----------------------------------------------------------------------------

void CommunityWindow::ShowAppointment() {
    if (!m_curItemInfo) return;
    // Hides the tip without clearing m_curItemInfo, unlike a tap beside the tip, because this view
    // goes on to use the chosen member.
    PageNodes::SetActive(Node("CommunityInfo/Tip"), false);
    SceneObject* view = Node("Appointment");
    PageNodes::SetActive(view, true);
    ScrollToTop(view);
    // -1 means no rank has been picked yet, and Save does nothing until ClickHooks stores one.
    m_curHook = -1;
    PageNodes::SetPlayerText(Node("Appointment/Content/Name"), m_curItemInfo->ubase.farmname);
    PageNodes::SetText(Node("Appointment/Content/Position"),
                       TextOrEmpty(memberType::Text(m_curItemInfo->type)));
    PageNodes::SetText(Node("Appointment/Content/Level"), std::to_string(m_curItemInfo->ubase.level));
    ShowAppointmentRows();
}

void CommunityWindow::ShowAppointmentRows() {
    SceneObject* hooks = Node("Appointment/Content/Hooks");
    if (!hooks || !m_curItemInfo) return;
    const std::int64_t own = OwnRank();
    for (std::size_t i = 0; i < hooks->ChildCount() && i < std::size(kRanks); ++i) {
        SceneObject* row = hooks->Child(i);
        // For a deputy (4) the rows 8 and 4 are grey and the rows 2 and 1 are open. ClickHooks
        // repeats this rule, so both must be changed together.
        const std::int64_t rank = kRanks[i];
        // The leader may give every rank; others only ranks below their own.
        const bool grey = rank >= own && own != memberType::Leader;
        for (const char* text : {"Name", "Desc"})
            if (SceneObject* t = row->Find(text)) {
                if (Text* tc = t->GetComponent<Text>()) tc->color = grey ? kGrey : Color::White();
                if (Outline* o = t->GetComponent<Outline>()) o->enabled = !grey;
            }
        // The button is found by the rank that Bind gave it as its name.
        if (SceneObject* b = row->Find(std::to_string(rank)))
            if (Image* img = b->GetComponent<Image>()) img->material = grey ? UiFuncUtil::kGreyMaterial : "";
        // Marks the member's present rank at first. This is a display alone: m_curHook stays -1
        // until a row is tapped.
        PageNodes::SetActive(row->Find("Select"), rank == m_curItemInfo->type);
    }
}

void CommunityWindow::ClickHooks(SceneObject& button) {
    const auto rank = PageNodes::WholeNumber(button.Name());
    const std::int64_t own = OwnRank();
    // Repeats the rule by which rows are greyed, since a grey button still receives taps.
    if (!rank || (*rank >= own && own != memberType::Leader)) return;
    // The button sits directly in its row, so comparing each row with its parent marks the tapped
    // row and clears the others.
    if (SceneObject* hooks = Node("Appointment/Content/Hooks"))
        for (std::size_t i = 0; i < hooks->ChildCount(); ++i)
            PageNodes::SetActive(hooks->Child(i)->Find("Select"), hooks->Child(i) == button.Parent());
    m_curHook = *rank;
}

void CommunityWindow::ClickAppointmentSaveBtn() {
    if (m_curHook == -1 || !m_curItemInfo) return;
    Network::CommunityReqData d;
    d.uid = m_curItemInfo->ubase.uid;
    d.type = m_curHook;
    // Naming another leader is confirmed first; other changes of rank are sent at once.
    if (OwnRank() == memberType::Leader && m_curHook == memberType::Leader) {
        Confirm("communitywindow_dialog_promotiont_title",
                FillName("communitywindow_dialog_promotiont_message", m_curItemInfo->ubase.farmname),
                [d] { Network::CommunityReq(13, d); });
        return;
    }
    Network::CommunityReq(13, d);
}

void CommunityWindow::ClickAppointmentOutBtn() {
    if (!m_curItemInfo) return;
    Network::CommunityReqData d;
    d.uid = m_curItemInfo->ubase.uid;
    Confirm("communitywindow_dialog_kickout_title",
            FillName("communitywindow_dialog_kickout_message", m_curItemInfo->ubase.farmname),
            [d] { Network::CommunityReq(9, d); });
}

void CommunityWindow::ClickAppointmentCloseBtn() {
    PageNodes::SetActive(Node("Appointment"), false);
}

// ---- reply callbacks --------------------------------------------------------------------------------

void CommunityWindow::ShowCommunityInfo(const farm_pb::community&) {
    CommunityWindow* w = Instance();
    // Also covers a missing page: when IsActive is true, w is not null. The reply argument isn't
    // used; drawing reads UserInfo, which must be updated before this call.
    if (!IsActive()) return;
    // Drawn while the first tab waits for it or shows the own community; any other view stays.
    auto shown = [w](std::string_view view) {
        const SceneObject* n = w->Node(view);
        return n && n->ActiveSelf();
    };
    // Waiting means the first tab is current and neither the info view nor a form is open. Without
    // this test a late answer would close a form the player is filling in.
    const bool waiting = w->m_curTab.Get() == w->Node("Tab/CreateTab") && !w->m_infoShown &&
                         !shown("CreateWindow") && !shown("IconSetWindow") && !shown("ShellWindow");
    if (!waiting && !w->ShowsOwnCommunity()) return;
    // Checked again because membership may have changed between the request and its answer.
    const UserBase* own = UserInfo::GetUserBaseData();
    if (!own || own->communityId == 0) {
        // The player is in none (left or removed meanwhile): the first tab's form.
        w->HideWindow();
        w->ShowCreateWindow();
        return;
    }
    w->ShowInfo(UserInfo::GetCommunityInfo());
}

void CommunityWindow::LoadCommunityInfo(const farm_pb::community&) {
    CommunityWindow* w = Instance();
    if (!w) return;
    // Cleared before the test for an open page, because the founding may finish while the page is
    // closed and Create must work at the next opening.
    w->m_creating = false;
    // If the player has moved to another tab, that view is kept; the first tab asks for the data
    // itself when it is chosen.
    if (!IsActive() || w->m_curTab.Get() != w->Node("Tab/CreateTab")) return;
    w->ForgetSearch();
    w->ShowInfo(UserInfo::GetCommunityInfo());
}

void CommunityWindow::CreateFailed() {
    // Works on a closed page too, since the flag outlives a close. The form stays as it is, so the
    // player can try again.
    if (CommunityWindow* w = Instance()) w->m_creating = false;
}

void CommunityWindow::JoinCommunity(std::int64_t id, std::int64_t jointype) {
    CommunityWindow* w = IsActive() ? Instance() : nullptr;
    if (jointype != JoinType::Open) {
        // An application was sent; a member decides.
        if (w) w->HidePanel();
        return;
    }
    // Must be set before SelectFirstTab, which reads it: with 0 the tab would open the founding
    // form instead of asking for the new community.
    UserInfo::SetCommunityId(id);
    if (!w) {
        // With the page closed the data is still requested, so UserInfo can learn about the new
        // community.
        Network::CommunityReq(1);
        return;
    }
    w->ForgetSearch();
    w->SelectFirstTab();  // loads the new community into the info view
}

void CommunityWindow::KickRefresh(std::int64_t uid) {
    log("CommunityWindow.KickRefresh(" + std::to_string(uid) + ")");
    // The stored data is updated whether or not the page is open; drawing comes afterwards and
    // reads it.
    UserInfo::CommunityRemoveByUid(uid);
    CommunityWindow* w = IsActive() ? Instance() : nullptr;
    if (!w) return;
    // Drops the selection if it names the removed member, so the rank view and the kick can't act
    // on someone who has left.
    if (w->m_curItemInfo && w->m_curItemInfo->ubase.uid == uid) w->m_curItemInfo.reset();
    // ShowInfo also closes the rank view, as it hides the other views first.
    if (w->ShowsOwnCommunity()) w->ShowInfo(UserInfo::GetCommunityInfo());
}

void CommunityWindow::OutCommunity() {
    UserInfo::SetCommunityId(0);
    UserInfo::SetCommunityInfo(nullptr);
    // Closes the page after the data is cleared, so the next opening starts with the founding
    // form.
    if (IsActive()) Instance()->HidePanel();
}

void CommunityWindow::SetAppointmentInfo(std::int64_t uid, std::int64_t type) {
    UserInfo::CommunityAppointment(uid, type);
    CommunityWindow* w = IsActive() ? Instance() : nullptr;
    if (!w || !w->ShowsOwnCommunity()) return;
    // The pending choice is reset once the server has answered. ShowInfo then reads the player's
    // own rank afresh, so the buttons follow if it has changed.
    w->m_curHook = -1;
    w->m_curItemInfo.reset();
    w->ShowInfo(UserInfo::GetCommunityInfo());
}

void CommunityWindow::ShowSearchWindow(
    const google::protobuf::RepeatedPtrField<farm_pb::community_search_rsp>& found) {
    CommunityWindow* w = Instance();
    // A list for the search tab only: a reply after another tab was chosen is dropped.
    if (!IsActive() || !w->m_curTab || w->m_curTab.Get()->Name() != "SearchTab") return;
    // Copies the entries, so the list stays usable after the reply message is gone.
    w->ShowSearchList(std::vector<farm_pb::community_search_rsp>(found.begin(), found.end()));
}

void CommunityWindow::ShowSearchList(std::optional<std::vector<farm_pb::community_search_rsp>> found) {
    HideWindow();
    // An empty list and no list differ: a search without hits still counts as a search, while
    // nullopt means no result has come yet.
    m_searchInfo = std::move(found);
    // Forgets the earlier look-up, so Join can't act on a community from the previous list.
    m_searchItem.reset();
    m_lookedUp.reset();
    ClearInput(Node("SearchWindow/Input"));
    m_curOpenWindow = OpenList::Search;
    PageNodes::SetActive(Node("SearchWindow"), true);
    LayoutSearchList();
}

void CommunityWindow::ShowSearchCommunityInfo(std::int64_t id, const farm_pb::community& community) {
    CommunityWindow* w = Instance();
    if (!IsActive() || !w->m_searchInfo) return;
    const auto entry = std::find_if(w->m_searchInfo->begin(), w->m_searchInfo->end(),
                                    [id](const farm_pb::community_search_rsp& e) { return e.id() == id; });
    // The list may have been replaced since the tap, and an answer that no longer belongs to it is
    // dropped.
    if (entry == w->m_searchInfo->end()) {
        log("CommunityWindow: the look-up of community " + std::to_string(id) + " is not in the list shown; dropped");
        return;
    }
    // From here Join applies to this entry. It must be set together with m_lookedUp before
    // ShowInfo, whose drawing finds the community through ShownCommunity.
    w->m_searchItem = *entry;
    w->m_lookedUp = UserInfo::DecodeCommunity(community);
    w->ShowInfo(*w->m_lookedUp);
    // Must follow ShowInfo, which hides the shell along with the other views.
    PageNodes::SetActive(w->Node("ShellWindow"), true);
}

void CommunityWindow::EditRefresh() {
    if (!IsActive()) return;
    CommunityWindow* w = Instance();
    w->HideWindow();
    // Loads the community from the server again, so the info view shows its data and unsaved
    // changes in the form are dropped; the form is refilled the next time it opens.
    w->SelectFirstTab();
}
