// The loopback server as the client sees it on the wire.
#include <gtest/gtest.h>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Support/RawGameClient.h"
#include "Support/TestServerProcess.h"

namespace {

// A verified token, asked for with a plain HTTP call.
std::string Verify(const TestServerProcess& server, const std::string& pass) {
    farm_pb::VerifyAcctReq req;
    req.set_acct("demo");
    req.set_pass(pass);
    req.set_platid(1);
    CURL* c = curl_easy_init();
    std::string body = req.SerializeAsString(), out;
    const std::string url = server.LoginUrl();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
    });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    farm_pb::VerifyAcctRsp rsp;
    rsp.ParseFromString(out);
    return rsp.token();
}

farm_pb::LoginRsp Login(RawGameClient& client, const std::string& token) {
    farm_pb::LoginReq req;
    req.set_token(token);
    client.Send(farm_pb::cmdLoginReq, req);
    farm_pb::LoginRsp rsp;
    auto f = client.Next();
    if (f && f->id == farm_pb::cmdLoginRsp) rsp.ParseFromString(f->payload);
    else rsp.set_result(-1);
    return rsp;
}

}  // namespace

TEST(GameServer, LoginNeedsAFreshVerifiedTokenAndAnswersTheRecord) {
    TestServerProcess server("pw");
    ASSERT_TRUE(server.Ready());
    const std::string token = Verify(server, "pw");
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(Verify(server, "nope").empty());

    RawGameClient client(server.GamePort());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(Login(client, "made-up").result(), 102);
    auto ok = Login(client, token);
    EXPECT_EQ(ok.result(), 0);
    EXPECT_GT(ok.timestamp(), 0);
    EXPECT_NE(ok.userdata().base().uid(), 0);
    EXPECT_EQ(Login(client, token).result(), 102) << "a token serves one login";

    server.Control("login?result=103");
    EXPECT_EQ(Login(client, Verify(server, "pw")).result(), 103);

    const auto logins = server.FramesWithId(farm_pb::cmdLoginReq);
    ASSERT_EQ(logins.size(), 4u);
    EXPECT_NE(logins[1].json.find(token), std::string::npos);
}

TEST(GameServer, RepliesEchoTheIndexAndFollowTheScript) {
    TestServerProcess server;
    ASSERT_TRUE(server.Ready());
    RawGameClient client(server.GamePort());
    farm_pb::PlantCropsReq plant;
    plant.set_index(7);
    client.Send(farm_pb::cmdPlantCropsReq, plant);
    auto f = client.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, farm_pb::cmdPlantCropsRsp);
    farm_pb::PlantCropsRsp rsp;
    ASSERT_TRUE(rsp.ParseFromString(f->payload));
    EXPECT_EQ(rsp.index(), 7);
    EXPECT_EQ(rsp.result(), 0);

    server.Control("reply?id=206&result=203");
    client.Send(farm_pb::cmdPlantCropsReq, plant);
    f = client.Next();
    ASSERT_TRUE(f);
    ASSERT_TRUE(rsp.ParseFromString(f->payload));
    EXPECT_EQ(rsp.result(), 203);

    farm_pb::LookupOtherdataReq look;
    look.set_uid(0);
    client.Send(farm_pb::cmdLookupOtherdataReq, look);
    f = client.Next();
    ASSERT_TRUE(f);
    farm_pb::LookupOtherdataRsp other;
    ASSERT_TRUE(other.ParseFromString(f->payload));
    EXPECT_EQ(f->id, farm_pb::cmdLookupOtherdataRsp);
    EXPECT_NE(other.data().base().uid(), 0);

    server.Control("send?id=11001&hex=0801");
    f = client.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, 11001);
    EXPECT_EQ(f->payload, std::string("\x08\x01", 2));

    server.Control("drop");
    EXPECT_TRUE(client.ClosedByPeer());
}

TEST(GameServer, RefusesConnectionsWhileToldAndAcceptsAgainAfter) {
    TestServerProcess server;
    ASSERT_TRUE(server.Ready());
    server.Control("refuse?on=1");
    EXPECT_FALSE(RawGameClient(server.GamePort()).Connected());
    server.Control("refuse?on=0");
    EXPECT_TRUE(RawGameClient(server.GamePort()).Connected());
}

TEST(GameServer, SendsASampleOfEveryPushOfTheSchemaWhenTold) {
    TestServerProcess server;
    ASSERT_TRUE(server.Ready());
    RawGameClient client(server.GamePort());
    ASSERT_TRUE(client.Connected());
    // The server has taken the connection once its state counts it.
    for (int i = 0; i < 200 && server.Control("state").find("connections=1") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int pushes = 0;
    for (const auto& info : MessageTable::All()) {
        if (info.kind != MessageTable::MessageKind::Push) continue;
        ++pushes;
        EXPECT_EQ(server.Control("push?id=" + std::to_string(info.id)), "ok\n") << info.className;
        auto f = client.Next();
        ASSERT_TRUE(f) << info.className;
        EXPECT_EQ(f->id, info.id);
        EXPECT_NE(MessageTable::ParseMessage(f->id, f->payload), nullptr) << info.className;
    }
    EXPECT_EQ(pushes, 10);
    EXPECT_NE(server.Control("push?id=204"), "ok\n") << "a reply is not a push";
}
