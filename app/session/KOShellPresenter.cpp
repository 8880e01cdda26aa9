/*
 * Holds the presenter that shows tips and alerts and rebuilds the root. Until one is installed, a
 * quiet presenter writes the tip texts and alert titles to the debug log and does nothing else.
 */
#include "session/KOShellPresenter.h"

#include <KTLocalization.h>
#include <KTLog.h>

namespace {

class KOQuietPresenter : public KOShellPresenter {
public:
    void showTips(const QString& text) override { log(QStringLiteral("tip: ") + text); }
    void dismissAlerts() override {}
    // The actions are dropped here and in the two alerts below, so code that waits for an answer
    // gets none.
    void showSmartOvenAlert(const QString& title, bool, const QString&, const QString&, Action,
                            const QString&, Action) override {
        log(QStringLiteral("alert: ") + title);
    }
    void showStatusAlert(const QString&, const QString& title, const QString&, const QString&,
                         Action) override {
        log(QStringLiteral("status alert: ") + title);
    }
    void showOptionAlert(const QString& title, const QString&, const QList<KOPromptButton>&,
                         std::function<void(int)>) override {
        log(QStringLiteral("option alert: ") + title);
    }
    void updateRootViewController() override {}
    void openSystemSettings() override {}

private:
    static void log(const QString& text) { KTLog::debug(QStringLiteral("shell"), text); }
};

std::shared_ptr<KOShellPresenter>& current() {
    static std::shared_ptr<KOShellPresenter> presenter = std::make_shared<KOQuietPresenter>();
    return presenter;
}

} // namespace

KOShellPresenter& KOShellPresenter::shared() {
    return *current();
}

void KOShellPresenter::install(std::shared_ptr<KOShellPresenter> presenter) {
    // Null brings the quiet presenter back, so shared() can dereference the slot unchecked.
    current() = presenter ? std::move(presenter) : std::make_shared<KOQuietPresenter>();
}

void KOShellPresenter::showSettingsAlert(const QString& title, const QString& message,
                                         const QString& settingsTitle) {
    // Without a way to open the settings, the alert only informs: it offers no settings button and
    // carries no action.
    if (!canOpenSystemSettings()) {
        showSmartOvenAlert(title, true, message, QString(), {}, KOLocalized(QStringLiteral("知道了")), {});
        return;
    }
    // The action looks up shared() when it runs instead of capturing this, so it reaches the
    // presenter installed then, even if this one is gone.
    showSmartOvenAlert(title, true, message, KOLocalized(QStringLiteral("取消")), {}, settingsTitle,
                       []() { shared().openSystemSettings(); });
}
