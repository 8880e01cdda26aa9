// What this folder answers of the outside apps from the start, before any page asks for a sign-in:
// the WeChat sign-in check and the receiver of WeChat's other responses. The shell routes every
// WeChat address through these without knowing who answers it.
#include "account/KPAutoLoginManager.h"
#include "session/KOOutsideRouting.h"

#include <KTLog.h>

namespace {
const bool kAccountRoutingInstalled = [] {
    KOOutsideRouting::setWechatSignInCheck(&KPAutoLoginManager::checkWechatAutoURL);
    WXApiManager* weChat = WXApiManager::sharedManager();
    KOOutsideRouting::setWeChatResponder(weChat);
    // The app shares without waiting for the outcome: the answer is only noted.
    weChat->WXShareCallBack = [](const QVariantMap& response) {
        KTLog::info(
            QStringLiteral("account"),
            QStringLiteral("share errCode:%1").arg(response.value(QStringLiteral("errCode"), 0).toInt()));
    };
    return true;
}();
} // namespace
