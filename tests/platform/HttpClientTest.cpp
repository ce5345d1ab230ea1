#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/HostLoop.h"
#include "support/SilentPeer.h"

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

TEST(HttpClient, AServerThatNeverAnswersTimesOut) {
    SilentPeer peer;
    VeltClient::getInstance().SetTimeoutSeconds(0.3);
    Answer a;
    VeltClient::getInstance().pushRequestToQueue(Make("http://127.0.0.1:" + std::to_string(peer.Port()) + "/login", a));
    PumpUntil(a, 5.0);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.retCode, 0);
    VeltClient::getInstance().SetTimeoutSeconds(10.0);
}

TEST(HttpClient, DefaultTimeoutIsTenSeconds) {
    EXPECT_DOUBLE_EQ(VeltClient::getInstance().TimeoutSeconds(), 10.0);
}
