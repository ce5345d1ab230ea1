#pragma once
// The phone-services bridge: the sign-in of the phone's login service, the role report and the
// start of a purchase in the phone's payment service.
//
// This build has no phone service behind it. The stand-in signs in with the configured account
// id: `SDKStartLogin` answers after it has returned, at the end of the current pass of the host
// loop (or of the next pass when called outside one), by calling the callback registered under
// "LoginSuccess" (or "LoginFail" when no account id is configured), with the account id as its
// one text argument. The credential that the sign-in hands over comes from
// the settings or the environment variable FARM_LOGIN_PASS; it is kept in memory only and
// never written to a log.
//
// A purchase start (`SDKStartPay`) takes four texts; the third is the purchase argument the
// payment service expects, a setting of the bridge (`PayArgument`) that is kept like the
// credential: from the settings or the environment variable FARM_PAY_ARGUMENT, else the
// default below, and never logged. The stand-in records each start and starts nothing: no
// payment result ever comes back.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ThirdPluginMgr {
public:
    using Callback = std::function<void(const std::string& arg)>;

    struct Settings {
        std::string accountId;   // empty: the sign-in fails
        std::string credential;  // handed over by a successful sign-in
        std::string payArgument{};  // the purchase argument; empty: FARM_PAY_ARGUMENT or the default
    };

    // The purchase argument this tree is built with. The payment service supplies the real
    // one; this placeholder has its shape: digit groups of 5, 1, 8, 8 and 16 joined by "_".
    static constexpr const char* kDefaultPayArgument = "00000_0_00000000_00000000_0000000000000000";

    // One purchase start, its four texts as given.
    struct PayStart {
        std::string type, description, argument, product;
    };

    static ThirdPluginMgr& M_Instance();

    // Settings; an empty account id or credential falls back to FARM_ACCOUNT / FARM_LOGIN_PASS.
    void Configure(Settings settings);

    // The callbacks that the bridge calls by name ("LoginSuccess", "LoginFail", ...).
    void SetCallback(const std::string& name, Callback callback);
    // Calls the callback of that name, when there is one; answers whether there was.
    bool Call(const std::string& name, const std::string& arg);

    // Starts the sign-in; the answer comes at the end of the loop pass, never inside this call.
    void SDKStartLogin();
    // The role report; the stand-in only remembers the last one.
    void SDKSelectRole(std::string a, std::string b, std::string c, std::string d);
    // Starts a purchase; the stand-in records it (the log names only the product).
    void SDKStartPay(std::string type, std::string description, std::string argument, std::string product);
    // The purchase argument to hand to SDKStartPay.
    std::string PayArgument() const;

    // The credential of the last successful sign-in (empty before one).
    const std::string& SignInCredential() const { return m_signedInCredential; }
    const std::vector<std::string>& LastRoleReport() const { return m_lastRole; }
    int SignInCount() const { return m_signIns; }
    const std::vector<PayStart>& PayStarts() const { return m_payStarts; }

    // Forgets callbacks, settings and the sign-in (tests).
    void Reset();

private:
    ThirdPluginMgr() = default;
    Settings m_settings;
    std::map<std::string, Callback, std::less<>> m_callbacks;
    std::string m_signedInCredential;
    std::vector<std::string> m_lastRole;
    int m_signIns = 0;
    std::vector<PayStart> m_payStarts;
};
