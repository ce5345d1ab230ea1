/*
 * Checks the bridge to the sign-in and payment plug-in. A sign-in is started by a call and
 * answered through a named callback on a later pass, and the credential can be read only after
 * success. Settings come from Configure, with environment variables behind them, so the fixture
 * clears those variables before each test. The tests also make sure that neither the credential
 * nor the purchase argument appears in the log.
 */
#include "platform/ThirdPluginMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

struct Answers {
    std::vector<std::pair<std::string, std::string>> calls;  // callback name, argument
    // The callbacks keep a pointer to this object, so it must stay in place while they are bound;
    // the fixture holds it as a member for that reason.
    void Bind() {
        auto& bridge = ThirdPluginMgr::M_Instance();
        for (const char* name : {"LoginSuccess", "LoginFail"})
            bridge.SetCallback(name, [this, name](const std::string& arg) { calls.emplace_back(name, arg); });
    }
};

class ThirdPluginMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Variables left in the shell that runs the tests would otherwise stand in for empty
        // settings and change the results.
        unsetenv("FARM_ACCOUNT");
        unsetenv("FARM_LOGIN_PASS");
        unsetenv("FARM_PAY_ARGUMENT");
        ThirdPluginMgr::M_Instance().Reset();
        PlatformLog::SetEcho(false);
        PlatformLog::StartCapture();
        answers.Bind();
    }
    void TearDown() override {
        ThirdPluginMgr::M_Instance().Reset();
        PlatformLog::StopCapture();
        HostLoop::Reset();
    }
    Answers answers;
};

TEST_F(ThirdPluginMgrTest, TheSignInAnswersAfterTheCallWithTheAccountAndHandsOverTheCredential) {
    auto& bridge = ThirdPluginMgr::M_Instance();
    bridge.Configure({"farmer-7", "pa55"});
    bridge.SDKStartLogin();
    EXPECT_TRUE(answers.calls.empty()) << "never inside the call";
    EXPECT_TRUE(bridge.SignInCredential().empty());
    HostLoop::StepFrames(1);
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(answers.calls[0], (std::pair<std::string, std::string>{"LoginSuccess", "farmer-7"}));
    EXPECT_EQ(bridge.SignInCredential(), "pa55");
    EXPECT_EQ(bridge.SignInCount(), 1);
    // Goes through the captured lines for the credential itself, and prints the line that contains
    // it on failure.
    for (const auto& line : PlatformLog::Captured()) EXPECT_EQ(line.text.find("pa55"), std::string::npos) << line.text;
}

TEST_F(ThirdPluginMgrTest, WithoutAnAccountTheSignInFailsAndHandsOverNothing) {
    auto& bridge = ThirdPluginMgr::M_Instance();
    // A credential without an account: the sign-in must fail, and the credential must not become
    // readable.
    bridge.Configure({"", "pa55"});
    bridge.SDKStartLogin();
    HostLoop::StepFrames(1);
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(answers.calls[0].first, "LoginFail");
    EXPECT_TRUE(bridge.SignInCredential().empty());
    EXPECT_EQ(bridge.SignInCount(), 0);
}

TEST_F(ThirdPluginMgrTest, TheEnvironmentStandsInForAnEmptySetting) {
    setenv("FARM_ACCOUNT", "env-farmer", 1);
    setenv("FARM_LOGIN_PASS", "env-pass", 1);
    auto& bridge = ThirdPluginMgr::M_Instance();
    // No Configure call comes before this, so the settings are empty and both values come from the
    // environment.
    bridge.SDKStartLogin();
    HostLoop::StepFrames(1);
    // Unset only after the pass, so the test does not depend on whether the variables are read at
    // the call or when the answer is made.
    unsetenv("FARM_ACCOUNT");
    unsetenv("FARM_LOGIN_PASS");
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(answers.calls[0], (std::pair<std::string, std::string>{"LoginSuccess", "env-farmer"}));
    EXPECT_EQ(bridge.SignInCredential(), "env-pass");
    EXPECT_FALSE(bridge.Call("NoSuchCallback", "x"));
}

// The purchase argument: the setting, else the environment, else the built-in placeholder of
// the payment service's shape; a purchase start is recorded, answered by nothing, and its log
// line names the product only.
TEST_F(ThirdPluginMgrTest, APurchaseStartIsRecordedAndItsArgumentComesFromTheSettingsAndIsNeverLogged) {
    auto& bridge = ThirdPluginMgr::M_Instance();
    const std::string placeholder = ThirdPluginMgr::kDefaultPayArgument;
    // The same length as the arguments used below: digit groups of 5, 1, 8, 8 and 16 make 38, plus
    // four underscores.
    EXPECT_EQ(placeholder.size(), 42u);
    EXPECT_EQ(bridge.PayArgument(), placeholder);
    setenv("FARM_PAY_ARGUMENT", "11111_2_33333333_44444444_5555555555555555", 1);
    EXPECT_EQ(bridge.PayArgument(), "11111_2_33333333_44444444_5555555555555555");
    // The variable is still set here, which shows that a configured argument wins over the
    // environment.
    bridge.Configure({"farmer-7", "pa55", "98765_4_32109876_54321098_7654321098765432"});
    EXPECT_EQ(bridge.PayArgument(), "98765_4_32109876_54321098_7654321098765432");
    unsetenv("FARM_PAY_ARGUMENT");

    bridge.SDKStartPay("1", "desc", bridge.PayArgument(), "602");
    HostLoop::StepFrames(1);
    ASSERT_EQ(bridge.PayStarts().size(), 1u);
    const auto& start = bridge.PayStarts()[0];
    EXPECT_EQ(start.type, "1");
    EXPECT_EQ(start.description, "desc");
    EXPECT_EQ(start.argument, "98765_4_32109876_54321098_7654321098765432");
    EXPECT_EQ(start.product, "602");
    EXPECT_TRUE(answers.calls.empty());
    EXPECT_TRUE(PlatformLog::Contains("602"));
    // Searches for the first seven characters only, so a shortened argument in the log would be
    // caught as well.
    for (const auto& line : PlatformLog::Captured())
        EXPECT_EQ(line.text.find("98765_4"), std::string::npos) << line.text;
}

}  // namespace
