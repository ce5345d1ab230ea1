// The loopback server as the client sees it on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Support/ChildProcess.h"
#include "Support/RawGameClient.h"
#include "Support/TestServerProcess.h"

namespace {

// A POST; answers the status (0 when no answer came) and fills `body`.
long Post(const std::string& url, const std::string& data, std::string* body = nullptr) {
    CURL* c = curl_easy_init();
    std::string out;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    // libcurl keeps this pointer without copying the bytes, so data must live until the transfer
    // ends. The explicit size matters because serialized messages may contain zero bytes, where a
    // length found by strlen would stop.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, data.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(data.size()));
    // The unary plus turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs. Returning anything but the number of bytes received would make
    // libcurl abort the transfer.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
    });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    long status = 0;
    // A refused connection, a timeout or a transfer cut short leaves the status at 0. The body is
    // handed over in these cases too, with whatever had arrived by then, so callers should look at
    // the status first.
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    if (body) *body = out;
    return status;
}

std::string VerifyBody(const std::string& acct, const std::string& pass) {
    farm_pb::VerifyAcctReq req;
    req.set_acct(acct);
    req.set_pass(pass);
    req.set_platid(1);
    return req.SerializeAsString();
}

// A verified token, asked for with a plain HTTP call.
std::string Verify(const TestServerProcess& server, const std::string& pass) {
    // A refusal needs no separate path: without an answer the text stays empty, an empty text
    // parses as a message with default fields, and the token comes back empty.
    std::string out;
    Post(server.LoginUrl(), VerifyBody("demo", pass), &out);
    farm_pb::VerifyAcctRsp rsp;
    rsp.ParseFromString(out);
    return rsp.token();
}

// Takes the very next frame as the answer, so no other frame may be waiting on this connection. No
// frame, or one with another id, gives -1, which cannot be mistaken for the success result 0.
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
    // The same connection is used for all the logins, so this also shows that a refused login
    // leaves it open for another try.
    EXPECT_EQ(Login(client, "made-up").result(), 102);
    auto ok = Login(client, token);
    EXPECT_EQ(ok.result(), 0);
    EXPECT_GT(ok.timestamp(), 0);
    EXPECT_NE(ok.userdata().base().uid(), 0);
    EXPECT_EQ(Login(client, token).result(), 102) << "a token serves one login";

    // The scripted result wins even over a fresh token that would otherwise be accepted.
    server.Control("login?result=103");
    EXPECT_EQ(Login(client, Verify(server, "pw")).result(), 103);

    // Four logins were sent in order: the made-up token, the good one, the good one again, and the
    // fresh one under the scripted result. Index 1 is therefore the first that carried the good
    // token.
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

    // From here the same request, which was just answered with 0, is answered with 203.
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

    // Sends a frame nobody asked for. The payload is given as two hex digits a byte, so 0801 must
    // arrive as exactly two bytes.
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
    // The client is a temporary, so its socket closes at the end of the statement and does not
    // linger into the next step.
    EXPECT_FALSE(RawGameClient(server.GamePort()).Connected());
    server.Control("refuse?on=0");
    EXPECT_TRUE(RawGameClient(server.GamePort()).Connected());
}

// Follows the boxes through their states as the replies show them: 0 for a fresh box, 1 once help
// was asked, 2 once the player loaded it, 3 once a friend did. The ship itself reads 11 in port
// and 10 at sea.
TEST(GameServer, KeepsTheDemoPlayersShipAcrossRequests) {
    TestServerProcess server;
    ASSERT_TRUE(server.Ready());
    RawGameClient client(server.GamePort());
    // Answers the reply of one request, parsed as `Rsp`.
    auto ask = [&]<typename Rsp>(std::uint16_t id, const google::protobuf::Message& req, Rsp& rsp) {
        // One request, then the next frame as its reply, whatever its id. Parsing clears the
        // message first, so the same Rsp object can be passed again for a later reply.
        client.Send(id, req);
        auto f = client.Next();
        return f && rsp.ParseFromString(f->payload);
    };
    farm_pb::LookupBoatorderdataReq look;
    look.set_uid(100001);
    farm_pb::LookupBoatorderdataRsp ship;
    ASSERT_TRUE(ask(farm_pb::cmdLookupBoatorderdataReq, look, ship));
    ASSERT_EQ(ship.boatorderdata().boatstate(), 11);
    ASSERT_EQ(ship.boatorderdata().orders_size(), 3);
    // The ids are copied out because later lookups parse into the same ship message and replace
    // its orders.
    const int a = ship.boatorderdata().orders(0).objid(), b = ship.boatorderdata().orders(1).objid();

    farm_pb::BoatLoadgoodsReq load;
    load.set_uid(100001);
    load.set_objid(a);
    farm_pb::BoatLoadgoodsRsp loaded;
    ASSERT_TRUE(ask(farm_pb::cmdBoatLoadgoodsReq, load, loaded));
    EXPECT_EQ(loaded.result(), 0);
    // The first load set the result to 0; parsing the second reply into the same object replaces
    // it, so the check below sees the new answer.
    ASSERT_TRUE(ask(farm_pb::cmdBoatLoadgoodsReq, load, loaded));
    EXPECT_NE(loaded.result(), 0) << "a loaded box is refused";

    farm_pb::BoatAskHelpReq help;
    help.set_objid(b);
    farm_pb::BoatAskHelpRsp helped;
    ASSERT_TRUE(ask(farm_pb::cmdBoatAskHelpReq, help, helped));
    EXPECT_EQ(helped.result(), 0);
    ASSERT_TRUE(ask(farm_pb::cmdBoatAskHelpReq, help, helped));
    EXPECT_NE(helped.result(), 0) << "a box asks once";
    ASSERT_TRUE(ask(farm_pb::cmdLookupBoatorderdataReq, look, ship));
    EXPECT_EQ(ship.boatorderdata().orders(0).state(), 2);
    EXPECT_EQ(ship.boatorderdata().orders(1).state(), 1);
    EXPECT_EQ(ship.boatorderdata().helps(), 1);

    // The help push names the help-asked box, which the friend has loaded.
    EXPECT_EQ(server.Control("push?id=329"), "ok\n");
    // The push must be read before the next request, or ask would take it for that request's
    // reply.
    auto f = client.Next();
    ASSERT_TRUE(f);
    farm_pb::BoatHelpBoxEvent push;
    ASSERT_TRUE(push.ParseFromString(f->payload));
    EXPECT_EQ(push.boxid(), b);
    ASSERT_TRUE(ask(farm_pb::cmdLookupBoatorderdataReq, look, ship));
    EXPECT_EQ(ship.boatorderdata().orders(1).state(), 3);

    // Leave and arrival move it to sea and back, each with fresh boxes.
    farm_pb::BoatRequestLeaveRsp left;
    ASSERT_TRUE(ask(farm_pb::cmdBoatRequestLeaveReq, farm_pb::BoatRequestLeaveReq{}, left));
    EXPECT_EQ(left.boatorderdata().boatstate(), 10);
    farm_pb::BoatRequestArrivalRsp back;
    ASSERT_TRUE(ask(farm_pb::cmdBoatRequestArrivalReq, farm_pb::BoatRequestArrivalReq{}, back));
    EXPECT_EQ(back.boatorderdata().boatstate(), 11);
    ASSERT_EQ(back.boatorderdata().orders_size(), 3);
    EXPECT_EQ(back.boatorderdata().orders(0).state(), 0);
    // A new id as well as state 0 shows that the box was replaced and not merely emptied.
    EXPECT_NE(back.boatorderdata().orders(0).objid(), a);
}

TEST(GameServer, SendsASampleOfEveryPushOfTheSchemaWhenTold) {
    TestServerProcess server;
    ASSERT_TRUE(server.Ready());
    RawGameClient client(server.GamePort());
    // A client can be connected while the server has yet to accept it, and a push sent in that gap
    // could miss it. The wait below polls up to 200 times with 5 ms between tries.
    ASSERT_TRUE(client.Connected());
    // The server has taken the connection once its state counts it.
    for (int i = 0; i < 200 && server.Control("state").find("connections=1") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Counted so that an empty or shortened table cannot pass by running the loop body too few
    // times; the total is checked after the loop and has to change along with the schema.
    int pushes = 0;
    for (const auto& info : MessageTable::All()) {
        if (info.kind != MessageTable::MessageKind::Push) continue;
        ++pushes;
        EXPECT_EQ(server.Control("push?id=" + std::to_string(info.id)), "ok\n") << info.className;
        auto f = client.Next();
        ASSERT_TRUE(f) << info.className;
        EXPECT_EQ(f->id, info.id);
        // The id alone would not show a usable sample: the payload must also parse as the message
        // type the table gives for that id.
        EXPECT_NE(MessageTable::ParseMessage(f->id, f->payload), nullptr) << info.className;
    }
    EXPECT_EQ(pushes, 10);
    EXPECT_NE(server.Control("push?id=204"), "ok\n") << "a reply is not a push";
}

// A connection dropped while its replies are still being written leaves the server serving: each
// round floods requests without reading their replies, then drops every connection at once.
TEST(GameServer, DropsWhileRepliesAreWrittenLeaveTheServerServing) {
    TestServerProcess server;
    ASSERT_TRUE(server.Ready());
    farm_pb::LookupOtherdataReq look;
    look.set_uid(0);
    // The frame is encoded once and repeated, so flooding costs the client little: 200 requests on
    // each of 4 connections make 800 a round, 24000 over the 30 rounds.
    const std::string frame = MessageFrame::Encode(farm_pb::cmdLookupOtherdataReq, look.SerializeAsString());
    std::string burst;
    for (int i = 0; i < 200; ++i) burst += frame;
    for (int round = 0; round < 30; ++round) {
        std::vector<std::unique_ptr<RawGameClient>> clients;
        for (int c = 0; c < 4; ++c) {
            clients.push_back(std::make_unique<RawGameClient>(server.GamePort()));
            clients.back()->SendBytes(burst);
        }
        // Only the wait matters, not the frame: after a first reply the drop lands while the
        // server still has many others to write. Dropping earlier might hit connections that had
        // not begun to be answered.
        clients.front()->Next();  // the server is answering
        ASSERT_NE(server.Control("drop").find("dropped="), std::string::npos) << "round " << round;
    }
    // A new connection that gets a proper reply is the proof that the server outlived all the
    // rounds.
    RawGameClient after(server.GamePort());
    after.Send(farm_pb::cmdLookupOtherdataReq, look);
    auto f = after.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, farm_pb::cmdLookupOtherdataRsp);
}

// --- the server as a program: its options, its port file, its stop ------------------------------

namespace {

namespace fs = std::filesystem;

// farm-testserver started directly, its log read back; ports from its port file.
struct ServerRun {
    fs::path dir;
    std::unique_ptr<ChildProcess> process;
    int httpPort = 0;

    // Defaults are added only for options the test did not give, so no option appears twice. Port
    // 0 lets the system pick a free port, and the real number is then read from the port file.
    // Pass false for waitForPorts when the server is meant to fail at its start.
    explicit ServerRun(std::vector<std::string> extra, bool waitForPorts = true) {
        // mkdtemp writes the unique name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/farm-testserver-run-XXXXXX";
        dir = mkdtemp(tmpl);
        std::vector<std::string> args = {FARM_TESTSERVER_PATH};
        auto given = [&](const char* option) { return std::find(extra.begin(), extra.end(), option) != extra.end(); };
        if (!given("--http-port")) args.insert(args.end(), {"--http-port", "0"});
        if (!given("--game-port")) args.insert(args.end(), {"--game-port", "0"});
        if (!given("--port-file")) args.insert(args.end(), {"--port-file", PortFile().string()});
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<ChildProcess>(args, std::vector<std::string>{"FARM_LOGIN_PASS=pw"});
        if (!waitForPorts) return;
        // Polls for up to about 5 s (500 times 10 ms). If no port turns up, httpPort stays 0,
        // which is why the tests assert that it is above 0 before they use it.
        for (int i = 0; i < 500 && httpPort == 0; ++i) {
            std::ifstream in(PortFile());
            std::string http;
            // The port number follows a prefix of five characters in the first word of the file.
            if (in >> http) httpPort = std::stoi(http.substr(5));
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Members are destroyed only after this body, so the child is let go by hand first; otherwise
    // the folder would be removed while the process object was still alive.
    ~ServerRun() {
        process.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path PortFile() const { return dir / "ports"; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(httpPort) + path; }
};

}  // namespace

TEST(GameServerProgram, RefusesBadOptionsAndAPortFileItCannotWrite) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--game-port", "70000"}, "--game-port: Value 70000 not in range 0 to 65535"},
        {{"--http-port", "-1"}, "--http-port: Value -1 not in range 0 to 65535"},
        {{"--seconds", "nan"}, "not a finite number"},
        {{"--port-file", "/nonexistent-folder/ports"}, "cannot write the port file"},
    };
    for (const auto& c : cases) {
        // Without false here each case would spend the full polling time waiting for a port file
        // that is not going to appear.
        ServerRun run(c.args, false);
        const auto code = run.process->Wait(10);
        ASSERT_TRUE(code.has_value()) << c.says << ": still running\n" << run.process->Output();
        EXPECT_NE(*code, 0) << c.says;
        EXPECT_NE(run.process->Output().find(c.says), std::string::npos) << run.process->Output();
        // Failing is not enough: the program must refuse before it reports that it listens.
        EXPECT_EQ(run.process->Output().find("listening"), std::string::npos) << run.process->Output();
    }
}

TEST(GameServerProgram, ThePortFileGoesWithTheServer) {
    ServerRun run({"--seconds", "60"});
    ASSERT_GT(run.httpPort, 0);
    run.process->Signal(SIGTERM);
    // Wait gives an empty optional while the process still runs, and that never equals 0, so a
    // server that ignores the signal fails here too.
    EXPECT_EQ(run.process->Wait(5), 0);
    // The file did exist: httpPort was read from it.
    EXPECT_FALSE(fs::exists(run.PortFile()));
}

TEST(GameServerProgram, ControlValuesAreReadWholeAndABadOneIsRefusedWithItsReason) {
    ServerRun run({"--seconds", "60"});
    ASSERT_GT(run.httpPort, 0);
    // The first value has the letter O in the middle, so a reader that stops at the first
    // non-digit would take it as 1. The since value has 20 digits and exceeds what 64 bits can
    // hold. The last two rows show that good values still pass after the refusals.
    struct Case {
        const char* control;
        long status;
        const char* says;
    } cases[] = {
        {"login?result=1O2", 400, "bad value result=1O2: expected a whole number"},
        {"refuse?on=yes", 400, "bad value on=yes: expected 0 or 1"},
        {"reply?id=202&swallow=true", 400, "bad value swallow=true"},
        {"frames?since=99999999999999999999", 400, "bad value since="},
        {"verify?mode=slow", 400, "bad value mode=slow"},
        {"login?result=102", 200, "ok"},
        {"refuse?on=0", 200, "ok"},
    };
    for (const auto& c : cases) {
        std::string body;
        EXPECT_EQ(Post(run.Url("/control/") + c.control, "", &body), c.status) << c.control;
        EXPECT_NE(body.find(c.says), std::string::npos) << c.control << ": " << body;
    }
    std::string state;
    Post(run.Url("/control/state"), "", &state);
    EXPECT_NE(state.find("refusing=0"), std::string::npos) << state;
}

TEST(GameServerProgram, ASlowHttpClientKeepsNeitherTheLifetimeNorASignalFromStoppingIt) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "lifetime");
        // The signal case gets a lifetime of 60 s, so that only SIGTERM can explain an early end;
        // the other case gets 1 s and no signal.
        ServerRun run({"--seconds", bySignal ? "60" : "1"});
        ASSERT_GT(run.httpPort, 0);
        // A request whose body comes one byte at a time.
        RawGameClient slow(run.httpPort);
        ASSERT_TRUE(slow.Connected());
        // The header promises 1000 bytes, but the loop below sends at most 40, so the request
        // stays unfinished for as long as the test runs.
        slow.SendBytes("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n");
        const auto start = std::chrono::steady_clock::now();
        if (bySignal) run.process->Signal(SIGTERM);
        std::optional<int> code;
        for (int i = 0; i < 40 && !code; ++i) {
            slow.SendBytes("x");
            // The wait doubles as the pause between bytes: 40 turns of 0.25 s give the server up
            // to 10 s before the test gives up.
            code = run.process->Wait(0.25);
        }
        ASSERT_TRUE(code.has_value()) << run.process->Output();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Tighter than the loop's own limit, so a stop that merely happens in the end does not
        // pass. In the lifetime case the rest of the one second is included.
        EXPECT_LT(took, 4.5) << run.process->Output();
        EXPECT_EQ(*code, 0);
    }
}

TEST(GameServerProgram, AVerificationInFlightAtTheStopGetsAnErrorStatus) {
    ServerRun run({"--seconds", "60"});
    ASSERT_GT(run.httpPort, 0);
    // The delay far exceeds the 300 ms pause below, so the signal arrives while the verification
    // is still held back.
    ASSERT_EQ(Post(run.Url("/control/verify?delay_ms=3000"), ""), 200);
    long status = -1;
    std::string body = "unset";
    // The thread writes status and body, so they may be read only after join. Do not put an ASSERT
    // between here and the join: its early return would destroy a joinable thread and terminate
    // the whole test program.
    std::thread verify([&] { status = Post(run.Url("/login"), VerifyBody("demo", "pw"), &body); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.process->Signal(SIGTERM);
    verify.join();
    EXPECT_EQ(run.process->Wait(5), 0);
    EXPECT_TRUE(status == 503 || status == 0) << status;  // an error, or no answer: never a success
    // Post overwrites the initial "unset" on every path, so an empty body really means that no
    // token or other text was received.
    EXPECT_TRUE(body.empty());
}

TEST(GameServerProgram, OutsideTextCannotForgeItsLogLines) {
    ServerRun run({"--seconds", "60"});
    ASSERT_GT(run.httpPort, 0);
    // The account name carries a real line break followed by the server's own log prefix; written
    // out raw, it would look like a separate line.
    Post(run.Url("/login"), VerifyBody("demo\n[farm-testserver] forged", "wrong"));
    run.process->Signal(SIGTERM);
    // The log is judged after the wait, so that lines written during the stop are covered too.
    run.process->Wait(5);
    const std::string& log = run.process->Output();
    // The doubled backslash stands for two characters in the log, a backslash and an n, in place
    // of the line break.
    EXPECT_NE(log.find("account 'demo\\n[farm-testserver] forged'"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n[farm-testserver] forged"), std::string::npos) << log;
}

TEST(GameServerProgram, ALoginBodyBeyondTheLimitIsRefused) {
    ServerRun run({"--seconds", "60"});
    ASSERT_GT(run.httpPort, 0);
    // The body is 1048576 bytes; 413 is the HTTP status for a request that is too large.
    EXPECT_EQ(Post(run.Url("/login"), std::string(1 << 20, 'x')), 413);
    std::string state;
    Post(run.Url("/control/state"), "", &state);
    // The count still at 0 shows that the body was turned away before it was treated as a
    // verification.
    EXPECT_NE(state.find("verifies=0"), std::string::npos) << state;
}
