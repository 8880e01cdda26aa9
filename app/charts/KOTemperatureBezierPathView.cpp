#include "KOTemperatureBezierPathView.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <climits>
#include <cmath>

#include "KTPhoneProfile.h"
#include "charts/KOChartFonts.h"
#include "charts/KOCurveMarkerView.h"
#include "charts/KOTimeView.h"

namespace {
const QColor kOvenColour(255, 63, 0);
const QColor kProbeColour(255, 149, 0);
const QColor kDefaultGrey = QColor::fromRgbF(0.6f, 0.6f, 0.6f);
const QColor kDefaultGrid(238, 238, 238);
constexpr double kLayerHeight = 305; // the chart's height in its panel
constexpr double kLineWidth = 2.5;
constexpr double kHairline = 0.5;
constexpr int kGranularity = 20;
constexpr double kMarkerSize = 30;
constexpr double kTimeAxisHeight = 40;
// Up to this many points every segment gets the full twenty samples; beyond it, one sample per
// two points of length is as smooth as the screen can show.
constexpr qsizetype kExactSamplingPoints = 400;
constexpr double kDenseSampleSpacing = 2.0;

// The segments of a path that come within reach of x = edge (a stroke's half width included),
// as separate short runs: all that the cover over the right margin can change.
QPainterPath partNear(const QPainterPath& path, double edge) {
    QPainterPath out;
    if (path.boundingRect().right() < edge - kLineWidth)
        return out;
    bool open = false;
    for (int i = 1; i < path.elementCount(); ++i) {
        const auto a = path.elementAt(i - 1);
        const auto b = path.elementAt(i);
        if (b.isMoveTo() || qMax(a.x, b.x) < edge - kLineWidth) {
            open = false;
            continue;
        }
        if (!open)
            out.moveTo(a.x, a.y);
        out.lineTo(b.x, b.y);
        open = true;
    }
    return out;
}

QColor orDefault(const QColor& c, const QColor& fallback) {
    return c.isValid() ? c : fallback;
}

// A degree value as plain decimal text: whole numbers without decimals.
QString plainNumber(double v) {
    return QString::number(v, 'g', 12);
}

// "temp" read as a whole number of degrees, also from its text ("180.7" -> 180).
int integerTemp(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) {
        const QString s = v.toString().trimmed();
        int end = 0;
        if (end < s.size() && (s[end] == u'-' || s[end] == u'+'))
            ++end;
        while (end < s.size() && s[end].isDigit())
            ++end;
        d = s.left(end).toDouble(&ok);
        if (!ok)
            d = 0;
    }
    if (!std::isfinite(d))
        return 0;
    return int(qBound(double(INT_MIN), std::trunc(d), double(INT_MAX)));
}

bool present(const QVariantMap& item, const QString& key) {
    const auto it = item.constFind(key);
    return it != item.constEnd() && it->isValid() && !it->isNull();
}
} // namespace

KOTemperatureBezierPathView::KOTemperatureBezierPathView(std::shared_ptr<KOBezierPathConfig> config,
                                                         QWidget* parent)
    : QWidget(parent), m_config(config ? std::move(config) : std::make_shared<KOBezierPathConfig>()) {
    viewsLayout();
}

KOTemperatureBezierPathView::~KOTemperatureBezierPathView() = default;

KOTemperaturePoints KOTemperatureBezierPathView::pointsFromJson(const QJsonArray& array) {
    KOTemperaturePoints out;
    out.reserve(array.size());
    for (const auto& v : array)
        out.push_back(v.toObject().toVariantMap());
    return out;
}

// ---- data ----

KOTemperatureBezierPathView::Reading KOTemperatureBezierPathView::parseReading(const QVariantMap& item) {
    Reading r;
    r.temp = integerTemp(item.value(QStringLiteral("temp")));
    if (present(item, QStringLiteral("timeNow"))) {
        r.kind = TimeKindTimeNow;
        r.time = item.value(QStringLiteral("timeNow")).toDouble();
    } else if (present(item, QStringLiteral("timestamp"))) {
        r.kind = TimeKindTimestamp;
        r.time = item.value(QStringLiteral("timestamp")).toDouble();
    }
    return r;
}

void KOTemperatureBezierPathView::assignPoints(Curve& curve, const KOTemperaturePoints& points) {
    if (points.isSharedWith(curve.source) && points.size() == curve.source.size())
        return; // the very list we hold
    // Owners hand over the whole list after appending to it. When the old list is still its
    // prefix (the items are shared or equal), only the new tail is parsed and added.
    const KOTemperaturePoints& held = curve.source;
    const qsizetype old = held.size();
    bool isAppend = points.size() >= old && qsizetype(curve.readings.size()) == old;
    for (qsizetype i = old - 1; isAppend && i >= 0; --i) {
        if (!points[i].isSharedWith(held[i]) && points[i] != held[i])
            isAppend = false;
    }
    if (!isAppend) {
        curve.readings.clear();
        // A buffer of our own: sharing the owner's would make its next append copy every
        // reading.
        curve.source = KOTemperaturePoints(points.cbegin(), points.cend());
    } else {
        for (qsizetype i = old; i < points.size(); ++i)
            curve.source.push_back(points[i]);
    }
    curve.readings.reserve(size_t(curve.source.size()));
    for (qsizetype i = qsizetype(curve.readings.size()); i < curve.source.size(); ++i)
        curve.readings.push_back(parseReading(std::as_const(curve.source)[i]));
}

void KOTemperatureBezierPathView::setOvenTempsArray(const KOTemperaturePoints& points) {
    assignPoints(m_oven, points);
}

void KOTemperatureBezierPathView::setProbeTempsArray(const KOTemperaturePoints& points) {
    assignPoints(m_probe, points);
}

void KOTemperatureBezierPathView::appendOvenTemp(const QVariantMap& point) {
    m_oven.source.push_back(point);
    m_oven.readings.push_back(parseReading(point));
}

void KOTemperatureBezierPathView::appendProbeTemp(const QVariantMap& point) {
    m_probe.source.push_back(point);
    m_probe.readings.push_back(parseReading(point));
}

void KOTemperatureBezierPathView::removeLastOvenTemp() {
    if (m_oven.source.isEmpty())
        return;
    m_oven.source.removeLast();
    m_oven.readings.resize(m_oven.source.size());
}

void KOTemperatureBezierPathView::removeLastProbeTemp() {
    if (m_probe.source.isEmpty())
        return;
    m_probe.source.removeLast();
    m_probe.readings.resize(m_probe.source.size());
}

// ---- owner calls ----

void KOTemperatureBezierPathView::updateTimeNow(qint64 timeNow, bool animation) {
    m_timeNow = timeNow;
    if (timeNow == 0) {
        m_oven = Curve();
        m_probe = Curve();
    }
    scheduleRedraw();
    m_timeView->updateTimeNow(timeNow, animation);
}

void KOTemperatureBezierPathView::updateTempUnit(qint64 unit) {
    if (unit == m_config->tempUnit)
        return;
    m_config->tempUnit = unit;
    m_config->endAxisYValue = unit == 1 ? 500 : 250;
    m_config->axisYStepValue = unit == 1 ? 100 : 50;
    scheduleRedraw();
}

void KOTemperatureBezierPathView::stopAnimation() {
    scheduleRedraw();
    m_timeView->hide();
}

void KOTemperatureBezierPathView::setRecordData(bool recordData) {
    m_recordData = recordData;
    if (recordData) {
        delete m_ovenLabel;
        delete m_probeLabel;
    }
}

void KOTemperatureBezierPathView::scheduleRedraw() {
    ++m_redrawRequests;
    m_dirty = true;
    update();
}

// ---- geometry ----

int KOTemperatureBezierPathView::axisYLineCount() const {
    const double span = std::trunc(m_config->endAxisYValue - m_config->startAxisYValue);
    const double step = std::trunc(m_config->axisYStepValue);
    // A step below one degree would divide by zero or ask for endless lines: no grid at all.
    if (!std::isfinite(span) || !std::isfinite(step) || span <= 0 || step < 1)
        return 0;
    const qint64 r = qint64(qMin(span, 1e9));
    const qint64 s = qint64(step);
    const qint64 n = r / s + 1 + (r % s > 0 ? 1 : 0);
    return int(qMin<qint64>(n, 10000));
}

double KOTemperatureBezierPathView::convertPointY(double heightAboveBase) const {
    return height() - m_config->moveAxisY - heightAboveBase;
}

KOTemperatureBezierPathView::Mapping KOTemperatureBezierPathView::mapping() const {
    const auto& c = *m_config;
    Mapping m;
    const double W = width(), H = height();
    m.plotLeft = c.moveLeftAxisX + c.checkLeftAxisX;
    m.plotRight = W - c.moveRightAxisX - c.checkRightAxisX;
    m.baseY = H - c.moveAxisY;
    const int n = axisYLineCount();
    const double top = (n - 1) * c.axisYStepValue;
    const double range = top - c.startAxisYValue;
    m.pixelsPerDegree = range > 0 ? (H - 2 * c.moveAxisY) / range : 0;
    const double plotWidth = W - c.moveLeftAxisX - c.moveRightAxisX - c.checkLeftAxisX - c.checkRightAxisX;
    m.pixelsPerSecond = m_timeNow > 0 ? plotWidth / double(m_timeNow) : 0;
    if (!m_oven.readings.empty() && m_oven.readings.front().kind == TimeKindTimestamp)
        m.referenceSeconds = m_oven.readings.front().time / 1000.0;
    return m;
}

QPointF KOTemperatureBezierPathView::mapReading(const Reading& r, const Mapping& m) const {
    double seconds = 0;
    switch (r.kind) {
    case TimeKindTimeNow:
        seconds = r.time;
        break;
    case TimeKindTimestamp:
        seconds = r.time / 1000.0 - m.referenceSeconds;
        break;
    case TimeKindNone:
        seconds = -m.referenceSeconds; // time 0
        break;
    }
    double x = m.pixelsPerSecond * seconds + m.plotLeft;
    if (x > m.plotRight)
        x = m.plotRight;
    // Readings without a usable time would otherwise land far left of the plot, outside it.
    if (x < m.plotLeft)
        x = m.plotLeft;
    return {x, m.baseY - m.pixelsPerDegree * r.temp};
}

QList<QPointF> KOTemperatureBezierPathView::pointFromDataArray(const KOTemperaturePoints& points,
                                                               bool isProbe) const {
    const Mapping m = mapping();
    QList<QPointF> out;
    out.reserve(points.size() + 1);
    for (const auto& item : points)
        out.push_back(mapReading(parseReading(item), m));
    if (!isProbe && out.size() == 1)
        out.push_back(QPointF(m.plotRight, out.front().y())); // a lone reading: a flat line to now
    return out;
}

KOTemperatureBezierPathView::Shape KOTemperatureBezierPathView::curveShape(const Curve& curve, bool isProbe,
                                                                           const Mapping& m) const {
    const auto& readings = curve.readings;
    Shape shape;
    const double plotWidth = qMax(1.0, m.plotRight - m.plotLeft);
    if (double(readings.size()) <= 2 * plotWidth) {
        QList<QPointF> points;
        points.reserve(qsizetype(readings.size()) + 1);
        for (const auto& r : readings)
            points.push_back(mapReading(r, m));
        if (!isProbe && points.size() == 1)
            points.push_back(QPointF(m.plotRight, points.front().y())); // a lone reading: flat to now
        // Up to a few hundred readings every segment gets the full twenty samples; beyond that
        // one sample per two points of length is as smooth as the screen shows.
        const double spacing = points.size() > kExactSamplingPoints ? kDenseSampleSpacing : 0;
        shape.line = smoothedPathWithPoints(points, kGranularity, m.plotRight, spacing);
        shape.fill = fillPath(points, m.plotRight, spacing);
        shape.last = points.back();
        shape.pointsDrawn = int(points.size());
        return shape;
    }

    // More readings than pixels: per pixel column, the span the line covers there (its lowest
    // and highest reading, and half the way to the neighbouring columns so that jumps stay
    // joined), drawn as a band of the line's width and filled down to the base line.
    struct Column {
        double xMin, xMax, top, bottom, firstY, lastY;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(plotWidth) + 2);
    qint64 current = LLONG_MIN;
    for (const auto& r : readings) {
        const QPointF p = mapReading(r, m);
        const qint64 c = qint64(std::floor(p.x()));
        if (c != current || columns.empty()) {
            columns.push_back({p.x(), p.x(), p.y(), p.y(), p.y(), p.y()});
            current = c;
            continue;
        }
        Column& col = columns.back();
        col.xMin = qMin(col.xMin, p.x());
        col.xMax = qMax(col.xMax, p.x());
        col.top = qMin(col.top, p.y());
        col.bottom = qMax(col.bottom, p.y());
        col.lastY = p.y();
    }
    for (size_t i = 1; i < columns.size(); ++i) {
        const double joint = (columns[i - 1].lastY + columns[i].firstY) / 2;
        for (Column* col : {&columns[i - 1], &columns[i]}) {
            col->top = qMin(col->top, joint);
            col->bottom = qMax(col->bottom, joint);
        }
    }
    const double half = kLineWidth / 2;
    const double base = m.baseY;
    // Columns are drawn at their middle, the two ends at the first and last reading.
    columns.front().xMax = columns.front().xMin;
    columns.back().xMin = columns.back().xMax;
    auto xOf = [](const Column& c) { return (c.xMin + c.xMax) / 2; };
    QPainterPath band;
    band.reserve(int(2 * columns.size()) + 2);
    band.moveTo(xOf(columns.front()), columns.front().top - half);
    for (const auto& c : columns)
        band.lineTo(xOf(c), c.top - half);
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        band.lineTo(xOf(*it), it->bottom + half);
    band.closeSubpath();
    QPainterPath fill;
    fill.reserve(int(columns.size()) + 4);
    fill.moveTo(xOf(columns.front()), base);
    for (const auto& c : columns)
        fill.lineTo(xOf(c), c.top);
    fill.lineTo(xOf(columns.back()), base);
    fill.closeSubpath();
    shape.line = band;
    shape.fill = fill;
    shape.last = mapReading(readings.back(), m);
    shape.pointsDrawn = int(columns.size());
    shape.dense = true;
    return shape;
}

QPainterPath KOTemperatureBezierPathView::smoothedPathWithPoints(const QList<QPointF>& points,
                                                                 int granularity, double xLimit,
                                                                 double minSpacing) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.reserve(minSpacing > 0 ? int(points.size()) * 4 : int(points.size()) * qMax(1, granularity) + 2);
    path.moveTo(points.front());
    const qsizetype count = points.size();
    const float step = 1.0f / float(qMax(1, granularity));
    for (qsizetype index = 0; index + 1 < count; ++index) {
        // The list is padded with its own first and last point at the ends.
        const QPointF& p0 = points[qMax<qsizetype>(0, index - 1)];
        const QPointF& p1 = points[index];
        const QPointF& p2 = points[index + 1];
        const QPointF& p3 = points[qMin(count - 1, index + 2)];
        int parts = granularity;
        float partStep = step;
        if (minSpacing > 0) {
            const double length = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
            parts = qBound(1, int(length / minSpacing) + 1, qMax(1, granularity));
            partStep = 1.0f / float(parts);
        }
        for (int i = 1; i < parts; ++i) {
            const float t = float(i) * partStep;
            const float tt = t * t;
            const float ttt = tt * t;
            const double x = 0.5 * (2 * p1.x() + (p2.x() - p0.x()) * t +
                                    (2 * p0.x() - 5 * p1.x() + 4 * p2.x() - p3.x()) * tt +
                                    (3 * p1.x() - p0.x() - 3 * p2.x() + p3.x()) * ttt);
            if (x >= xLimit)
                continue;
            const double y = 0.5 * (2 * p1.y() + (p2.y() - p0.y()) * t +
                                    (2 * p0.y() - 5 * p1.y() + 4 * p2.y() - p3.y()) * tt +
                                    (3 * p1.y() - p0.y() - 3 * p2.y() + p3.y()) * ttt);
            path.lineTo(x, y);
        }
        path.lineTo(p2);
    }
    path.lineTo(points.back());
    return path;
}

QPainterPath KOTemperatureBezierPathView::fillPath(const QList<QPointF>& points, double xLimit,
                                                   double minSpacing) const {
    const double base = height() - m_config->moveAxisY;
    QPainterPath path;
    path.moveTo(points.front().x(), base);
    path.lineTo(points.front());
    path.connectPath(smoothedPathWithPoints(points, kGranularity, xLimit, minSpacing));
    path.lineTo(points.back().x(), base);
    path.lineTo(points.front().x(), base);
    return path;
}

// ---- redraw ----

void KOTemperatureBezierPathView::hiddenAllAction() {
    m_ovenMarker->stop();
    m_ovenMarker->hide();
    m_probeMarker->stop();
    m_probeMarker->hide();
    if (m_ovenLabel)
        m_ovenLabel->hide();
    if (m_probeLabel)
        m_probeLabel->hide();
}

void KOTemperatureBezierPathView::placeLabel(QLabel* label, const KOCurveMarkerView* marker) {
    if (!label)
        return;
    const auto& c = *m_config;
    label->adjustSize();
    // The reading is written 13 pt beyond the plot's end line, in the right margin. A reading wider
    // than that margin would run past the chart's edge, which on the status page is the window's,
    // and lose its last digits or its degree sign: it turns to the inner side of the end line
    // instead, as far from it and at the same height.
    const double endLine = width() - c.moveRightAxisX - c.checkRightAxisX;
    double left = endLine + 13;
    if (left + label->width() > width())
        left = qMax(0.0, endLine - 13 - label->width());
    const double bottom = marker->geometry().bottom() + 1 - 20;
    label->move(int(std::lround(left)), int(std::lround(bottom - label->height())));
}

void KOTemperatureBezierPathView::showCurveEnd(KOCurveMarkerView* marker, QLabel* label, QPointF markerOrigin,
                                               const QVariantMap& lastItem) {
    marker->setGeometry(QRectF(markerOrigin, QSizeF(kMarkerSize, kMarkerSize)).toRect());
    if (!marker->isAnimationPlaying() && !m_recordData)
        marker->play();
    if (!label)
        return;
    // The label shows the reading as it came, fraction included; a reading without a
    // temperature shows dashes.
    const QVariant temp = lastItem.value(QStringLiteral("temp"));
    label->setText((temp.isValid() && !temp.isNull() ? temp.toString() : QStringLiteral("--")) +
                   QChar(0x00B0));
    placeLabel(label, marker);
}

void KOTemperatureBezierPathView::redrawNow() {
    m_dirty = false;
    const auto& c = *m_config;
    Drawn d;
    const int n = axisYLineCount();
    if (n < 1) {
        hiddenAllAction();
        // The curve layers keep what they last showed.
        d.ovenLineVisible = m_drawn.ovenLineVisible;
        d.ovenFillVisible = m_drawn.ovenFillVisible;
        d.probeLineVisible = m_drawn.probeLineVisible;
        d.probeFillVisible = m_drawn.probeFillVisible;
        d.ovenLine = m_drawn.ovenLine;
        d.ovenFill = m_drawn.ovenFill;
        d.probeLine = m_drawn.probeLine;
        d.probeFill = m_drawn.probeFill;
        m_drawn = d;
        return;
    }
    const double W = width(), H = height();
    const double L = c.moveLeftAxisX, R = c.moveRightAxisX, M = c.moveAxisY;
    const double y0 = H - M;
    const double g = n > 1 ? (H - 2 * M) / (n - 1) : 0;
    const double xr = W - R - c.checkRightAxisX;
    for (int i = 0; i < n; ++i)
        d.gridLines.push_back(QLineF(L, y0 - i * g, W - L - R, y0 - i * g));
    const QFontMetricsF metrics(KORubikLightFont(14));
    const QSizeF widest = metrics.size(0, plainNumber(n * c.axisYStepValue));
    for (int j = 1; j < n; ++j)
        d.degreeLabels.push_back({QRectF(L, y0 - j * g + 8, widest.width() + 10, widest.height()),
                                  plainNumber(j * c.axisYStepValue) + QChar(0x00B0)});
    d.endLine = QLineF(xr, y0, xr, y0 - ((n - 1) * g + 8));

    if (m_oven.readings.empty()) {
        hiddenAllAction();
        m_drawn = d; // all four curve layers hidden
        return;
    }

    const Mapping m = mapping();
    d.ovenLineVisible = true;
    d.ovenFillVisible = true;
    m_ovenMarker->show();
    if (m_ovenLabel)
        m_ovenLabel->show();
    const Shape oven = curveShape(m_oven, false, m);
    d.ovenPointsDrawn = oven.pointsDrawn;
    d.ovenDense = oven.dense;
    d.ovenLine = oven.line;
    const QPointF lastOven = oven.last;
    showCurveEnd(m_ovenMarker, m_ovenLabel, QPointF(lastOven.x() - 15, lastOven.y() - 15),
                 m_oven.source.back());

    if (m_probe.readings.size() > 1) {
        d.probeLineVisible = true;
        d.probeFillVisible = true;
        m_probeMarker->show();
        if (m_probeLabel)
            m_probeLabel->show();
        const Shape probe = curveShape(m_probe, true, m);
        d.probePointsDrawn = probe.pointsDrawn;
        d.probeDense = probe.dense;
        d.probeLine = probe.line;
        showCurveEnd(m_probeMarker, m_probeLabel,
                     QPointF(m_ovenMarker->geometry().left(), probe.last.y() - 15), m_probe.source.back());
        d.probeFill = probe.fill;
    } else {
        // Fewer than two probe readings draw no probe curve, and no stale probe fill either.
        m_probeMarker->stop();
        m_probeMarker->hide();
        if (m_probeLabel)
            m_probeLabel->hide();
        d.probeLineVisible = false;
        d.probeFillVisible = false;
    }
    d.ovenFill = oven.fill;
    m_drawn = d;
}

void KOTemperatureBezierPathView::paintCurve(QPainter& painter, const QPainterPath& path, bool fill,
                                             const QColor& colour, double maxAlpha) {
    const auto& c = *m_config;
    const double S = KTPhoneProfile::current().width;
    const double coverX = S - c.moveRightAxisX - c.checkRightAxisX;
    QColor from = colour, to = colour;
    from.setAlphaF(0);
    to.setAlphaF(float(maxAlpha));
    QLinearGradient ramp(0, 0, S, 0);
    ramp.setColorAt(qBound(0.0, (c.moveLeftAxisX + c.checkLeftAxisX) / S, 1.0), from);
    ramp.setColorAt(qBound(0.0, coverX / S, 1.0), to);
    const QBrush rampBrush(ramp);
    const QColor cover = orDefault(c.gradientColor, Qt::white);

    auto draw = [&](const QPainterPath& p, const QBrush& brush) {
        if (fill)
            painter.fillPath(p, brush);
        else
            painter.strokePath(p, QPen(brush, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    };
    painter.save();
    painter.setClipRect(QRectF(0, 0, coverX, kLayerHeight));
    draw(path, rampBrush);
    // Whatever reaches past the plot is painted over in the card's own colour. Only the few
    // segments near the edge can reach there, so only they are drawn again.
    const QPainterPath nearEdge = fill ? path : partNear(path, coverX);
    const double reach = fill ? coverX : coverX - kLineWidth;
    if (!nearEdge.isEmpty() && nearEdge.boundingRect().right() > reach) {
        painter.setClipRect(QRectF(coverX, 0, c.moveRightAxisX + c.checkRightAxisX, kLayerHeight));
        draw(nearEdge, QBrush(cover));
    }
    painter.restore();
}

void KOTemperatureBezierPathView::paintEvent(QPaintEvent* event) {
    if (m_dirty)
        redrawNow();
    const auto& c = *m_config;
    const Drawn& d = m_drawn;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!d.gridLines.isEmpty()) {
        painter.setPen(QPen(orDefault(c.axisXColor, kDefaultGrid), kHairline));
        painter.drawLines(d.gridLines);
        painter.setFont(KORubikLightFont(14));
        painter.setPen(orDefault(c.timeTextColor, kDefaultGrey));
        for (const auto& [rect, text] : d.degreeLabels)
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        painter.setPen(QPen(orDefault(c.yLineColor, kDefaultGrey), kHairline));
        painter.drawLine(d.endLine);
    }
    // On the status page mostly a strip of the chart is in sight, the rest scrolled away: a
    // curve that does not reach the part being painted (by its line's width) is neither stroked
    // nor filled.
    const double reach = 2 * kLineWidth;
    const QRectF exposed = QRectF(event->rect()).adjusted(-reach, -reach, reach, reach);
    const auto reaches = [&exposed](const QPainterPath& path) {
        return path.controlPointRect().intersects(exposed);
    };
    if (d.ovenLineVisible && reaches(d.ovenLine))
        paintCurve(painter, d.ovenLine, d.ovenDense, kOvenColour, 1.0);
    if (d.probeLineVisible && reaches(d.probeLine))
        paintCurve(painter, d.probeLine, d.probeDense, kProbeColour, 1.0);
    if (d.probeFillVisible && reaches(d.probeFill))
        paintCurve(painter, d.probeFill, true, kProbeColour, 0.4);
    if (d.ovenFillVisible && reaches(d.ovenFill))
        paintCurve(painter, d.ovenFill, true, kOvenColour, 0.4);
}

void KOTemperatureBezierPathView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The axis places its labels over the plot's span, but reaches on to the chart's right edge:
    // a tick's label starts at its moment, so the label of a moment at the plot's end (the newest
    // minute) is read whole in the margin beyond it instead of being cut at the end line.
    const auto& cfg = m_timeView->config();
    m_timeView->setGeometry(QRectF(cfg.leftOffset, height() - kTimeAxisHeight,
                                   qMax(0.0, width() - cfg.leftOffset), kTimeAxisHeight)
                                .toRect());
    m_dirty = true;
}

void KOTemperatureBezierPathView::viewsLayout() {
    const auto& c = *m_config;
    KOTimeViewConfig axis;
    axis.leftOffset = c.moveLeftAxisX + c.checkLeftAxisX;
    axis.rightOffset = c.moveRightAxisX + c.checkRightAxisX;
    axis.textColor = c.timeTextColor;
    axis.gradientColor = c.gradientColor;
    m_timeView = new KOTimeView(axis, this);

    m_ovenMarker = new KOCurveMarkerView(QStringLiteral("s_shadong_red"), this);
    m_ovenMarker->hide();
    m_ovenLabel = new QLabel(this);
    m_ovenLabel->setFont(KORubikLightFont(15));
    m_ovenLabel->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(kOvenColour.name()));
    m_ovenLabel->hide();

    m_probeMarker = new KOCurveMarkerView(QStringLiteral("s_shandong_h"), this);
    m_probeMarker->hide();
    m_probeLabel = new QLabel(this);
    m_probeLabel->setFont(KORubikLightFont(15));
    m_probeLabel->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(kProbeColour.name()));
    m_probeLabel->hide();
}
