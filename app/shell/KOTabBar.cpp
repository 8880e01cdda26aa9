/*
 * Draws a tab bar whose items share its width, and reports taps and right swipes as signals. An
 * item paints its own title and shows its icon through a child label; the bar keeps items and
 * overlays in parallel lists by index and places both in layoutItems(). It filters the mouse
 * events of its items, because they cover it and would otherwise keep a swipe to themselves. A
 * press records its position in m_pressPos, and the release is measured against it.
 */
#include "shell/KOTabBar.h"

#include "widgets/KOShellImages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

KOTabBarItem::KOTabBarItem(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("iconView"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->installEventFilter(this);
    setCursor(Qt::PointingHandCursor);
}

void KOTabBarItem::setImages(const QString& unselected, const QString& selected, const QSize& size) {
    m_unselectedName = unselected;
    m_selectedName = selected;
    m_imageSize = size;
    refreshIcon();
}

QPixmap KOTabBarItem::unselectedImage() const {
    return KOShellImages::pixmapNamed(m_unselectedName, m_imageSize);
}

QPixmap KOTabBarItem::selectedImage() const {
    return KOShellImages::pixmapNamed(m_selectedName, m_imageSize);
}

void KOTabBarItem::setTitleColors(const QColor& unselected, const QColor& selected) {
    m_unselectedColor = unselected;
    m_selectedColor = selected;
    update();
}

void KOTabBarItem::setTitleFont(const QFont& font) {
    m_font = font;
    update();
}

void KOTabBarItem::setItemSelected(bool selected) {
    m_selected = selected;
    refreshIcon();
    update();
}

void KOTabBarItem::refreshIcon() {
    // Only a picture in sight is drawn (once; the kit keeps it): the selected item shows its
    // animation instead of its icon, so a bar of four needs three of its eight pictures for its
    // first frame.
    if (!m_icon->isVisible()) {
        // eventFilter() sees this flag on the label's next Show event and calls back here; without
        // it the label would reappear with the picture of an earlier state.
        m_iconStale = true;
        return;
    }
    m_iconStale = false;
    // Icons are drawn with their own colours, never tinted.
    m_icon->setPixmap(m_selected ? selectedImage() : unselectedImage());
}

bool KOTabBarItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_icon && event->type() == QEvent::Show && m_iconStale)
        refreshIcon();
    return QAbstractButton::eventFilter(watched, event);
}

QPoint KOTabBarItem::iconCenter() const {
    // 49 / 2 - 6 gives y = 18, so the 30-point icon box runs from y = 3 to 33.
    return {width() / 2, kItemHeight / 2 - 6};
}

void KOTabBarItem::resizeEvent(QResizeEvent*) {
    const QPoint c = iconCenter();
    m_icon->setGeometry(c.x() - kIconSize / 2, c.y() - kIconSize / 2, kIconSize, kIconSize);
}

void KOTabBarItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_selected ? m_selectedColor : m_unselectedColor);
    // With an offset of -2 the title box starts at 49 - 17 - 2 = 30 and ends at 45.
    const QRect titleRect(0, kItemHeight - 17 + m_titleOffset, width(), 15);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, text());
}

KOTabBar::KOTabBar(QWidget* parent) : QWidget(parent) {
    m_line = new QWidget(this);
    m_line->setObjectName(QStringLiteral("lineView"));
    m_line->setAutoFillBackground(true);
    QPalette pal = m_line->palette();
    pal.setColor(QPalette::Window, QColor(245, 246, 248));
    m_line->setPalette(pal);
}

void KOTabBar::setItems(const QList<KOTabBarItem*>& items) {
    m_items = items;
    for (int i = 0; i < m_items.size(); ++i) {
        KOTabBarItem* item = m_items[i];
        item->setParent(this);
        item->installEventFilter(this);
        // A tap is reported by position in the list, so the order given here sets the index that
        // itemTapped carries.
        connect(item, &QAbstractButton::clicked, this, [this, i]() { emit itemTapped(i); });
        item->show();
    }
    layoutItems();
}

void KOTabBar::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void KOTabBar::setSelectedIndex(int index) {
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setItemSelected(i == index);
}

void KOTabBar::setIconOverlay(int index, QWidget* overlay) {
    // Pads with null pointers, so overlays may be set in any order; layoutItems() skips an empty
    // slot or one whose widget has since been deleted.
    while (m_overlays.size() <= index)
        m_overlays.append(QPointer<QWidget>());
    m_overlays[index] = overlay;
    if (overlay->parentWidget() != this)
        overlay->setParent(this);
    layoutItems();
}

void KOTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

void KOTabBar::resizeEvent(QResizeEvent*) {
    layoutItems();
}

void KOTabBar::layoutItems() {
    // The hairline is half a point tall; drawn as one pixel row.
    m_line->setGeometry(0, 0, width(), 1);
    m_line->raise();
    if (m_items.isEmpty())
        return;
    const int n = int(m_items.size());
    for (int i = 0; i < n; ++i) {
        // Both edges are taken from the full width, so rounding leaves no gap: 375 points for four
        // items give edges 0, 93, 187, 281 and 375, with a first item of 93 and three of 94.
        const int x0 = width() * i / n;
        const int x1 = width() * (i + 1) / n;
        m_items[i]->setGeometry(x0, 0, x1 - x0, KOTabBarItem::kItemHeight);
        // The animation sits centred on the item, 6 points above its centre, like the icon.
        if (i < m_overlays.size() && m_overlays[i]) {
            const QPoint c((x0 + x1) / 2, KOTabBarItem::kItemHeight / 2 - 6);
            const int s = KOTabBarItem::kIconSize;
            m_overlays[i]->setGeometry(c.x() - s / 2, c.y() - s / 2, s, s);
            m_overlays[i]->raise();
        }
    }
}

bool KOTabBar::isSwipe(QPointF from, QPointF to) const {
    const QPointF d = to - from;
    // The drag must run right by at least 40 and further than it moves up or down: 45 across and
    // 20 down counts, 45 across and 50 down doesn't.
    return d.x() >= kSwipeDistance && std::abs(d.y()) < d.x();
}

bool KOTabBar::eventFilter(QObject* watched, QEvent* event) {
    auto* item = qobject_cast<KOTabBarItem*>(watched);
    if (item && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Converted to the bar's coordinates, since mousePressEvent() writes the same m_pressPos
        // and isSwipe() needs both ends in one frame.
        const QPointF pos = item->mapTo(this, me->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressPos = pos;
        } else if (isSwipe(m_pressPos, pos)) {
            // A swipe is not a tap on the item it started on.
            item->setDown(false);
            emit rightSwiped();
            // Swallowing the release keeps clicked from being emitted; the button then can't lift
            // itself, which is why setDown(false) is called above.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KOTabBar::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->position();
}

void KOTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (isSwipe(m_pressPos, event->position()))
        emit rightSwiped();
}
