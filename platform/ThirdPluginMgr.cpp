/*
 * Signs in from configured or environment values and reports the outcome through callbacks looked
 * up by name. SDKStartLogin reads the account and credential at once, but the answer runs later,
 * as a task posted to HostLoop that goes through Call. Role reports and purchase starts are only
 * stored for reading back. All of this state sits in one shared instance, which Reset empties.
 */
#include "platform/ThirdPluginMgr.h"

#include <cstdlib>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

std::string FromEnv(const char* name) {
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // unset reads as empty.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

ThirdPluginMgr& ThirdPluginMgr::M_Instance() {
    static ThirdPluginMgr mgr;
    return mgr;
}

void ThirdPluginMgr::Configure(Settings settings) { m_settings = std::move(settings); }

void ThirdPluginMgr::SetCallback(const std::string& name, Callback callback) {
    m_callbacks[name] = std::move(callback);
}

bool ThirdPluginMgr::Call(const std::string& name, const std::string& arg) {
    auto it = m_callbacks.find(name);
    // A name registered with an empty std::function counts as absent, since calling it would
    // throw.
    if (it == m_callbacks.end() || !it->second) return false;
    Callback cb = it->second;  // the callback may replace itself
    cb(arg);
    return true;
}

void ThirdPluginMgr::SDKStartLogin() {
    std::string account = m_settings.accountId.empty() ? FromEnv("FARM_ACCOUNT") : m_settings.accountId;
    std::string credential = m_settings.credential.empty() ? FromEnv("FARM_LOGIN_PASS") : m_settings.credential;
    PlatformLog::Write(PlatformLog::Level::Info, "Sign-in started");
    HostLoop::Post([this, account = std::move(account), credential = std::move(credential)]() mutable {
        if (account.empty()) {
            PlatformLog::Write(PlatformLog::Level::Warn, "Sign-in failed: no account configured");
            Call("LoginFail", account);
            return;
        }
        // Count and credential are set before the callback runs, so a LoginSuccess handler can
        // already read them.
        ++m_signIns;
        m_signedInCredential = std::move(credential);
        PlatformLog::Write(PlatformLog::Level::Info, "Sign-in succeeded for account " + account);
        Call("LoginSuccess", account);
    });
}

void ThirdPluginMgr::SDKSelectRole(std::string a, std::string b, std::string c, std::string d) {
    m_lastRole = {std::move(a), std::move(b), std::move(c), std::move(d)};
}

void ThirdPluginMgr::SDKStartPay(std::string type, std::string description, std::string argument,
                                 std::string product) {
    // Logged before the push below, which moves product away.
    PlatformLog::Write(PlatformLog::Level::Info, "Payment started for product " + product);
    m_payStarts.push_back({std::move(type), std::move(description), std::move(argument), std::move(product)});
}

std::string ThirdPluginMgr::PayArgument() const {
    if (!m_settings.payArgument.empty()) return m_settings.payArgument;
    std::string fromEnv = FromEnv("FARM_PAY_ARGUMENT");
    // A variable that is set but empty also gives the default.
    return fromEnv.empty() ? std::string(kDefaultPayArgument) : fromEnv;
}

void ThirdPluginMgr::Reset() {
    m_settings = {};
    m_callbacks.clear();
    m_signedInCredential.clear();
    m_lastRole.clear();
    m_signIns = 0;
    m_payStarts.clear();
}
