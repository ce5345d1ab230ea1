/*
 * Connects the phone-services bridge to the client: Install ties the callback names to the
 * functions below, so it has to run before the bridge can reach them. The sign-in and payment-flag
 * callbacks write into UserInfo, while the purchase callbacks do nothing.
 */
#include "Controller/ThirdPluginCtrl.h"

#include "User/UserInfo.h"
#include "View/LoginWindow.h"
#include "platform/ThirdPluginMgr.h"

namespace ThirdPluginCtrl {

void Install() {
    auto& bridge = ThirdPluginMgr::M_Instance();
    bridge.SetCallback("LoginSuccess", LoginSuccess);
    bridge.SetCallback("LoginFail", LoginFail);
    bridge.SetCallback("ReturnPaymentflag", ReturnPaymentflag);
    bridge.SetCallback("PARVOLETopUpSucceed", PARVOLETopUpSucceed);
    bridge.SetCallback("PARVOLETopUpFail", PARVOLETopUpFail);
    bridge.SetCallback("GooglePaySuccess", GooglePaySuccess);
    bridge.SetCallback("GooglePayFail", GooglePayFail);
}

void LoginSuccess(const std::string& loginId) {
    // Stored before the verification below is started, so the id is already in UserInfo when that
    // runs.
    UserInfo::SetLoginId(loginId);
    ThirdPluginMgr::M_Instance().SDKSelectRole("1", kRoleServerId, loginId, "dd");
    LoginWindow::OnLoginVerifyReq();
}

void LoginFail(const std::string& loginId) { UserInfo::SetLoginId(loginId); }

void ReturnPaymentflag(const std::string& flag) { UserInfo::SetAmbrix(flag == "1"); }

void PARVOLETopUpSucceed(const std::string&) {}
void PARVOLETopUpFail(const std::string&) {}
void GooglePaySuccess(const std::string&) {}
void GooglePayFail(const std::string&) {}

}  // namespace ThirdPluginCtrl
