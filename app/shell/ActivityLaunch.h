#pragma once

#include "session/LaunchCommand.h"

#include <QString>
#include <QUrl>

// A user activity the app is asked to continue.
struct KOUserActivity {
    static const QString BrowsingWeb; // "NSUserActivityTypeBrowsingWeb"
    QString activityType;
    QUrl webpageURL;
};

// The fourth start-up command: hands universal links to the WeChat platform.
class ActivityLaunch : public LaunchCommand {
public:
    static ActivityLaunch* shareLaunch();
    void executeCommand() override {}
    // False for anything but a web-browsing activity; true otherwise, whatever the handler says.
    bool userActivity(const KOUserActivity& activity);
};
