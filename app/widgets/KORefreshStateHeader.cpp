/*
 * Turns the offset of a scroll view into the states idle, pulling and refreshing, and keeps the
 * header placed above the content. Scroll and drag signals choose the state, and setState carries
 * out its effects: title, stored time, and a viewport margin that is animated open for a refresh
 * and closed after it. The refreshing block runs when the opening animation is done, and the owner
 * must call endRefreshing to return to idle. A concrete subclass has to call setUp from its own
 * constructor, since the base constructor cannot reach its hooks.
 */
#include "widgets/KORefreshStateHeader.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>

#include "KTAnimator.h"
#include "KTFont.h"
#include "KTScheduler.h"
#include "KTScrollView.h"
#include "KTUserDefaults.h"

namespace {
QLabel* makeLabel(QWidget* parent, double pointSize) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(KTFont::regular(pointSize));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x8A, 0x8A, 0x8A));
    label->setPalette(pal);
    return label;
}

// QAbstractScrollArea lets only its subclasses set the viewport margins, and the header works on
// any scroll view of the kit; the room it keeps above the content while refreshing is such a
// margin. A pointer to the inherited member names it without reaching into private state.
struct ViewportMarginsAccess : QAbstractScrollArea {
    using QAbstractScrollArea::setViewportMargins;
};
void setViewportMargins(QAbstractScrollArea* area, const QMargins& margins) {
    // The setter is overloaded, so the cast picks the version that takes QMargins.
    constexpr auto setter = static_cast<void (QAbstractScrollArea::*)(const QMargins&)>(
        &ViewportMarginsAccess::setViewportMargins);
    (area->*setter)(margins);
}

// Keeps the header in place while the scroll view resizes or lays out its viewport again.
class ScrollViewWatcher : public QObject {
public:
    ScrollViewWatcher(QObject* parent, std::function<void()> changed)
        : QObject(parent), m_changed(std::move(changed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
            event->type() == QEvent::LayoutRequest)
            m_changed();
        // The event is only observed: the base filter returns false and the watched widget still
        // handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};
} // namespace

QString KORefreshStateHeader::defaultLastUpdatedTimeKey() {
    return QStringLiteral("KORefreshHeaderLastUpdatedTimeKey");
}

QString KORefreshStateHeader::lastUpdatedTimeKeyForList(const QString& list) {
    return defaultLastUpdatedTimeKey() + QLatin1Char('.') + list;
}

KORefreshStateHeader::KORefreshStateHeader(QWidget* parent)
    : QWidget(parent), m_stateLabel(makeLabel(this, 14)), m_lastUpdatedTimeLabel(makeLabel(this, 12)) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(width(), HeaderHeight);
}

KORefreshStateHeader::~KORefreshStateHeader() {
    // The inset animation's callbacks capture this, so it must not outlive the header.
    KTAnimator::stopAll(this);
}

void KORefreshStateHeader::setUp() {
    // Titles and time come before the placement, because a subclass may measure the texts to place
    // its own parts.
    prepare();
    m_stateLabel->setText(title(m_state));
    setLastUpdatedTimeKey(defaultLastUpdatedTimeKey());
    placeSubviews();
}

void KORefreshStateHeader::prepare() {}

void KORefreshStateHeader::setTitle(const QString& title, int state) {
    m_titles[state] = title;
    if (state == m_state)
        m_stateLabel->setText(title);
}

double KORefreshStateHeader::textWidth(const QLabel* label) {
    if (label->text().isEmpty())
        return 0;
    return QFontMetricsF(label->font()).horizontalAdvance(label->text());
}

void KORefreshStateHeader::placeSubviews() {
    // isHidden is used rather than isVisible: labels of a header not yet on screen are not
    // visible, but still need their places.
    const bool stateShown = !m_stateLabel->isHidden();
    const bool timeShown = !m_lastUpdatedTimeLabel->isHidden();
    if (stateShown && timeShown) {
        const int half = height() / 2;
        m_stateLabel->setGeometry(0, 0, width(), half);
        // The lower label takes the remainder, so odd heights lose no pixel: 54 splits into 27 and
        // 27, 55 into 27 and 28.
        m_lastUpdatedTimeLabel->setGeometry(0, half, width(), height() - half);
    } else if (stateShown) {
        m_stateLabel->setGeometry(rect());
    } else if (timeShown) {
        m_lastUpdatedTimeLabel->setGeometry(rect());
    }
}

void KORefreshStateHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSubviews();
}

QDateTime KORefreshStateHeader::lastUpdatedTime() const {
    if (m_lastUpdatedTimeKey.isEmpty())
        return {};
    return KTUserDefaults::standard().object(m_lastUpdatedTimeKey).toDateTime();
}

void KORefreshStateHeader::setLastUpdatedTimeKey(const QString& key) {
    // The key is kept even while the label is hidden, since finished refreshes are stored under it
    // either way.
    m_lastUpdatedTimeKey = key;
    if (m_lastUpdatedTimeLabel->isHidden())
        return;
    const QDateTime time = lastUpdatedTime();
    if (m_timeText)
        m_lastUpdatedTimeLabel->setText(m_timeText(time));
    else
        m_lastUpdatedTimeLabel->setText(time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                       : QString());
}

void KORefreshStateHeader::setState(int state) {
    if (state == m_state)
        return;
    const int old = m_state;
    // Set before anything below runs, because the placement, the callbacks and the listeners read
    // the new state.
    m_state = state;
    m_stateLabel->setText(title(state));
    // Only a finished refresh is recorded; a pull that falls back to idle leaves the stored time
    // alone.
    if (state == RefreshStateIdle && old == RefreshStateRefreshing) {
        // The refresh finished: remember when, and give the room back to the content.
        KTUserDefaults::standard().setObject(m_lastUpdatedTimeKey,
                                             QDateTime::fromMSecsSinceEpoch(KTScheduler::shared().wallNow()));
        setTopInset(0, SlowAnimationMs, {});
    } else if (state == RefreshStateRefreshing) {
        // The block runs once the header has settled in sight.
        setTopInset(HeaderHeight, FastAnimationMs, [this] {
            // The refresh may have been ended while the header was still moving into place; the
            // block is then skipped.
            if (m_state == RefreshStateRefreshing && m_block)
                m_block();
        });
    }
    // Has to follow the store above so that the line shows the new time. The call is virtual, so a
    // subclass applies its own format.
    setLastUpdatedTimeKey(m_lastUpdatedTimeKey);
    placeSubviews();
    emit refreshStateChanged(state);
}

void KORefreshStateHeader::beginRefreshing() {
    if (m_state != RefreshStateRefreshing)
        setState(RefreshStateRefreshing);
}

void KORefreshStateHeader::endRefreshing() {
    // Ending a refresh that is not running is ignored, so no false time is stored and a pull in
    // progress is not reset.
    if (m_state == RefreshStateRefreshing)
        setState(RefreshStateIdle);
}

void KORefreshStateHeader::attachToScrollView(KTScrollView* scrollView) {
    // Without this the former view's scrolling would still drive the state, and attaching the same
    // view twice would connect its signals twice.
    if (m_scrollView)
        disconnect(m_scrollView, nullptr, this, nullptr);
    m_scrollView = scrollView;
    if (!scrollView)
        return;
    // As a child of the scroll view itself, not of its content, the header can lie outside the
    // viewport in the room the margin opens. The scroll view now owns it, and reparenting hides
    // it, hence the show below.
    setParent(scrollView);
    // A list too short to scroll, or empty, is still pulled down to refresh.
    scrollView->setAlwaysBounceVertical(true);
    connect(scrollView, &KTScrollView::didScroll, this, [this](QPointF offset) {
        scrollViewDidScroll(offset, m_scrollView && m_scrollView->isDragging());
    });
    connect(scrollView, &KTScrollView::didEndDragging, this, [this](bool) { scrollViewDidEndDragging(); });
    auto* watcher = new ScrollViewWatcher(this, [this] { placeInScrollView(); });
    scrollView->installEventFilter(watcher);
    // The viewport is watched too, because a change of margins moves it without resizing the
    // scroll view.
    scrollView->viewport()->installEventFilter(watcher);
    placeInScrollView();
    show();
    raise();
}

void KORefreshStateHeader::placeInScrollView() {
    if (!m_scrollView)
        return;
    // The header's bottom edge follows the top of the content wherever it is drawn now, the
    // bounce included. While the list keeps room for it, it stays in that room however far the
    // rows are scrolled underneath.
    QWidget* viewport = m_scrollView->viewport();
    // With the viewport at 0 and the content at rest the header sits at -54, just out of sight;
    // content drawn 60 lower puts it at 6. During a refresh the margin moves the viewport to 54,
    // so the header rests at 0.
    const int contentTop = viewport->y() + (m_topInset > 0 ? 0 : m_scrollView->contentWidget()->y());
    setGeometry(0, contentTop - HeaderHeight, m_scrollView->width(), HeaderHeight);
    raise();
    // The strip uncovered above the content shows the list's own background, as the rows do.
    if (viewport->autoFillBackground()) {
        const QColor background = viewport->palette().color(QPalette::Window);
        // This runs on every scroll step, so the palette is touched only when the colour really
        // differs.
        if (!m_scrollView->autoFillBackground() ||
            m_scrollView->palette().color(QPalette::Window) != background) {
            QPalette pal = m_scrollView->palette();
            pal.setColor(QPalette::Window, background);
            m_scrollView->setPalette(pal);
            m_scrollView->setAutoFillBackground(true);
        }
    }
}

void KORefreshStateHeader::setTopInset(double inset, qint64 durationMs, std::function<void()> done) {
    QPointer<KTScrollView> view = m_scrollView;
    // Starting from the current inset lets an interrupted move turn round without a jump: a
    // refresh ended at 30 closes from 30 to 0. With no scroll view the value still runs and done
    // is still called.
    KTAnimator::value(
        this, "topInset", m_topInset, inset, durationMs, KTTiming::easeInOut(),
        [this, view](double value) {
            // Updated before the margins, whose change can trigger the watcher and with it a
            // placement that reads this value.
            m_topInset = value;
            if (!view)
                return;
            setViewportMargins(view, QMargins(0, qRound(value), 0, 0));
            placeInScrollView();
        },
        [done = std::move(done)](bool) {
            if (done)
                done();
        });
}

void KORefreshStateHeader::scrollViewDidScroll(const QPointF& offset, bool dragging) {
    placeInScrollView();
    if (m_state == RefreshStateRefreshing)
        return;
    const double pulled = -offset.y();
    if (dragging) {
        // An offset of -54 reaches the pulling state and -53 falls back to idle. Only a drag can
        // enter it, so a bounce from momentum does not start a refresh.
        if (m_state == RefreshStateIdle && pulled >= HeaderHeight)
            setState(RefreshStatePulling);
        else if (m_state == RefreshStatePulling && pulled < HeaderHeight)
            setState(RefreshStateIdle);
    } else if (m_state == RefreshStatePulling) {
        // The content is moving with no finger on it, so it was let go while pulled far enough.
        // The end-of-drag signal leads to the same call, and whichever comes second finds the
        // refresh running.
        beginRefreshing();
    }
}

void KORefreshStateHeader::scrollViewDidEndDragging() {
    if (m_state == RefreshStatePulling)
        beginRefreshing();
}
