#pragma once

#include "session/KOShellGateway.h"

#include <KTObservable.h>

#include <QPointer>

// A device gateway for the shell's tests and the gallery: holds the shadow the test sets and
// counts what the shell asks of it.
class TestShellGateway : public KOShellGateway {
public:
    QJsonObject smartOvenShadow() const override { return m_shadow.value(); }
    KTDisposable observeSmartOvenShadow(std::function<void(const QJsonObject&)> sink,
                                        const QObject* owner) override {
        return m_shadow.signal()
            .filter([](const QJsonObject& shadow) { return !shadow.isEmpty(); })
            .subscribe(std::move(sink), owner);
    }
    void synShadowInfo() override { ++synShadowInfoCount; }
    void debugViewsLayoutWithView(QWidget* view) override { debugHost = view; }
    void debugViewsHidden(int mode) override {
        debugViewsShown = mode == DebugViewsModeToggle ? !debugViewsShown : mode == DebugViewsModeShow;
    }
    void updateLanguage() override { ++updateLanguageCount; }

    void setSmartOvenShadow(const QJsonObject& shadow) { m_shadow.set(shadow); }

    int synShadowInfoCount = 0;
    int updateLanguageCount = 0;
    bool debugViewsShown = false;
    QPointer<QWidget> debugHost;

private:
    KTObservable<QJsonObject> m_shadow;
};
