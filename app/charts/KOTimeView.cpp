/*
 * Places up to five elapsed-time labels along an axis of fixed length and moves them left as
 * cooking goes on. A table of buckets picks the texts and tick interval for an elapsed time;
 * showLabelsWithTimeNow turns them into target offsets, and either layoutNow puts the labels there
 * at once or animateLayout glides them there through timed calls to glideStep. Targets must be set
 * before either layout call, since both read m_target. Positions stay fractional in m_shown and
 * are rounded to whole pixels when applyShown sets the label geometry.
 */
#include "KOTimeView.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "KTPhoneProfile.h"
#include "KTScheduler.h"
#include "charts/KOChartFonts.h"

namespace {
constexpr double kFadeWidth = 15;
constexpr double kAxisHeight = 40;
constexpr double kLabelWidth = 60;
constexpr qint64 kGlideMs = 1000;
constexpr qint64 kRegroupShowDelayMs = 100;
constexpr qint64 kNoBucketFrom = 86400;

// key is the bucket's start in minutes, interval the seconds between its ticks, and texts the tick
// labels from left to right.
struct Bucket {
    const char* key;
    qint64 interval;
    QStringList texts;
};

// Entries must stay in ascending order of start, because keyFromeTimeNow scans from the back and
// takes the first start not above the time. Each needs one to five texts: the spacing divides by
// their count, and there are five labels.
const std::vector<Bucket>& buckets() {
    static const std::vector<Bucket> table = [] {
        auto t = [](std::initializer_list<const char*> list) {
            QStringList out;
            for (const char* s : list)
                out << QString::fromLatin1(s);
            return out;
        };
        return std::vector<Bucket>{
            {"0", 60, t({""})},
            {"1", 60, t({"1:00"})},
            {"2", 60, t({"1:00", "2:00"})},
            {"3", 60, t({"1:00", "2:00", "3:00"})},
            {"4", 60, t({"1:00", "2:00", "3:00", "4:00"})},
            {"5", 60, t({"1:00", "2:00", "3:00", "4:00", "5:00"})},
            {"6", 120, t({"2:00", "4:00", "6:00"})},
            {"8", 120, t({"2:00", "4:00", "6:00", "8:00"})},
            {"10", 300, t({"5:00", "10:00"})},
            {"15", 300, t({"5:00", "10:00", "15:00"})},
            {"20", 300, t({"5:00", "10:00", "15:00", "20:00"})},
            {"25", 600, t({"10:00", "20:00"})},
            {"30", 600, t({"10:00", "20:00", "30:00"})},
            {"40", 600, t({"10:00", "20:00", "30:00", "40:00"})},
            {"50", 1200, t({"20:00", "40:00"})},
            {"60", 1200, t({"00:20:00", "00:40:00", "1:00:00"})},
            {"120", 3600, t({"1:00:00", "2:00:00"})},
            {"180", 3600, t({"1:00:00", "2:00:00", "3:00:00"})},
            {"240", 3600, t({"1:00:00", "2:00:00", "3:00:00", "4:00:00"})},
            {"300", 3600, t({"1:00:00", "2:00:00", "3:00:00", "4:00:00", "5:00:00"})},
            {"360", 7200, t({"2:00:00", "4:00:00", "6:00:00"})},
            {"480", 7200, t({"2:00:00", "4:00:00", "6:00:00", "8:00:00"})},
            {"600", 18000, t({"5:00:00", "10:00:00"})},
            {"900", 18000, t({"5:00:00", "10:00:00", "15:00:00"})},
            {"1200", 18000, t({"5:00:00", "10:00:00", "15:00:00", "20:00:00"})},
        };
    }();
    return table;
}

// The seconds at which visible labels start to mark different moments: there the labels are
// rebuilt in place instead of gliding.
bool isRegroupSecond(qint64 t) {
    // Each case is the start of a bucket in the table (360 s is bucket "6", 36000 s is bucket
    // "600"), so a change to the table's starts needs a matching change here.
    switch (t) {
    case 360:
    case 600:
    case 1500:
    case 3000:
    case 7200:
    case 21600:
    case 36000:
        return true;
    default:
        return false;
    }
}

// The two end fades, drawn above the labels.
class KOTimeFadeView : public QWidget {
public:
    KOTimeFadeView(QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour) {
        // The overlay covers the whole axis, so without this it would take the mouse events meant
        // for what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor clear = m_colour;
        clear.setAlphaF(0);
        QLinearGradient left(0, 0, kFadeWidth, 0);
        left.setColorAt(0, m_colour);
        left.setColorAt(1, clear);
        p.fillRect(QRectF(0, 0, kFadeWidth, kAxisHeight), left);
        // At the axis's own right end, where the labels enter.
        const double end = width();
        QLinearGradient right(end - kFadeWidth, 0, end, 0);
        right.setColorAt(0, clear);
        right.setColorAt(1, m_colour);
        p.fillRect(QRectF(end - kFadeWidth, 0, kFadeWidth, kAxisHeight), right);
    }

private:
    QColor m_colour;
};
} // namespace

const QStringList& KOTimeView::keysArray() {
    static const QStringList keys = [] {
        QStringList out;
        for (const auto& b : buckets())
            out << QString::fromLatin1(b.key);
        return out;
    }();
    return keys;
}

const QHash<QString, QStringList>& KOTimeView::timeDict() {
    static const QHash<QString, QStringList> dict = [] {
        QHash<QString, QStringList> out;
        for (const auto& b : buckets())
            out.insert(QString::fromLatin1(b.key), b.texts);
        return out;
    }();
    return dict;
}

const QHash<QString, qint64>& KOTimeView::distanceFormKey() {
    static const QHash<QString, qint64> dict = [] {
        QHash<QString, qint64> out;
        for (const auto& b : buckets())
            out.insert(QString::fromLatin1(b.key), b.interval);
        return out;
    }();
    return dict;
}

// Scans from the latest bucket down and returns the first whose start has been reached: at 700 s,
// 15 minutes (900 s) is too late and 10 minutes (600 s) fits, giving "10".
QString KOTimeView::keyFromeTimeNow(qint64 timeNow) {
    if (timeNow >= kNoBucketFrom)
        return {};
    const auto& table = buckets();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        const qint64 start = QByteArray(it->key).toLongLong() * 60;
        if (timeNow >= start)
            return QString::fromLatin1(it->key);
    }
    // Only a negative time gets here, as bucket "0" starts at 0 s.
    return QStringLiteral("0");
}

KOTimeView::KOTimeView(const KOTimeViewConfig& config, QWidget* parent) : QWidget(parent), m_config(config) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_length = KTPhoneProfile::current().width - m_config.leftOffset - m_config.rightOffset;
    const QColor textColour = m_config.textColor.isValid() ? m_config.textColor : QColor(Qt::white);
    for (size_t i = 0; i < m_labels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFont(KORubikLightFont(14));
        label->setStyleSheet(
            QStringLiteral("color:%1; background:transparent;").arg(textColour.name(QColor::HexArgb)));
        label->hide();
        m_labels[i] = label;
        m_leftDis[i] = m_length;
        m_target[i] = m_length;
        m_shown[i] = m_length;
    }
    const QColor fade = m_config.gradientColor.isValid() ? m_config.gradientColor : QColor(Qt::white);
    m_fades = new KOTimeFadeView(fade, this);
    m_fades->raise();
    applyShown();
}

void KOTimeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_fades->setGeometry(0, 0, width(), int(kAxisHeight));
    applyShown();
}

void KOTimeView::applyShown() {
    for (size_t i = 0; i < m_labels.size(); ++i) {
        QLabel* label = m_labels[i];
        // 60 points hold a minutes label; an hours label ("00:20:00") is wider in our face, and
        // its box grows so the last digit is not cut.
        // A label wider than the margin beyond the plot's end (the newest hour, "10:00:00") waits
        // at the axis's right edge until its moment has glided far enough in to hold it whole.
        const QSize hint = label->sizeHint();
        const int boxWidth = qMax(int(kLabelWidth), hint.width());
        const int textEnd = int(std::lround(m_shown[i])) + hint.width();
        // With a width of 300, a 50-wide text at 290 would end at 340, so it is moved 40 left to
        // 250.
        const int left = int(std::lround(m_shown[i])) - qMax(0, textEnd - width());
        label->setGeometry(left, (height() - hint.height()) / 2, boxWidth, hint.height());
    }
}

void KOTimeView::setTargets(const std::array<double, 5>& lefts) {
    m_target = lefts;
}

bool KOTimeView::isLayoutAnimating() const {
    return m_glideMs > 0 && KTScheduler::shared().now() - m_glideStart < m_glideMs;
}

// Reads the glide at the current clock time, as m_shown is only refreshed at steps and can lag
// between them.
double KOTimeView::labelShownLeft(int i) const {
    return shownAt(KTScheduler::shared().now())[size_t(i)];
}

// Interpolates linearly: a glide from 200 to 180 over 1000 ms stands at 195 after 250 ms. Once the
// time is up it returns the target itself, free of rounding error.
std::array<double, 5> KOTimeView::shownAt(qint64 now) const {
    if (m_glideMs <= 0)
        return m_shown;
    const double t = qBound(0.0, double(now - m_glideStart) / double(m_glideMs), 1.0);
    if (t >= 1)
        return m_glideTo;
    std::array<double, 5> at{};
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = m_glideFrom[i] + (m_glideTo[i] - m_glideFrom[i]) * t;
    return at;
}

void KOTimeView::layoutNow() {
    // Ends a running glide first: while m_glideMs is above 0, shownAt follows the glide and
    // ignores m_shown.
    m_glideMs = 0;
    m_glideTimer.cancel();
    m_shown = m_target;
    applyShown();
}

void KOTimeView::animateLayout(qint64 durationMs) {
    if (durationMs <= 0) {
        layoutNow();
        return;
    }
    // Linear, so one update a second glides on from where the last one stands.
    const qint64 now = KTScheduler::shared().now();
    // Must come before the fields below change, since shownAt reads the old glide's end, start and
    // length to find where the labels stand.
    m_glideFrom = shownAt(now);
    m_glideTo = m_target;
    m_glideStart = now;
    m_glideMs = durationMs;
    glideStep();
}

void KOTimeView::glideStep() {
    const qint64 now = KTScheduler::shared().now();
    const qint64 end = m_glideStart + m_glideMs;
    // Taken before m_glideMs is cleared, so that the last step stores the glide's exact end
    // positions.
    m_shown = shownAt(now);
    applyShown();
    if (now >= end) {
        m_glideMs = 0;
        m_glideTimer.cancel();
        return;
    }
    // The labels stand on whole pixels and glide a pixel or so a second: the next step is when
    // the first of them reaches its next pixel (or the glide ends), not every display frame.
    qint64 next = end;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const double distance = m_glideTo[i] - m_glideFrom[i];
        if (distance == 0)
            continue;
        const double pixel = double(std::lround(m_shown[i]));
        const double edge = distance > 0 ? pixel + 0.5 : pixel - 0.5;
        const double at = double(m_glideStart) + double(m_glideMs) * (edge - m_glideFrom[i]) / distance;
        // A label going from 100 to 98 in 1000 ms crosses 99.5 after 250 ms. lround takes 99.5 up
        // to 100, so a step at exactly 250 ms still shows pixel 100 and computes 250 again; the
        // floor of now + 1 moves the next step to 251 ms instead of repeating at once.
        next = qMin(next, qMax(now + 1, qint64(std::ceil(at))));
    }
    m_glideTimer = KTScheduler::shared().after(
        next - now, [this] { glideStep(); }, this);
}

// Spacing starts at L/n and shrinks towards L/(n+1) over one interval, so a bucket lasting one
// interval hands over without a jump to one with one more label. With L = 300 in bucket "2" (n =
// 2, 60 s), spacing is 150 at 120 s, 125 at 150 s (labels at 125 and 250) and 100 at 180 s, which
// is where bucket "3" begins.
void KOTimeView::showLabelsWithTimeNow(qint64 timeNow) {
    const QString key = keyFromeTimeNow(timeNow);
    if (key.isNull())
        return; // no bucket from 24 hours on: everything stays as it is
    const double base = key.toDouble() * 60.0;
    const QStringList texts = timeDict().value(key);
    const int n = int(texts.size());
    const double d = double(distanceFormKey().value(key));
    const double L = m_length;
    const double spacing = L / n;
    const double rate = (L / n - L / (n + 1)) / d;
    const double shift = rate * (double(timeNow) - base);

    std::array<double, 5> lefts{};
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const int index = int(i) + 1;
        m_leftDis[i] = L;
        if (index <= n) {
            m_labels[i]->show();
            m_labels[i]->setText(texts[index - 1]);
            m_leftDis[i] = index * spacing;
            // Label k moves k times the shift, which keeps the gaps between labels equal.
            lefts[i] = m_leftDis[i] - index * shift;
        } else {
            m_labels[i]->hide();
            m_labels[i]->setText(QString());
            // Unused labels are parked at L, so that the next one to appear enters from the right
            // end.
            lefts[i] = m_leftDis[i];
        }
    }
    setTargets(lefts);
}

void KOTimeView::updateTimeNow(qint64 timeNow, bool animation) {
    show();
    if (animation) {
        updateTimeNow(timeNow);
        return;
    }
    showLabelsWithTimeNow(timeNow);
    layoutNow();
}

void KOTimeView::updateTimeNow(qint64 timeNow) {
    const double L = m_length;
    if (timeNow < 60) {
        // Before the first minute the labels wait just beyond the right end.
        m_leftDis.fill(L);
        setTargets({L, L, L, L, L});
        layoutNow();
        return;
    }
    if (isRegroupSecond(timeNow)) {
        const QString key = keyFromeTimeNow(timeNow);
        const QStringList texts = timeDict().value(key);
        const int n = int(texts.size());
        std::array<double, 5> lefts{L, L, L, L, L};
        for (size_t i = 0; i < m_labels.size(); ++i) {
            m_labels[i]->hide();
            if (int(i) < n) {
                m_labels[i]->setText(texts[qsizetype(i)]);
                // These are the same places showLabelsWithTimeNow gives at a bucket's start, when
                // no time has passed in it and the shift is 0.
                lefts[i] = double(i + 1) * L / n;
            }
        }
        m_leftDis = lefts;
        setTargets(lefts);
        layoutNow();
        // The new set appears a moment later, after the old one has gone, so nothing is seen
        // jumping. The step runs even if the axis was hidden meanwhile; it only touches labels.
        QPointer<KOTimeView> self(this);
        KTScheduler::shared().after(kRegroupShowDelayMs, [self, n] {
            if (!self)
                return;
            for (int i = 0; i < n && i < 5; ++i)
                self->m_labels[size_t(i)]->show();
        });
        return;
    }
    // From 24 hours on the targets stay as they were, so the glide below only runs towards the
    // last ones set.
    if (timeNow < kNoBucketFrom)
        showLabelsWithTimeNow(timeNow);
    animateLayout(kGlideMs);
}
