#pragma once
// The community window: the player founds a community (name, description, language, join rule,
// level limit and badge) or edits the own one, searches and looks up others, joins or leaves,
// visits members, and officers appoint and remove members.
//
// Opened with ShowPage("CommunityWindow", LoadFinish) from the community hall and the chat
// panel; every opening starts on the first tab ("CreateTab": the own community, or the create
// form when the player is in none); "SearchTab" lists communities. While open the window counts
// once in the farm scene's pop-up counter and hears the one-finger drags as "CommunityWindow"
// (a drag start hides the member tip and the colour picker).
//
// The reply callbacks act on what their request noted (the community and its join type, the
// member and the rank), not on what is chosen when the reply arrives, and keep the player's
// community data right also while the window is closed: a join of an open community sets the
// community id and loads it, an appointment or a kick changes the stored member, leaving resets
// the community. The views only redraw while they show what the reply is about.
//
// Founding costs a fixed 500 gold ("10002|500"), taken when the request leaves and kept when the
// server refuses; a second Create is ignored until the reply to the first (or the next opening).
// Player text is cut to its limit in whole characters: name 16, description 100, search 24.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "CommunityWindow", layer PopUp;
// nodes under "Window": "CloseBtn", "Title/Text", "Tab" ("CreateTab", "SearchTab", each with
// "Focus"), "CreateWindow", "ShellWindow", "IconSetWindow", "LanguageSelect", "ColorSelect",
// "SearchWindow", "CommunityInfo" and "Appointment" (see the prefab for their parts). A badge is
// a node whose image children are, by index, 0 background, 1 style and 2 symbol.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/UIPage.h"
#include "User/UserInfo.h"
#include "View/PageNodes.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"

struct Sprite;

// How a community is joined (its `jointype`).
namespace JoinType {
inline constexpr std::int64_t Open = 1;        // anyone may join at once
inline constexpr std::int64_t Request = 2;     // by application, which a member accepts
inline constexpr std::int64_t Invitation = 3;  // by invitation only
// The text key of a join type; "" outside the table.
std::string_view Text(std::int64_t type);
}  // namespace JoinType

// A member's rank (the `type` of a member): higher is more senior.
namespace memberType {
inline constexpr std::int64_t Member = 1;
inline constexpr std::int64_t Elders = 2;
inline constexpr std::int64_t Deputy = 4;
inline constexpr std::int64_t Leader = 8;
std::string_view Text(std::int64_t rank);
}  // namespace memberType

// A community's language (its `language`).
namespace LanguageType {
inline constexpr std::int64_t Chinese = 1;
inline constexpr std::int64_t English = 2;
std::string_view Text(std::int64_t language);
}  // namespace LanguageType

// A badge part table: part index 1 to count -> icon id (a profile icon cached by IconCtrl).
struct BadgeIconTable {
    std::int64_t firstIcon = 0;
    std::int64_t count = 0;
    // The icon of a part index; nothing for 0 or an index beyond the table.
    std::optional<std::int64_t> Icon(std::int64_t index) const;
};
inline constexpr BadgeIconTable SymbolIcon{1001, 7};
inline constexpr BadgeIconTable StyleIcon{2001, 4};
inline constexpr BadgeIconTable BackGroundIcon{3001, 4};
// The tint of colour index 1 to 6; nothing outside the table.
std::optional<Color> IconColor(std::int64_t index);

// A badge's six 4-bit fields, field 1 (the lowest bits) first: symbol colour, symbol, reserved
// (0), style, background colour, background. The number is the `badge` of the records.
using CommunityBadge = std::array<std::int64_t, 6>;

// The badge being edited: part indexes and the two colours (symbol colour, background colour).
struct BadgeParts {
    std::int64_t symbol = 1;
    std::int64_t style = 1;
    std::int64_t background = 1;
    std::array<std::int64_t, 2> color{1, 1};
    CommunityBadge Fields() const { return {color[0], symbol, 0, style, color[1], background}; }
    static BadgeParts From(const CommunityBadge& f) { return {f[1], f[3], f[5], {f[0], f[4]}}; }
    bool operator==(const BadgeParts&) const = default;
};

class CommunityWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "CommunityWindow";
    // The length limits of the player's texts, in code points.
    static constexpr int kNameLimit = 16;
    static constexpr int kDescLimit = 100;
    static constexpr int kSearchLimit = 24;
    static constexpr std::int64_t kLimitLevelMin = 1;
    static constexpr std::int64_t kLimitLevelMax = 20;
    static constexpr int kMemberCap = 30;
    static constexpr double kStepSeconds = 0.3;
    // The height limits of the badge images.
    static constexpr float kPreviewHeight = 250, kPartHeight = 110, kFormHeight = 120, kInfoHeight = 100;

    // Which list the window shows last (curOpenWindow).
    enum class OpenList { None = 0, Search = 5, Members = 6 };

    CommunityWindow();
    static std::unique_ptr<CommunityWindow> New();
    // The window, or null before its first show.
    static CommunityWindow* Instance();
    // Open: shown and not closed since.
    static bool IsActive();

    // ---- badges (shared with the chat panel) -------------------------------------------
    static CommunityBadge IntConvent(std::int64_t badge);
    // Fields are not masked: callers pass values below 16.
    static std::int64_t BitConvent(const CommunityBadge& fields);
    // Sets the image to the sprite at its native size, shrunk to the height limit (keeping its
    // aspect) when taller. No sprite: the image shows nothing and is hidden.
    static void IconZoom(SceneObject* image, const Sprite* sprite, float limit);
    // Draws the badge into the target's three image children (0 background tinted with the
    // background colour, 1 style, 2 symbol tinted with the symbol colour), each fitted to the
    // limit. A field of 0 or beyond its table draws no image for that layer.
    static void SetCommunityIcon(SceneObject* target, const CommunityBadge& fields, float limit);
    // A new badge from the client's random generator: symbol 1-7, style and background 1-4,
    // two colours 1-6 each.
    static BadgeParts RandomIcon();

    // ---- frame ---------------------------------------------------------------------------
    static void LoadFinish(UIPage& page);
    void HidePanel();
    void HideObj();
    // Hides every sub-view: shell frame, form, editor, pickers, search, info, tip, appointment.
    void HideWindow();
    void TabItemClick(SceneObject* tab);
    void On_DragStart();

    // ---- form ----------------------------------------------------------------------------
    void ShowCreateWindow();
    void ShowLanguageSelect();
    void ClickChangLanguageBtn(std::int64_t language);
    void ClickCloseLanguageBtn();
    void ClickJoinTypeLeftArrowBtn();
    void ClickJoinTypeRightArrowBtn();
    // The level steppers: a press steps at once and then every 0.3 s until the release or the
    // bound; plus adds 1, 1, 1, 10, 10, 10, 100, 100, then 300; minus takes 1, 1, 1, then 10.
    void PressLimitAdd();
    void ReleaseLimitAdd();
    void PressLimitSub();
    void ReleaseLimitSub();
    void ClickCreateBtn();
    void ClickSaveEditBtn();
    void ClickCloseShellWindow();

    // ---- badge editor ----------------------------------------------------------------------
    void ShowIconSetWindow();
    void ClickSymbolLeftArrowBtn();
    void ClickSymbolRightArrowBtn();
    void ClickStyleLeftArrowBtn();
    void ClickStyleRightArrowBtn();
    void ClickBackGroundLeftArrowBtn();
    void ClickBackGroundRightArrowBtn();
    // A colour button of the "Symbol" or "BackGround" row opens the picker for that part.
    void ClickSelectColor(SceneObject& button);
    // A swatch ("1" to "6") colours the part whose button opened the picker last.
    void ClickColorBtn(SceneObject& swatch);
    void ClickCloseColorBtn();
    void ClickIconWindowFinishBtn();
    void ClickIconWindowCloseBtn();

    // ---- search, info view, membership, ranks ------------------------------------------------
    void ClickSearchBtn();
    void ClickSearchItem(SceneObject& row);
    void ProductIconPress(SceneObject& mark);
    void ProductIconRelease();
    void ClickInfoAddBtn();
    void ClickInfoOutBtn();
    void ClickInfoEditBtn();
    void ClickCommunityInfoItem(SceneObject& row);
    void ClickCommunityInfoTipBg();
    void ClickInfoItemVisitBtn();
    void ClickInfoItemEditBtn();
    void ShowAppointment();
    void ClickHooks(SceneObject& button);
    void ClickAppointmentSaveBtn();
    void ClickAppointmentOutBtn();
    void ClickAppointmentCloseBtn();
    // The row filler of both recycled lists.
    void UpdateCallback(SceneObject& list, int index, SceneObject& row);

    // ---- reply callbacks (community replies of result 0) -------------------------------------
    // Load (1): the stored community, drawn while the window shows it or nothing.
    static void ShowCommunityInfo(const farm_pb::community& community);
    // Found (2): the new community (already stored) in the info view.
    static void LoadCommunityInfo(const farm_pb::community& community);
    // A failed founding (refused, or sent on a connection now gone): Create takes presses again.
    static void CreateFailed();
    // Join (3) of community `id`, whose join type the request noted: an open community becomes
    // the player's and is loaded (into the info view while open); an application closes the
    // window.
    static void JoinCommunity(std::int64_t id, std::int64_t jointype);
    // Kick (9) of member `uid`.
    static void KickRefresh(std::int64_t uid);
    // Leave (10): the player is in no community; the window closes.
    static void OutCommunity();
    // Appoint (13): member `uid` took rank `type`.
    static void SetAppointmentInfo(std::int64_t uid, std::int64_t type);
    // Search (14) and look-up (20) of search entry `id`; the look-up shown makes its entry the
    // one Join acts on.
    static void ShowSearchWindow(
        const google::protobuf::RepeatedPtrField<farm_pb::community_search_rsp>& found);
    static void ShowSearchCommunityInfo(std::int64_t id, const farm_pb::community& community);
    // Edit (21): back to the first tab, which loads the own community.
    static void EditRefresh();

    // ---- state read by tests ------------------------------------------------------------------
    const BadgeParts& FormBadge() const { return m_form; }
    const BadgeParts& EditorBadge() const { return m_edit; }
    std::int64_t CurJoinType() const { return m_curJoinType; }
    std::int64_t CurLanguage() const { return m_curLanguage; }
    std::int64_t CurLimitLevel() const { return m_curLimitLevel; }
    std::int64_t CurHook() const { return m_curHook; }
    bool IsCreating() const { return m_creating; }
    bool HasSearchResult() const { return m_searchInfo.has_value(); }
    OpenList CurOpenWindow() const { return m_curOpenWindow; }

private:
    enum class ColorPart { None, Symbol, BackGround };
    struct LimitStepper {
        bool add = true;
        int step = 1;
        CoroutineRunner::ScopedCoroutine repeat;
    };

    SceneObject* Node(std::string_view path) const;
    void OnShow();
    void Bind();
    void BindRow(SceneObject* row, bool search);
    void SetTitle(std::string_view key);
    void ShowInfo(const CommunityData& community);
    void DrawInfo();
    void SetSearchItem(SceneObject& row, const farm_pb::community_search_rsp& entry);
    void SetInfoItem(SceneObject& row, const CommunityMember& member);
    void ShowSearchList(std::optional<std::vector<farm_pb::community_search_rsp>> found);
    void LayoutSearchList();
    void LayoutMemberList();
    void SelectFirstTab();
    void ForgetSearch();
    void DrawForm();
    void DrawEditor();
    void StepEditorPart(std::int64_t BadgeParts::*part, std::int64_t count, int delta);
    void PressLimit(bool add);
    void ReleaseLimit(bool add);
    bool StepLimit(LimitStepper& s);
    void SendCreate();
    std::optional<std::string> CheckDesc(const std::string& desc, SceneObject* at, bool clearSpaces);
    void Refuse(SceneObject* at, std::string_view key);
    std::string InputText(SceneObject* field, int limit) const;
    void ClearInput(SceneObject* field);
    void ShowAppointmentRows();
    std::int64_t OwnRank() const;
    bool ShowsOwnCommunity() const;
    const CommunityData* ShownCommunity() const;

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_creating = false;  // a founding is in flight
    ObjectRef m_content, m_curTab, m_searchList, m_memberList;

    // form and editor
    std::int64_t m_curJoinType = JoinType::Open;
    std::int64_t m_curLanguage = LanguageType::Chinese;
    std::int64_t m_curLimitLevel = kLimitLevelMin;
    BadgeParts m_form, m_edit;
    ColorPart m_colorPart = ColorPart::None;
    LimitStepper m_plus{true, 1, {}}, m_minus{false, 1, {}};

    // search and info view
    std::optional<std::vector<farm_pb::community_search_rsp>> m_searchInfo;  // curSearchInfo
    std::optional<farm_pb::community_search_rsp> m_searchItem;               // curSearchItemInfo
    std::optional<CommunityData> m_lookedUp;  // the community looked up from the search list
    bool m_infoShown = false;                 // the info view shows a community
    std::vector<CommunityMember> m_members;   // the member list shown
    std::optional<CommunityMember> m_ownInfo;
    std::optional<CommunityMember> m_curItemInfo;
    std::int64_t m_curHook = -1;
    OpenList m_curOpenWindow = OpenList::None;
};
