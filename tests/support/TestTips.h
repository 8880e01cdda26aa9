#pragma once

#include "widgets/KOProgressHUD.h"

#include <KTScheduler.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

// The texts of the tips and spinners on screen, in any window.
inline QStringList shownTips() {
    QStringList texts;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (KOProgressHUD* hud : top->findChildren<KOProgressHUD*>())
            if (hud->isVisible())
                texts.append(hud->label()->text());
    return texts;
}

// Every tip, toast and spinner that comes on screen while the recorder lives, in any window,
// caught as it shows. A tip lasts 1.5 s of the app's clock, and a wait for the cloud moves that
// clock with the wall: on a loaded machine the tip can come and go between two looks at the
// screen, so a case asks the recorder whether it was shown rather than looking for it afterwards.
class TipRecorder : public QObject {
public:
    struct Tip {
        QString text;
        KOProgressHUD::Mode mode = KOProgressHUD::ModeText;
        // On the app's clock.
        qint64 shownAt = 0;
        std::optional<qint64> hiddenAt;
        // As an object: a HUD being destroyed is no longer one, and is never cast to one.
        QPointer<QObject> hud;
        // What it was shown over (its window, or the view a page named).
        QPointer<QWidget> host;
    };

    TipRecorder() { qApp->installEventFilter(this); }
    ~TipRecorder() override { qApp->removeEventFilter(this); }

    const QList<Tip>& tips() const {
        refresh();
        return m_tips;
    }
    QStringList texts() const {
        QStringList out;
        for (const Tip& tip : tips())
            out << tip.text;
        return out;
    }
    bool saw(const QString& text) const { return texts().contains(text); }
    // The last shown with the text; null when none was.
    const Tip* last(const QString& text) const {
        const QList<Tip>& all = tips();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->text == text)
                return &*it;
        return nullptr;
    }
    void clear() { m_tips.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The label's text is set just after the HUD shows: each event brings the texts of the
        // HUDs still up to date, so a HUD that goes with its window keeps the text it showed.
        refresh();
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* hud = qobject_cast<KOProgressHUD*>(watched);
        if (!hud)
            return false;
        if (event->type() == QEvent::Show) {
            for (const Tip& tip : m_tips)
                if (tip.hud.data() == static_cast<QObject*>(hud) && !tip.hiddenAt)
                    return false;
            m_tips.append(Tip{hud->label()->text(),
                              hud->mode(),
                              KTScheduler::shared().now(),
                              {},
                              hud,
                              hud->parentWidget()});
        } else {
            for (Tip& tip : m_tips)
                if (tip.hud.data() == static_cast<QObject*>(hud) && !tip.hiddenAt)
                    tip.hiddenAt = KTScheduler::shared().now();
        }
        return false;
    }

private:
    void refresh() const {
        for (Tip& tip : m_tips) {
            // A HUD being destroyed is no longer one (its label may be gone): it keeps the text
            // it showed.
            const auto* hud = qobject_cast<const KOProgressHUD*>(tip.hud.data());
            if (hud && !tip.hiddenAt) {
                tip.text = hud->label()->text();
                tip.mode = hud->mode();
            }
        }
    }

    mutable QList<Tip> m_tips;
};
