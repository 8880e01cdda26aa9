/*
 * Shows a setting's title above a centred strip of gear buttons, one per preset. setViewModel
 * leads to updateSelectedItems, which rebuilds the buttons, sizes the scroll content and has
 * placeScrollView position it. A tap runs itemTapped, which changes the choice in the setting's
 * view model, passes the gear on to the associated view model if there is one, and reloads the
 * table. Until m_hasPlacement is set by a first non-empty strip, the scroll view has only a
 * provisional geometry.
 */
#include "settingsheets/KOQuilOvenGearSelectCell.h"

#include "settingsheets/KOQuilOvenGearSelectItem.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTPhoneProfile.h>
#include <KTScrollView.h>
#include <KTTableView.h>
#include <KTView.h>

#include <QLabel>
#include <QtMath>

namespace {
// Room between two gear buttons.
constexpr int kGearSelectCellGap = 40;
} // namespace

KOQuilOvenGearSelectCell::KOQuilOvenGearSelectCell(const QString& reuseIdentifier, QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);

    m_titleLab = new QLabel(contentView());
    m_titleLab->setObjectName(QStringLiteral("gearTitle"));
    m_titleLab->setFont(KTFont::font(QStringLiteral("system"), 17));
    m_titleLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));

    m_scrollV = new KTScrollView(contentView());
    m_scrollV->setObjectName(QStringLiteral("gearScroll"));
    m_scrollV->setFrameShape(QFrame::NoFrame);
    m_scrollV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollV->setBounces(false);
    m_scrollV->setScrollEnabled(false);
    KTView::setBackgroundColor(m_scrollV->viewport(), Qt::white);
    KTView::setBackgroundColor(m_scrollV->contentWidget(), Qt::white);
    placeScrollView();
}

void KOQuilOvenGearSelectCell::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    if (!viewModel)
        return;
    // Stored before the rebuild, because updateSelectedItems reads this member and ignores its
    // argument.
    m_viewModel = viewModel;
    m_titleLab->setText(viewModel->modeSetTitle());
    updateSelectedItems(viewModel);
}

void KOQuilOvenGearSelectCell::updateSelectedItems(const KOQuilOvenModeSetViewModelPtr&) {
    QWidget* content = m_scrollV->contentWidget();
    // Deletion waits for the event loop, so a button whose click is still being handled is not
    // destroyed under its own signal.
    for (QObject* child : content->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->deleteLater();
    // The old buttons remain children until they are deleted, so they are hidden at once to keep
    // them from showing among the new ones.
    for (QObject* child : content->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->hide();
    m_items.clear();
    if (!m_viewModel)
        return;
    for (const auto& gear : m_viewModel->gearTime()) {
        auto* item = new KOQuilOvenGearSelectItem(content);
        // Cleared before the gear is bound, so that showing an already selected gear does not
        // count as a tap.
        item->setSelectedByUserTap(false);
        item->setViewModel(gear);
        connect(item->commitBtn(), &KTButton::clicked, this, [this, item]() { itemTapped(item); });
        // Qt keeps a child added to a visible parent hidden until it is shown.
        item->show();
        m_items.append(item);
    }
    // With no gears there is nothing to measure, and the earlier content size and placement stay.
    if (m_items.isEmpty())
        return;
    const double s = KTPhoneProfile::current().scale();
    const int w = qRound(75 * s);
    const int h = qRound(100 * s);
    const int n = int(m_items.size());
    const int b = bleed();
    // At scale 1 an item is 75 by 100 and the bleed 12, so three gears start at x = 12, 127 and
    // 242, and the content is 329 by 124.
    for (int i = 0; i < n; ++i)
        m_items.at(i)->setGeometry(b + i * (w + kGearSelectCellGap), b, w, h);
    m_scrollV->setContentSize(QSize(n * w + (n - 1) * kGearSelectCellGap + 2 * b, h + 2 * b));
    m_hasPlacement = true;
    placeScrollView();
}

void KOQuilOvenGearSelectCell::itemTapped(KOQuilOvenGearSelectItem* item) {
    const auto gear = item ? item->viewModel() : nullptr;
    // A tap on the gear already chosen does nothing.
    if (!gear || gear->selected() || !m_viewModel)
        return;
    // All items are marked before the choice changes, since they react as soon as it does.
    for (const auto& each : m_items)
        if (each)
            each->setSelectedByUserTap(true);
    // The items follow the setting's choice by themselves: the new gear plays its ripple, the old
    // one turns back without it.
    m_viewModel->setSelectedGearByGearId(gear->gearId());
    if (m_associateViewModel) {
        // The new gear can alter another setting, whose row shows it only after the table reloads.
        m_associateViewModel->updateModeSetWithGearTimeViewModel(gear);
        if (m_tableView)
            m_tableView->reloadData();
    }
}

// Cuts the taps of a cell awaiting reuse, so they cannot change its former setting. The buttons
// themselves stay until the next rebuild.
void KOQuilOvenGearSelectCell::prepareForReuse() {
    KTTableViewCell::prepareForReuse();
    for (const auto& item : m_items)
        if (item)
            disconnect(item->commitBtn(), nullptr, this, nullptr);
}

void KOQuilOvenGearSelectCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    placeScrollView();
}

void KOQuilOvenGearSelectCell::placeScrollView() {
    const QWidget* content = contentView();
    const double s = KTPhoneProfile::current().scale();
    // The title's box is 16 high at 28 from the top; its label is a little taller around it so
    // the 17-point text is not clipped.
    m_titleLab->setGeometry(20, 28 - 3, qMax(0, content->width() - 40), 16 + 6);
    const int titleBottom = 28 + 16;
    if (!m_hasPlacement) {
        m_scrollV->setGeometry(0, titleBottom, content->width(), qRound(100 * s));
        return;
    }
    const QSize size = scrollContentSize();
    // A narrow strip is centred and a wide one takes the row's width. Three gears at scale 1
    // measure 305 by 100; in a row 375 wide the frame is at x = 35, y = 65, and the bleed widens
    // the widget to x = 23, width 329, exactly its content. Five gears need 535 and scroll.
    const int width = qMin(size.width(), content->width());
    const QRect frame((content->width() - width) / 2, titleBottom + 21, width, size.height());
    // The bleed around the frame, within the row's width.
    const int b = bleed();
    const int left = qMax(0, frame.left() - b);
    // QRect::right() is the last column inside the rectangle, hence the 1.
    const int right = qMin(content->width(), frame.right() + 1 + b);
    m_scrollV->setGeometry(left, frame.top() - b, right - left, frame.height() + 2 * b);
    // Content that fits keeps its bleed inside the widget; content that scrolls starts at the
    // row's edge.
    if (size.width() > content->width())
        m_scrollV->setContentOffset(QPointF(b, 0));
    m_scrollV->setScrollEnabled(size.width() > content->width());
}

int KOQuilOvenGearSelectCell::bleed() {
    return qCeil(12 * KTPhoneProfile::current().scale());
}

// The extent of the gears alone, without the bleed that updateSelectedItems added on each side.
QSize KOQuilOvenGearSelectCell::scrollContentSize() const {
    const int b = bleed();
    return m_scrollV->contentSize() - QSize(2 * b, 2 * b);
}

// The strip's box without the bleed, in the content view's coordinates. It repeats the centring of
// placeScrollView, so the two must change together.
QRect KOQuilOvenGearSelectCell::scrollFrame() const {
    if (!m_hasPlacement)
        return m_scrollV->geometry();
    const QSize size = scrollContentSize();
    const QRect g = m_scrollV->geometry();
    const int b = bleed();
    const int width = qMin(size.width(), contentView()->width());
    return QRect((contentView()->width() - width) / 2, g.top() + b, width, size.height());
}
