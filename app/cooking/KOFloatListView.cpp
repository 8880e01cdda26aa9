#include "cooking/KOFloatListView.h"

#include "KTAnimator.h"
#include "KTBackKeys.h"
#include "KTBlurView.h"
#include "KTImageView.h"
#include "KTKeyboard.h"
#include "KTPhoneProfile.h"
#include "KTView.h"

#include <QMouseEvent>
#include <QPointer>

#include <cmath>

KOFloatListView::KOFloatListView(QWidget* parent) : QWidget(parent) {
    resize(KTPhoneProfile::current().size());
    // Escape closes the list as a tap outside its item does.
    KTBackKeys::setCancelAction(this, [this] { dismissWithAnimated(true); });
    // A frosted cover over the page the ball lay on.
    auto* blur = new KTBlurView(KTBlurView::StyleProminent, this);
    KTView::setAlpha(blur, 0.97);
    m_effect = blur;
    m_effect->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_effect->setGeometry(rect());
    m_item = new KOFloatItemView(this);
    // The keyboard reaches the item while the list is open; Return or Space taps it.
    m_item->setFocusPolicy(Qt::TabFocus);
    // Opened by the keyboard, the list starts on its item, ring and all, as soon as it has slid in.
    KTKeyboard::setFirstFocus(m_item);
    m_item->setItemType(m_itemType);
    m_item->hide();
}

void KOFloatListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_effect->setGeometry(rect());
}

QPoint KOFloatListView::itemTarget(const QRect& R, const QSize& screen, const QMargins& safe, int itemWidth) {
    const int H = KOFloatItemView::kItemHeight;
    const bool left = R.x() <= screen.width() / 2.0;
    const bool below = R.y() + H + kGap < screen.height();
    int y = below ? R.y() + R.height() + kGap : R.y() - H - kGap;
    const bool fits = below ? R.y() + R.height() + H + kGap + safe.bottom() < screen.height()
                            : R.y() > H + kGap + safe.top();
    if (!fits) {
        // Below the ball with no room: stand just above the bottom of the safe area.
        y = below ? screen.height() - safe.bottom() - H - 5 : safe.top();
    }
    return QPoint(left ? 0 : screen.width() - itemWidth, y);
}

void KOFloatListView::showAtRect(const QRect& ball, bool) {
    const QSize screen = parentWidget() ? parentWidget()->size() : size();
    setGeometry(QRect(QPoint(0, 0), screen));
    m_effect->setGeometry(rect());
    static_cast<KTBlurView*>(m_effect)->updateBackdrop();
    const QMargins safe = KTPhoneProfile::current().safeArea;
    const bool left = ball.x() <= screen.width() / 2.0;
    const QPoint target = itemTarget(ball, screen, safe, m_item->width());
    m_item->setItemType(m_itemType);
    m_item->setCorners(left ? (KORectCornerTopRight | KORectCornerBottomRight)
                            : (KORectCornerTopLeft | KORectCornerBottomLeft));
    const int startX = left ? -m_item->width() : screen.width();
    m_item->setFrame(QRect(QPoint(startX, target.y()), m_item->size()));
    m_item->backImageView()->move(left ? 1 : -1, 0);
    m_item->show();
    KTView::setAlpha(this, 1);
    KTAnimator::alpha(m_item, 1, 150);
    // The slide reads the item's width at each step: words that change on the way (and the
    // item's width with them) are kept, and an item on the right still ends against the edge.
    const int screenWidth = screen.width();
    QPointer<KOFloatItemView> item(m_item);
    KTAnimator::value(m_item, "slide", 0, 1, 150, KTTiming(), [item, left, screenWidth, target](double t) {
        if (!item)
            return;
        const int from = left ? -item->width() : screenWidth;
        const int to = left ? target.x() : screenWidth - item->width();
        item->move(int(std::lround(KTAnimator::lerp(from, to, t))), target.y());
    });
    m_onScreen = true;
    m_hiding = false;
    show();
    raise();
    if (floatingListWillShow)
        floatingListWillShow(this);
}

void KOFloatListView::dismissWithAnimated(bool animated) {
    const int screenWidth = parentWidget() ? parentWidget()->width() : width();
    const bool left = m_item->x() <= 0;
    const int x = left ? -(m_item->width() + kHideOffset) : screenWidth + kHideOffset;
    KTAnimator::stopAll(m_item, "slide");
    KTAnimator::geometry(m_item, QRect(QPoint(x, m_item->y()), m_item->size()), animated ? 150 : 1);
    // The list still covers the window while it fades: it is gone only once the fade has ended.
    m_hiding = true;
    QPointer<KOFloatListView> self(this);
    KTAnimator::alpha(this, 0.5, 250, KTTiming(), [self](bool) {
        if (!self || !self->m_hiding)
            return; // shown again meanwhile
        self->m_hiding = false;
        self->m_onScreen = false;
        // The list stays on its window, hidden, for the next show.
        KTView::setAlpha(self, 1);
        self->hide();
    });
    if (floatingListWillHide)
        floatingListWillHide(this);
}

void KOFloatListView::addKeepwarmAnimation() {
    m_item->keepWarmProgressView()->rotateLayer()->addRotation(8000);
}

void KOFloatListView::removeKeepwarmAnimation() {
    m_item->keepWarmProgressView()->rotateLayer()->removeRotation();
}

void KOFloatListView::touchEndedAt(const QPoint& pos) {
    if (m_item->geometry().contains(pos) && didSelectItem) {
        didSelectItem(this, m_item);
        dismissWithAnimated(false);
    } else {
        dismissWithAnimated(true);
    }
}

void KOFloatListView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void KOFloatListView::mouseReleaseEvent(QMouseEvent* event) {
    touchEndedAt(event->position().toPoint());
}
