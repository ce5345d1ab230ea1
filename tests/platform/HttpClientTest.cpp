#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "Support/RecordingPeer.h"

namespace {

struct Answer {
    int calls = 0;
    int retCode = -1;
    std::string body;
};

// Runs loop passes (each a frame of the manual clock) until the answer came or the real time
// limit passed; the transfer itself happens on real sockets.
void PumpUntil(const Answer& a, double realSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (a.calls == 0 && std::chrono::steady_clock::now() < end) {
        HostLoop::StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::shared_ptr<VeltRequest> Make(std::string url, Answer& a) {
    return VeltRequest::New("body", std::move(url), [&a](int ret, const std::string& data) {
        ++a.calls;
        a.retCode = ret;
        a.body = data;
    });
}

}  // namespace

TEST(HttpClient, FailuresAnswerZeroOnALaterPassNeverInsideThePush) {
    const std::string urls[] = {"", "http://127.0.0.1:1/login", "ftp://127.0.0.1/login", "file:///etc/hostname"};
    for (const auto& url : urls) {
        Answer a;
        VeltClient::getInstance().pushRequestToQueue(Make(url, a));
        EXPECT_EQ(a.calls, 0) << url;
        PumpUntil(a, 5.0);
        EXPECT_EQ(a.calls, 1) << url;
        EXPECT_EQ(a.retCode, 0) << url;
    }
    EXPECT_EQ(VeltClient::getInstance().PendingCount(), 0u);
}

TEST(HttpClient, AFailureLogLeavesOutCredentialsAndQuery) {
    PlatformLog::StartCapture();
    Answer a;
    VeltClient::getInstance().pushRequestToQueue(Make("http://player:s3cret@127.0.0.1:1/login?token=t0k", a));
    PumpUntil(a, 5.0);
    ASSERT_EQ(a.calls, 1);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "http://127.0.0.1:1/login failed"));
    EXPECT_FALSE(PlatformLog::Contains("s3cret"));
    EXPECT_FALSE(PlatformLog::Contains("t0k"));
}

TEST(HttpClient, AServerThatNeverAnswersTimesOut) {
    RecordingPeer peer;  // answers nothing
    for (double seconds : {0.3, 0.0004}) {  // under a millisecond still times out
        SCOPED_TRACE(seconds);
        VeltClient::getInstance().SetTimeoutSeconds(seconds);
        Answer a;
        VeltClient::getInstance().pushRequestToQueue(Make("http://127.0.0.1:" + std::to_string(peer.Port()) + "/login", a));
        PumpUntil(a, 5.0);
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.retCode, 0);
    }
    VeltClient::getInstance().SetTimeoutSeconds(10.0);
}

TEST(HttpClient, DefaultTimeoutIsTenSeconds) {
    EXPECT_DOUBLE_EQ(VeltClient::getInstance().TimeoutSeconds(), 10.0);
}

// The exchange that the login road makes, against the loopback server.
#include "Common/farm_pb.h"
#include "Support/TestServerProcess.h"

TEST(HttpClient, PostsTheBodyAndHandsBackTheReplyBody) {
    TestServerProcess server("s3cret");
    ASSERT_TRUE(server.Ready());
    struct Case {
        std::string pass;
        int result;
    } cases[] = {{"s3cret", 0}, {"wrong", 101}, {"", 101}};
    for (const auto& c : cases) {
        farm_pb::VerifyAcctReq req;
        req.set_acct("demo");
        req.set_pass(c.pass);
        req.set_platid(1);
        Answer a;
        VeltClient::getInstance().pushRequestToQueue(
            VeltRequest::New(req.SerializeAsString(), server.LoginUrl(), [&a](int ret, const std::string& data) {
                ++a.calls;
                a.retCode = ret;
                a.body = data;
            }));
        PumpUntil(a, 5.0);
        ASSERT_EQ(a.retCode, 1) << c.pass;
        farm_pb::VerifyAcctRsp rsp;
        ASSERT_TRUE(rsp.ParseFromString(a.body));
        EXPECT_EQ(rsp.result(), c.result) << c.pass;
        EXPECT_EQ(rsp.token().empty(), c.result != 0);
        if (c.result == 0) {
            EXPECT_EQ(rsp.shost(), "127.0.0.1:" + std::to_string(server.GamePort()));
        }
    }
    server.Control("verify?mode=http500");
    Answer failed;
    VeltClient::getInstance().pushRequestToQueue(Make(server.LoginUrl(), failed));
    PumpUntil(failed, 5.0);
    EXPECT_EQ(failed.retCode, 0);
}
