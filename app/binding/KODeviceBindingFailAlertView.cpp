/*
 * Shows a card of binding tips over a dimming mask and lets the same card be shown again later.
 * Opening makes a new mask in the given view, moves the card into it and plays a shrinking picture
 * of the card. The button and the back keys share one way out, which fades the mask, returns the
 * card to its first parent and only then deletes the mask. m_mask links these steps: while it is
 * set the card belongs to the mask, and resizing and closing rely on it.
 */
#include "binding/KODeviceBindingFailAlertView.h"

#include <KTAnimator.h>
#include <KTBackKeys.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTSnapshotView.h>
#include <KTView.h>
#include <KTWindow.h>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The text wraps, so the card's height depends on its width; layoutInMask takes this into account.
QLabel* hintLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(KTFont::regular(14));
    label->setStyleSheet(QStringLiteral("color: #000000;"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

KODeviceBindingFailAlertView::~KODeviceBindingFailAlertView() = default;

// The parent is remembered in m_home because the card changes parents while it is shown.
KODeviceBindingFailAlertView::KODeviceBindingFailAlertView(QWidget* parent)
    : QWidget(parent), m_home(parent) {
    hide();
    setObjectName(QStringLiteral("bindFailAlert"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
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
    // The mask is in no layout, so it learns of size changes of the view only through this filter.
    view->installEventFilter(this);
    m_mask = mask;
    // The tips are as modal as a dialog: the window counts them as the layer in front, so the
    // back keys close them as "确定" does and leave the page under them alone.
    if (auto* window = qobject_cast<KTWindow*>(view->window()))
        window->addCoveringLayer(mask);
    QPointer<KODeviceBindingFailAlertView> self(this);
    KTBackKeys::setCancelAction(mask, [self] {
        if (self)
            self->commitBtnHandel();
    });
    // setParent hides a widget, so the card needs the show() below. The mask already has its size
    // here, which layoutInMask uses to place the card.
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
    // Without a picture the card, already visible, simply stays as it is and only the mask fades
    // in.
    if (picture.isNull())
        return;
    auto* zoom = new KTSnapshotView(picture, mask);
    zoom->setObjectName(QStringLiteral("bindFailZoom"));
    zoom->setAttribute(Qt::WA_TransparentForMouseEvents);
    zoom->setGeometry(geometry());
    KTView::setTransform(zoom, KTView::scale(1.2, 1.2));
    zoom->show();
    // The card waits hidden while its picture shrinks; the callback swaps them.
    hide();
    QPointer<KTSnapshotView> stand(zoom);
    KTAnimator::transform(zoom, QTransform(), 250, {}, [self, stand](bool) {
        // If the card has gone home in the meantime, m_mask is null and it stays hidden. The
        // picture is removed in either case.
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

// The visibility check matters because deleteLater leaves the hidden picture among the mask's
// children until the event loop deletes it.
bool KODeviceBindingFailAlertView::isZooming() const {
    return m_mask && m_mask->findChild<KTSnapshotView*>(QStringLiteral("bindFailZoom")) &&
           m_mask->findChild<KTSnapshotView*>(QStringLiteral("bindFailZoom"))->isVisible();
}

// Takes four fifths of the mask's width and centres the card. A mask of 375 by 812 and a card 400
// high give a width of 300, a left edge of 37 and a top of 206.
void KODeviceBindingFailAlertView::layoutInMask() {
    if (!m_mask)
        return;
    const int width = int(m_mask->width() * 0.8);
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry((m_mask->width() - width) / 2, (m_mask->height() - height) / 2, width, height);
}

// Passes the event on after adjusting, so the watched view still handles its own resize.
bool KODeviceBindingFailAlertView::eventFilter(QObject* watched, QEvent* event) {
    if (m_mask && watched == m_mask->parentWidget() && event->type() == QEvent::Resize) {
        m_mask->setGeometry(m_mask->parentWidget()->rect());
        layoutInMask();
    }
    return QWidget::eventFilter(watched, event);
}

void KODeviceBindingFailAlertView::commitBtnHandel() {
    dismissActionCallBack({});
}

// Runs the block once the fade is over and the card is home, or at once when the card is not open.
void KODeviceBindingFailAlertView::dismissActionCallBack(std::function<void()> block) {
    // A copy of its own, because the callback clears m_mask before the mask itself is hidden and
    // deleted.
    QPointer<QWidget> mask = m_mask;
    if (!mask) {
        if (block)
            block();
        return;
    }
    // One press, one step: the keys take nothing more from tips on their way out.
    KTBackKeys::setClosing(mask);
    QPointer<KODeviceBindingFailAlertView> self(this);
    KTAnimator::alpha(mask, 0.0, 250, {}, [self, mask, block](bool) {
        if (self) {
            // The card outlives its cover so it can be shown again.
            if (mask && mask->parentWidget())
                mask->parentWidget()->removeEventFilter(self);
            self->hide();
            self->setParent(self->m_home);
            self->m_mask = nullptr;
        }
        // Comes after the card has moved out, since deleting a widget deletes its children. It
        // does not depend on the card, so the mask goes even if the card was destroyed during the
        // fade.
        if (mask) {
            mask->hide();
            mask->deleteLater();
        }
        if (block)
            block();
    });
}
