#pragma once
// Seeds for the whole-client fuzz targets, made from the loopback server's own replies
// (testserver/ReplyContent): at start-up a target writes its seed inputs into the first corpus
// directory on its command line, once (files named "reply_seed_*" that are not there yet), so
// the seeds follow the server's replies as they change.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "User/PlayerFixture.h"
#include "testserver/ReplyContent.h"

namespace replyseeds {

struct ServerFrame {
    std::uint16_t id;
    std::string payload;
};

inline TestServer::ReplyContext Context(const farm_pb::userdata& demo) {
    static std::int64_t next = 900001;
    TestServer::ReplyContext ctx{[] { return next++; }, 1700100000, demo.base().uid(), nullptr, nullptr};
    ctx.ownBase = demo.base();
    return ctx;
}

// The reply the loopback server answers each request of the client with (an empty request,
// its index 1, result 0; the farm look-up of friend 20001 as the server builds it), then a
// sample of every push.
inline std::vector<ServerFrame> Frames(const farm_pb::userdata& demo) {
    std::vector<ServerFrame> out;
    const auto ctx = Context(demo);
    for (const auto& m : MessageTable::All()) {
        if (m.kind != MessageTable::MessageKind::Request || m.replyId == 0) continue;
        auto req = MessageTable::NewMessage(m.id);
        auto reply = MessageTable::NewMessage(m.replyId);
        if (!req || !reply) continue;
        if (m.id == farm_pb::cmdLookupOtherdataReq) {
            auto& rsp = static_cast<farm_pb::LookupOtherdataRsp&>(*reply);
            *rsp.mutable_data() = demo;
            rsp.mutable_data()->mutable_base()->set_uid(20001);
            rsp.mutable_data()->mutable_base()->set_farmname("Farm 20001");
        }
        if (m.id == farm_pb::cmdLoginReq) *static_cast<farm_pb::LoginRsp&>(*reply).mutable_userdata() = demo;
        TestServer::FillReply(m.id, *req, *reply, ctx);
        if (const auto* f = reply->GetDescriptor()->FindFieldByName("index"))
            if (f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_INT32)
                reply->GetReflection()->SetInt32(reply.get(), f, 1);
        out.push_back({m.replyId, reply->SerializeAsString()});
    }
    for (const auto& m : MessageTable::All()) {
        if (m.kind != MessageTable::MessageKind::Push) continue;
        auto push = MessageTable::NewMessage(m.id);
        if (push && TestServer::SamplePush(m.id, *push, ctx)) out.push_back({m.id, push->SerializeAsString()});
    }
    return out;
}

// A payload as the targets read it: its length (1 byte, or 254 and 2 bytes), then the bytes.
inline std::string Payload(const std::string& bytes) {
    std::string out;
    if (bytes.size() < 254) {
        out += static_cast<char>(bytes.size());
    } else {
        out += static_cast<char>(254);
        out += static_cast<char>((bytes.size() >> 8) & 0xff);
        out += static_cast<char>(bytes.size() & 0xff);
    }
    return out + bytes.substr(0, 0xffff);
}

// Writes the seeds `make` builds into the first directory among the arguments.
inline void WriteInto(int* argc, char*** argv, const std::function<std::vector<std::string>()>& make) {
    std::string dir;
    for (int i = 1; i < *argc; ++i) {
        const std::string a = (*argv)[i];
        struct stat st {};
        if (!a.empty() && a[0] != '-' && ::stat(a.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            dir = a;
            break;
        }
    }
    if (dir.empty()) return;
    const std::vector<std::string> seeds = make();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = dir + "/reply_seed_" + std::to_string(i);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) continue;
        std::ofstream(path, std::ios::binary) << seeds[i];
    }
}

}  // namespace replyseeds
