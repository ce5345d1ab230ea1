#pragma once
// The chat side panel of the HUD: a button at the screen's left edge slides it in over the farm.
// Four tabs show the world chat, the chat of the player's community, the community notices (with
// their Accept, Refuse and Visit buttons) and an activity tab without content. The player reads
// and sends world and community messages, taps a message to visit its writer, and opens the
// community window from the community title.
//
// One module with one set of widgets, set up by Init on the HUD's "ChatPanel" holder (see the
// prefab: "ButtonBar" with "OpenBtn" (and its "Unread/Text") and "CloseBtn"; "Panel" with "Tab"
// ("World", "Community", "System", "Activity", each with "Focus"), "WorldList", "CommunityList",
// "SystemList" (recycled lists: "Mask/Content" and its row template "Item"), "CommunityTitle"
// ("Name", "Icon", "Button"), "SystemTitle/Icon", "Input" (with "SendBtn") and "PlayerTip"
// ("VisitBtn", "ReportBtn")). A badge is a node whose image children are, by index, 0 background,
// 1 style and 2 symbol.
//
// The chat opens at system 8 (the open button shows and the world history is asked for once),
// the community tabs at system 11. The world list lives for the whole run, newest first: history,
// the player's own messages and every pushed message join it, capped at 101 (a message that finds
// more than 100 drops the oldest). The unread badge counts pushed messages while the panel is
// closed, to at most 99; opening selects World and zeroes it.
//
// One speak gap ("chat_time" seconds) serves both channels and counts from the player's own last
// send: a send is allowed when strictly more than the gap has passed since then. The text is cut
// to "chat_char_num" characters, banned words are masked with "**" (never refused), and the own
// world message shown on the reply is the text that was sent, to the audience it went to. Other
// players' texts (names, messages, community names) show with rich text off. "chat_time",
// "chat_char_num" and "chat_mgs_just_time" are global constants; a missing or non-numeric value
// is logged and the defaults 10, 60 and 60 stand.
#include <cstdint>
#include <string_view>

#include "Common/farm_pb.h"
#include "User/UserData.h"

class SceneObject;
struct CommunityEvent;

// The panel's channel and tab. World is also the audience of world chat in the protocol.
enum class ChatType : std::int64_t { World = 0, Community = 1, System = 2, Activity = 3 };

class ChatPanel {
public:
    static constexpr std::string_view kModuleName = "ChatPanel";
    static constexpr std::int64_t kChatSystem = 8;
    static constexpr std::int64_t kCommunitySystem = 11;
    // The world list keeps this many messages and the one that went past it.
    static constexpr std::size_t kWorldCap = 100;
    static constexpr int kUnreadMax = 99;
    static constexpr float kBadgeHeight = 90;
    static constexpr double kSlideSeconds = 0.2;
    static constexpr float kButtonBarClosedX = 10;

    // At every HUD set-up, with the HUD's "ChatPanel" holder. The first call sets the panel up
    // (bindings, unlocks, the speak gap, the input limit, the row fillers); every call then
    // redraws the community titles and reads "chat_mgs_just_time" again.
    static void Init(SceneObject* holder);
    // Redraws the community titles from the record (nothing: the stored one).
    static void TabRefresh(const farm_pb::community* community = nullptr);
    static bool IsOpen();
    // Slides the panel in on the World tab (nothing while open).
    static void ShowChatPanel(SceneObject* control = nullptr);
    // Slides the panel out (nothing while closed; the argument is not used).
    static void CloseChatPanel(SceneObject* control = nullptr);
    // Shows or hides the open button, once the chat is open at the player's level.
    static void SetButtonShow(bool show);
    // The unlock callback of systems 8 and 11.
    static void LevelLock(std::int64_t systemId);

    // ---- controls -----------------------------------------------------------------------------
    static void TabItemClick(SceneObject* tab);
    static void ClickSubmit(SceneObject* button = nullptr);
    // A world or community row: the player tip beside another player's row.
    static void ClickName(SceneObject* row);
    static void ClickVisitButton(SceneObject* button = nullptr);
    // Reporting is not available: a toast says so and the tip hides.
    static void ClickReportButton(SceneObject* button = nullptr);
    static void ClickBg(SceneObject* control = nullptr);
    static void ClickInput(SceneObject* control = nullptr);
    static void ClickOpenCommunity(SceneObject* button = nullptr);
    static void On_DragStart();
    // The one row filler of the three lists.
    static void UpdateCallback(SceneObject& list, int index, SceneObject& row);

    // ---- community notices --------------------------------------------------------------------
    // Fills one notice row (kind and answer give its person, lines, time and buttons) and names
    // an application row "2_<event>_<applicant>", an invitation row
    // "3_<event>_<community>_<inviter>".
    static void SetCommunitySystemChatItemInfo(SceneObject& row, const CommunityEvent& event);
    // Accept and Refuse send community commands 5 and 6 (an application) or 7 and 8 (an
    // invitation) with the ids of the row's name; nothing changes locally.
    static void ClickAccept(SceneObject& button);
    static void ClickRefuse(SceneObject& button);
    // Visits the row's person (the applicant, the inviter) and closes the panel.
    static void ClickVisit(SceneObject& button);
    // A person named by a notice: the member of the stored community, else the user base among
    // its record's ubases, else none.
    static const UserBase* GetCommunityInfo(std::int64_t uid);

    // ---- network callbacks --------------------------------------------------------------------
    // A world history: its audience-0 messages join the end of the world list, in order.
    static void FirstAddChatInfo(const google::protobuf::RepeatedPtrField<farm_pb::MessageRecord>& records);
    // The player's own message reached the server: what was sent (`content`, masked) joins the
    // top of the world list when it went to the world; the input is cleared.
    static void SpeakSuccess(std::int64_t audience, std::string_view content);
    // A pushed message: joins the world list (once the chat is open), and while the panel is
    // closed the unread count.
    static void ChatEvent(const farm_pb::MessageRecord& message);
    // A community load while the panel is open: the community or notice list is fetched again,
    // and the input is cleared.
    static void ChatCommunityEvent();

    // ---- state read by tests --------------------------------------------------------------------
    static ChatType CurType();
    static std::size_t WorldCount();
    // The world message at index (0 = newest); null past the end.
    static const farm_pb::MessageRecord* WorldMessage(std::size_t index);
    static int Unread();
    static std::int64_t LastSpeakTime();
};
