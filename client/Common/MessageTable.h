#pragma once
// The one table of the game protocol's messages: for every message id its class, its kind
// (request, reply or push) and the id that answers it or that it answers.
//
// The table is built from the msgId enum and the message classes themselves, so an id, its
// class name and its class cannot drift apart; the ids run in ascending order.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

namespace MessageTable {

enum class MessageKind : std::uint8_t {
    Request,  // client to server, class name ends in "Req"
    Reply,    // server to client, answers the request of the same stem, ends in "Rsp"
    Push,     // server to client unasked, ends in "Event"
};

struct MessageInfo {
    std::uint16_t id = 0;         // the msgId value
    std::string_view className;   // "LoginReq"
    MessageKind kind = MessageKind::Request;
    std::uint16_t replyId = 0;    // requests: the id of the reply (0: none)
    std::uint16_t requestId = 0;  // replies: the id of the request they answer
    const google::protobuf::Message& (*prototype)() = nullptr;  // the class's default instance
};

// Every message with an id, ascending by id (146 entries; id 0 names no message).
std::span<const MessageInfo> All();

// The entry of an id, or null for 0, a free id or anything above the last id.
const MessageInfo* Find(std::uint16_t id);
// The entry of a class name ("PlantCropsRsp"), or null.
const MessageInfo* FindByName(std::string_view className);

bool IsKnownMessageId(std::uint16_t id);
// True for the ids the server sends: replies and pushes.
bool IsServerMessage(std::uint16_t id);

// The name under which a received message is broadcast: the id as decimal text ("204").
std::string MessageEventName(std::uint16_t id);

// A new empty message of the id's class, or null for an unknown id.
std::unique_ptr<google::protobuf::Message> NewMessage(std::uint16_t id);
// The payload parsed as the id's class; null for an unknown id or a payload that does not
// parse. Never throws.
std::unique_ptr<google::protobuf::Message> ParseMessage(std::uint16_t id, std::string_view payload);

}  // namespace MessageTable
