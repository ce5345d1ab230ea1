#pragma once
// What the loopback server puts into its replies beyond the echoed index, the allocated object
// id and the result: plausible content per request, so that every handler of the client meets
// a reply it can apply (orders, ores, fruits, buyers, friends, ship data, chat, ranking).
// Community replies come from the player's community (CommunityState).
#include <cstdint>
#include <functional>

namespace google::protobuf {
class Message;
}

namespace TestServer {

struct ReplyContext {
    std::function<std::int64_t()> newObjId;  // a fresh server object id
    std::int64_t now = 0;                    // server time in seconds
    std::int64_t ownUid = 0;                 // the demo player's uid
};

// Fills `reply`, the answer to request `requestId`, from the request `req`.
void FillReply(int requestId, const google::protobuf::Message& req, google::protobuf::Message& reply,
               const ReplyContext& ctx);

// A sample of push `id` (one of the ten pushes of the schema) about the demo player: false for
// an id that is not a push.
bool SamplePush(int id, google::protobuf::Message& push, const ReplyContext& ctx);

}  // namespace TestServer
