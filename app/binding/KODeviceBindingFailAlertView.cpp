#include "binding/KODeviceBindingFailAlertView.h"

#include <KTAnimator.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTSnapshotView.h>
#include <KTView.h>
#include <KTWindow.h>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* hintLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(KTFont::regular(14));
    label->setStyleSheet(QStringLiteral("color: #000000;"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The keys that would leave the page: while the tips are open they close the tips instead.
bool isBackKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back)
        return mods == Qt::NoModifier;
    return key->key() == Qt::Key_Left && mods == Qt::AltModifier;
}
} // namespace

KODeviceBindingFailAlertView::~KODeviceBindingFailAlertView() {
    qApp->removeEventFilter(this);
}

KODeviceBindingFailAlertView::KODeviceBindingFailAlertView(QWidget* parent)
    : QWidget(parent), m_home(parent) {
    hide();
    setObjectName(QStringLiteral("bindFailAlert"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#bindFailAlert { background: white; border-radius: 12px; }"));
    // The texts keep 20 from each side; the button below them spans the whole card.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 40, 0, 0);
    layout->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(20, 0, 20, 0);
    texts->setSpacing(0);
    layout->addLayout(texts);

    auto* title = new QLabel(KOLocalized(QStringLiteral("绑定失败？")), this);
    title->setObjectName(QStringLiteral("failTitle"));
    title->setFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 18));
    title->setStyleSheet(QStringLiteral("color: #000000;"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    texts->addWidget(title);
    texts->addSpacing(16);
    texts->addWidget(hintLabel(KOLocalized(QStringLiteral("1、请检查设备和路由器是否正常接入网络。")), this));
    texts->addSpacing(32);
    texts->addWidget(
        hintLabel(KOLocalized(QStringLiteral("2、可能是路由器允许接入的设备数量已经超过最大限制。")), this));
    texts->addSpacing(32);
    texts->addWidget(
        hintLabel(KOLocalized(QStringLiteral("3、可能是路由器的WiFi为5G频段，请切换到2.4G频段。")), this));
    layout->addSpacing(16);

    m_commit = new QPushButton(KOLocalized(QStringLiteral("确定")), this);
    m_commit->setObjectName(QStringLiteral("failCommitBtn"));
    m_commit->setFlat(true);
    m_commit->setCursor(Qt::PointingHandCursor);
    m_commit->setFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 18));
    m_commit->setStyleSheet(
        QStringLiteral("QPushButton { color: #FF3F00; background: transparent; border: none; }"));
    m_commit->setFixedHeight(60);
    layout->addWidget(m_commit);
    connect(m_commit, &QPushButton::clicked, this, [this] { commitBtnHandel(); });
}

void KODeviceBindingFailAlertView::showInView(QWidget* view) {
    if (!view)
        return;
    auto* mask = new QWidget(view);
    mask->setObjectName(QStringLiteral("bindFailMask"));
    mask->setAttribute(Qt::WA_StyledBackground);
    mask->setStyleSheet(QStringLiteral("#bindFailMask { background: rgba(0, 0, 0, 128); }"));
    mask->setGeometry(view->rect());
    view->installEventFilter(this);
    m_mask = mask;
    m_closing = false;
    // The tips are as modal as a dialog: the window counts them as the layer in front, and the
    // back keys reach them before the page under them (the application's filters run newest
    // first).
    if (auto* window = qobject_cast<KTWindow*>(view->window()))
        window->addCoveringLayer(mask);
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    setParent(mask);
    layoutInMask();
    mask->show();
    mask->raise();
    show();
    KTAnimator::alpha(mask, 0.0, 0);
    KTAnimator::alpha(mask, 1.0, 250);
    // The card comes in from 1.2 times its size: a picture of it shrinks in its place (a card of
    // live widgets would reflow rather than scale), then the card itself is shown.
    const QPixmap picture = KTView::snapshot(this);
    if (picture.isNull())
        return;
    auto* zoom = new KTSnapshotView(picture, mask);
    zoom->setObjectName(QStringLiteral("bindFailZoom"));
    zoom->setAttribute(Qt::WA_TransparentForMouseEvents);
    zoom->setGeometry(geometry());
    KTView::setTransform(zoom, KTView::scale(1.2, 1.2));
    zoom->show();
    hide();
    QPointer<KODeviceBindingFailAlertView> self(this);
    QPointer<KTSnapshotView> stand(zoom);
    KTAnimator::transform(zoom, QTransform(), 250, {}, [self, stand](bool) {
        if (self && self->m_mask) {
            self->show();
            self->m_commit->setFocus(Qt::OtherFocusReason);
        }
        if (stand) {
            stand->hide();
            stand->deleteLater();
        }
    });
}

bool KODeviceBindingFailAlertView::isZooming() const {
    return m_mask && m_mask->findChild<KTSnapshotView*>(QStringLiteral("bindFailZoom")) &&
           m_mask->findChild<KTSnapshotView*>(QStringLiteral("bindFailZoom"))->isVisible();
}

void KODeviceBindingFailAlertView::layoutInMask() {
    if (!m_mask)
        return;
    const int width = int(m_mask->width() * 0.8);
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry((m_mask->width() - width) / 2, (m_mask->height() - height) / 2, width, height);
}

bool KODeviceBindingFailAlertView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) &&
        m_mask && m_mask->isVisible() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_mask->window()) {
        bool back = false;
        bool act = false;
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            back = isBackKey(key);
            act = back && !key->isAutoRepeat();
        } else {
            back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
            act = back && type != QEvent::MouseButtonRelease;
        }
        if (back) {
            // One step, as the tips' own button takes: the page under them stays where it is.
            if (act && !m_closing)
                commitBtnHandel();
            return true;
        }
    }
    if (m_mask && watched == m_mask->parentWidget() && event->type() == QEvent::Resize) {
        m_mask->setGeometry(m_mask->parentWidget()->rect());
        layoutInMask();
    }
    return QWidget::eventFilter(watched, event);
}

void KODeviceBindingFailAlertView::commitBtnHandel() {
    dismissActionCallBack({});
}

void KODeviceBindingFailAlertView::dismissActionCallBack(std::function<void()> block) {
    QPointer<QWidget> mask = m_mask;
    if (!mask) {
        if (block)
            block();
        return;
    }
    m_closing = true;
    QPointer<KODeviceBindingFailAlertView> self(this);
    KTAnimator::alpha(mask, 0.0, 250, {}, [self, mask, block](bool) {
        if (self) {
            qApp->removeEventFilter(self);
            // The card outlives its cover so it can be shown again.
            if (mask && mask->parentWidget())
                mask->parentWidget()->removeEventFilter(self);
            self->hide();
            self->setParent(self->m_home);
            self->m_mask = nullptr;
        }
        if (mask) {
            mask->hide();
            mask->deleteLater();
        }
        if (block)
            block();
    });
}
