/*
 * Accepts web-browsing activities and passes their link to the WeChat API, with a responder chosen
 * by URL.
 */
#include "shell/ActivityLaunch.h"

#include "session/KOOutsideRouting.h"
#include "session/KOOutsideServices.h"

const QString KOUserActivity::BrowsingWeb = QStringLiteral("NSUserActivityTypeBrowsingWeb");

ActivityLaunch* ActivityLaunch::shareLaunch() {
    static ActivityLaunch* launch = new ActivityLaunch;
    return launch;
}

bool ActivityLaunch::userActivity(const KOUserActivity& activity) {
    if (activity.activityType != KOUserActivity::BrowsingWeb)
        return false;
    // The check only selects who receives the response, sign-in or general WeChat; the link is
    // handed over in both cases.
    KOOutsideResponder* delegate = KOOutsideRouting::checkWechatAutoURL(activity.webpageURL, {})
                                       ? KOOutsideRouting::signInResponder()
                                       : KOOutsideRouting::weChatResponder();
    KOWeChatApi::handleOpenUniversalLink(activity.webpageURL, delegate);
    return true;
}
