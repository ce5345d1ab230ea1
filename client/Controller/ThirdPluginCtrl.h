#pragma once
// The callbacks that the phone-services bridge (ThirdPluginMgr) calls by name, each with one
// text argument: the sign-in answer, the payment-token flag and the purchase notices.
#include <string>

namespace ThirdPluginCtrl {

// The fixed nine-digit identifier of the role report.
inline constexpr const char* kRoleServerId = "100000001";

// Binds the callbacks to the bridge under their names.
void Install();

// Sign-in succeeded: keep the login id, report the role and start the account verification.
void LoginSuccess(const std::string& loginId);
// Sign-in failed: keep the login id; nothing else.
void LoginFail(const std::string& loginId);
// The payment-token flag: "1" turns it on, anything else off.
void ReturnPaymentflag(const std::string& flag);
// Purchase notices: nothing; a credited purchase reaches the client as a server push.
void PARVOLETopUpSucceed(const std::string& result);
void PARVOLETopUpFail(const std::string& result);
void GooglePaySuccess(const std::string& result);
void GooglePayFail(const std::string& result);

}  // namespace ThirdPluginCtrl
