#pragma once

#include "session/LaunchCommand.h"
#include "shell/KOLaunchServices.h"

#include <KTDisposable.h>

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// The start-up driver: builds the ordered list of start-up commands, runs them, then starts the
// version check and (for a user signed in at launch) fetches the oven list as soon as the
// network is reachable. It is also the one entry through which pages rebuild the root screen
// and apply a newly chosen language.
class LaunchHelper {
public:
    static LaunchHelper* share();

    // Prepares the language default and builds the commands.
    void launchWithApplication(const QVariantMap& options);
    // Runs the commands in order, then the steps after them.
    void helperExecute();

    void updateRootViewController();
    void updateAPPLanguage();

    QList<LaunchCommand*> commands() const { return m_commands; }
    QStringList commandNames() const { return m_names; }

    // The network-status step for a signed-in user (value v of ComponentLaunch's status).
    void networkStatusChanged(int status);

    // The cloud calls of the start-up (the cloud's own unless others are installed).
    KOLaunchServices& services() const { return *m_services; }
    void installServices(std::shared_ptr<KOLaunchServices> services);
    // Whether helperExecute leaves what the first screen does not need (the version check, which
    // sets up TLS and the HTTP session, and the outside services with the network monitor, which
    // loads the platform's network backend and, signed in, fetches the oven list) to
    // firstFrameShown(): the program runs them once its first frame is on screen.
    void setDefersToFirstFrame(bool defers) { m_defersToFirstFrame = defers; }
    void firstFrameShown();

    // Drops the network observation and the installed services (a fresh launch in tests).
    void resetForTesting();

private:
    LaunchHelper();
    QList<LaunchCommand*> m_commands;
    QStringList m_names;
    std::shared_ptr<KOLaunchServices> m_services;
    bool m_defersToFirstFrame = false;
    KTDisposeBag m_bag;
};
