#pragma once
// The chat panel. Until it is built it is never open: the HUD sets it up on its holder node,
// and what the community data and the chat replies hand it has nothing to redraw (each call
// is logged).
#include <string_view>

#include "Common/farm_pb.h"

class SceneObject;

class ChatPanel {
public:
    // Sets up the chat panel on the HUD's "ChatPanel" holder (at every HUD set-up).
    static void Init(SceneObject* holder);
    // Slides the panel out when it is open (the argument is not used).
    static void CloseChatPanel(SceneObject* control = nullptr);
    // Redraws the community tab after the community data changed (nothing: the player left).
    static void TabRefresh(const farm_pb::community* community);

    // Appends the world messages (audience 0) to the world list in the given order.
    static void FirstAddChatInfo(const google::protobuf::RepeatedPtrField<farm_pb::MessageRecord>& records);
    // The player's own message `content` (the text that was sent) joins the front of the world
    // list; the input field is cleared.
    static void SpeakSuccess(std::string_view content);
    // A pushed message: to the front of the world list while the world tab is shown, the
    // unread count (at most 99) while the panel is closed.
    static void ChatEvent(const farm_pb::MessageRecord& message);
    static bool IsOpen();
    // Reloads the community tab or the notices tab from the community data.
    static void ChatCommunityEvent();
};
