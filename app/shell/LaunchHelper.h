#pragma once

#include "session/LaunchCommand.h"

#include <KTDisposable.h>

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>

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

    // Seams for tests: each command's run is reported by name; the version check and the oven
    // list fetch can be replaced.
    std::function<void(const QString& name)> commandObserver;
    std::function<void()> versionCheck;
    std::function<void(std::function<void(bool success, bool hasOvens, const QString& message)>)>
        deviceListFetch;

    // Drops the network observation and the test seams (a fresh launch in tests).
    void resetForTesting();

private:
    LaunchHelper();
    QList<LaunchCommand*> m_commands;
    QStringList m_names;
    KTDisposeBag m_bag;
};
