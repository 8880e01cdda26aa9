/*
 * Runs a load-more callback when a list reaches its end or when the text strip is tapped. Scroll
 * signals and taps all funnel into beginRefreshing, which acts only from the idle state, so one
 * trip to the end starts one load however many signals arrive. The owner then has to call
 * endRefreshing or endRefreshingWithNoMoreData, or nothing loads again; after the latter,
 * resetNoMoreData reopens the footer.
 */
#include "widgets/KORefreshAutoNormalFooter.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "KTFont.h"
#include "KTLocalization.h"
#include "KTTableView.h"

namespace {
constexpr int kFooterTextHeight = 44;
} // namespace

QString KORefreshAutoNormalFooter::idleKey() {
    return QStringLiteral("点击或上拉加载更多");
}
QString KORefreshAutoNormalFooter::refreshingKey() {
    return QStringLiteral("正在加载更多的数据...");
}
QString KORefreshAutoNormalFooter::noMoreDataKey() {
    return QStringLiteral("已经全部加载完毕");
}

KORefreshAutoNormalFooter* KORefreshAutoNormalFooter::footerWithRefreshingBlock(std::function<void()> block) {
    auto* f = new KORefreshAutoNormalFooter;
    f->m_block = std::move(block);
    return f;
}

KORefreshAutoNormalFooter::KORefreshAutoNormalFooter(QWidget* parent)
    : QWidget(parent), m_stateLabel(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stateLabel);
    m_stateLabel->setAlignment(Qt::AlignCenter);
    m_stateLabel->setFont(KTFont::regular(14));
    QPalette pal = m_stateLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(0x8A, 0x8A, 0x8A));
    m_stateLabel->setPalette(pal);
    setFixedHeight(kFooterTextHeight);
    // A virtual call in a constructor resolves to this class, so an override of prepare in a
    // subclass is not run from here.
    prepare();
    setState(RefreshStateIdle);
}

void KORefreshAutoNormalFooter::prepare() {
    setTitle(KOLocalized(idleKey()), RefreshStateIdle);
    setTitle(KOLocalized(refreshingKey()), RefreshStateRefreshing);
    setTitle(KOLocalized(noMoreDataKey()), RefreshStateNoMoreData);
}

void KORefreshAutoNormalFooter::setBottomSpace(int space) {
    m_bottomSpace = qMax(0, space);
    layout()->setContentsMargins(0, 0, 0, m_bottomSpace);
    // The height grows by the same amount as the bottom margin, so the label keeps its 44: a space
    // of 49 gives a height of 93.
    setFixedHeight(kFooterTextHeight + m_bottomSpace);
}

void KORefreshAutoNormalFooter::setTitle(const QString& title, int state) {
    m_titles[state] = title;
    if (state == m_state)
        m_stateLabel->setText(title);
}

void KORefreshAutoNormalFooter::setState(int state) {
    m_state = state;
    m_stateLabel->setText(m_titles.value(state));
}

bool KORefreshAutoNormalFooter::hiddenByOwner() const {
    // A footer the owner hid offers no loading; one that was never placed still does.
    return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void KORefreshAutoNormalFooter::attachToTableView(KTTableView* table) {
    m_table = table;
    table->setTableFooterView(this);
    connect(table, &KTScrollView::didScroll, this, [this](QPointF offset) {
        if (!m_table || hiddenByOwner())
            return;
        const double end = m_table->maximumContentOffset().y();
        // An end of 0 means the content fits, where any offset would count as the end; such lists
        // load by tap. The 1 of slack absorbs fractions: with an end of 500, 499 is enough.
        if (end > 0 && offset.y() >= end - 1)
            beginRefreshing();
    });
}

void KORefreshAutoNormalFooter::attachToScrollArea(QAbstractScrollArea* area) {
    m_area = area;
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &KORefreshAutoNormalFooter::scrolled);
}

void KORefreshAutoNormalFooter::scrolled(int value) {
    if (!m_area || hiddenByOwner())
        return;
    QScrollBar* bar = m_area->verticalScrollBar();
    if (bar->maximum() > 0 && value >= bar->maximum())
        beginRefreshing();
}

void KORefreshAutoNormalFooter::mousePressEvent(QMouseEvent* event) {
    // Only the text is the button; the room below it is the list's end.
    m_pressed = event->button() == Qt::LeftButton && event->position().y() < kFooterTextHeight;
    // Accepting the press makes this widget the receiver of the matching release.
    event->accept();
}

void KORefreshAutoNormalFooter::mouseReleaseEvent(QMouseEvent* event) {
    // A tap loads as the idle text offers: a first page too short to scroll still reaches the next.
    const bool tapped =
        m_pressed && QRect(0, 0, width(), kFooterTextHeight).contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tapped)
        beginRefreshing();
}

void KORefreshAutoNormalFooter::beginRefreshing() {
    if (m_state != RefreshStateIdle)
        return;
    // The state changes before the block runs, so a block that finishes at once can already call
    // endRefreshing, and scrolling it causes cannot start a second load.
    setState(RefreshStateRefreshing);
    if (m_block)
        m_block();
}

void KORefreshAutoNormalFooter::endRefreshing() {
    // A late call after endRefreshingWithNoMoreData changes nothing, so the footer stays closed.
    if (m_state == RefreshStateRefreshing)
        setState(RefreshStateIdle);
}

void KORefreshAutoNormalFooter::endRefreshingWithNoMoreData() {
    setState(RefreshStateNoMoreData);
}

void KORefreshAutoNormalFooter::resetNoMoreData() {
    if (m_state == RefreshStateNoMoreData)
        setState(RefreshStateIdle);
}
