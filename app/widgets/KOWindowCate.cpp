#include "widgets/KOWindowCate.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include "KTViewController.h"
#include "KTWindow.h"

namespace {

QPointer<QWidget>& mainWindowSlot() {
    static QPointer<QWidget> w;
    return w;
}

// Marks the overlays added on a view.
constexpr const char* kOverlayProperty = "korvelOverlay";

// Keeps an overlay covering its window when the window changes size.
class KOOverlayFollower : public QObject {
public:
    KOOverlayFollower(QWidget* overlay) : QObject(overlay), m_overlay(overlay) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_overlay && watched == m_overlay->parentWidget())
            m_overlay->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QPointer<QWidget> m_overlay;
};

} // namespace

QWidget* KOWindowCate::KO_KeyWindow() {
    if (KTWindow* key = KTWindow::keyWindow())
        return key;
    // None is key: the app's first window; a plain top-level widget only where the app has none
    // of its own (a page hosted on its own).
    QWidget* firstPlain = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<KTWindow*>(w))
            return window;
        if (!firstPlain && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            firstPlain = w;
    }
    return firstPlain;
}

QWidget* KOWindowCate::mainWindow() {
    if (QWidget* w = mainWindowSlot())
        return w;
    return KO_KeyWindow();
}

void KOWindowCate::setMainWindow(QWidget* window) {
    mainWindowSlot() = window;
}

void KOWindowCate::addOverlay(QWidget* window, QWidget* overlay) {
    if (auto* kt = qobject_cast<KTWindow*>(window)) {
        kt->addOverlay(overlay);
        return;
    }
    overlay->setParent(window);
    overlay->setProperty(kOverlayProperty, true);
    overlay->setGeometry(window->rect());
    window->installEventFilter(new KOOverlayFollower(overlay));
    overlay->show();
    overlay->raise();
}

bool KOWindowCate::isOverlay(const QWidget* widget) {
    return widget && widget->property(kOverlayProperty).toBool();
}

void KOWindowCate::removeOverlay(QWidget* overlay) {
    if (auto* kt = qobject_cast<KTWindow*>(overlay->parentWidget())) {
        kt->removeOverlay(overlay);
        return;
    }
    overlay->hide();
    overlay->setParent(nullptr);
    overlay->deleteLater();
}
