#include "shell/ActivityLaunch.h"

#include "shell/ComponentLaunch.h"
#include "shell/KOOutsideServices.h"

const QString KOUserActivity::BrowsingWeb = QStringLiteral("NSUserActivityTypeBrowsingWeb");

ActivityLaunch* ActivityLaunch::shareLaunch() {
    static ActivityLaunch* launch = new ActivityLaunch;
    return launch;
}

bool ActivityLaunch::userActivity(const KOUserActivity& activity) {
    if (activity.activityType != KOUserActivity::BrowsingWeb)
        return false;
    KOOutsideResponder* delegate = ComponentLaunch::checkWechatAutoURL(activity.webpageURL, {})
                                       ? ComponentLaunch::signInResponder()
                                       : ComponentLaunch::weChatResponder();
    KOWeChatApi::handleOpenUniversalLink(activity.webpageURL, delegate);
    return true;
}
