#include "View/ChatPanel.h"

#include <string>

#include "Common/functions.h"

void ChatPanel::Init(SceneObject*) {}

void ChatPanel::CloseChatPanel(SceneObject*) {}

void ChatPanel::TabRefresh(const farm_pb::community*) {}

void ChatPanel::FirstAddChatInfo(const google::protobuf::RepeatedPtrField<farm_pb::MessageRecord>& records) {
    log("ChatPanel.FirstAddChatInfo(" + std::to_string(records.size()) + " messages): the chat panel is not built");
}

void ChatPanel::SpeakSuccess(std::string_view) { log("ChatPanel.SpeakSuccess: the chat panel is not built"); }

void ChatPanel::ChatEvent(const farm_pb::MessageRecord& message) {
    log("ChatPanel.ChatEvent(from " + std::to_string(message.speaker().uid()) + "): the chat panel is not built");
}

bool ChatPanel::IsOpen() { return false; }

void ChatPanel::ChatCommunityEvent() { log("ChatPanel.ChatCommunityEvent: the chat panel is not built"); }
