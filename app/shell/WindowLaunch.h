#pragma once

#include "session/LaunchCommand.h"

#include <QPointer>
#include <QString>

#include <optional>

class KTWindow;
class KTViewController;

// The first start-up command: creates the app's window and picks its root screen from the
// session: the tab shell on the oven tab for a signed-in user with a bound oven, the binding
// start page for one without, the phone-number login page for everybody else. The same choice
// is made again on every rebuild, and a language change rebuilds the tab shell with the settings
// and language pages already open.
class WindowLaunch : public LaunchCommand {
public:
    static WindowLaunch* shareLaunch();

    void executeCommand() override;
    void setRootViewControllerWithWindow(KTWindow* window);
    void updateRootViewController() override;
    void updateAPPLanguage() override;

    // Which root the session asks for, with what it was built from; a rebuild that would show
    // the same thing again leaves the screen (and what is shown over it) as it is.
    struct RootKey {
        enum Screen : int { ScreenLogin, ScreenBind, ScreenTabs };
        Screen screen = ScreenLogin;
        QString memberId;
        QString did;
        QString server;
        bool operator==(const RootKey&) const = default;
    };
    static RootKey rootKeyForSession();

    // How long after a language change the language page slides back.
    static constexpr qint64 LanguagePopDelayMs = 100;

private:
    WindowLaunch() = default;
    // Remembers which session the given root was built for.
    void keyRoot(KTViewController* root, const RootKey& key);

    // The root last built here and the session it stands for; empty once a sign-in or sign-out
    // has crossed it.
    QPointer<KTViewController> m_keyedRoot;
    std::optional<RootKey> m_rootKey;
};
