#include "KOPickerWheel.h"

#include <KTKeyboard.h>

#include <QKeyEvent>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

KOPickerWheel::KOPickerWheel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Tab reaches the wheel, and Up and Down turn it a row (a tap never takes a field's focus). A
    // sheet or picker opens with the focus on it, and Return there confirms with the sheet's
    // default.
    setFocusPolicy(Qt::TabFocus);
    KTKeyboard::setWheel(this);
}

void KOPickerWheel::setRows(const QStringList& rows) {
    m_rows = rows;
    m_offset = qBound(0.0, m_offset, maxOffset());
    update();
}

void KOPickerWheel::setRowHeight(double height) {
    m_rowHeight = qMax(1.0, height);
    update();
}

double KOPickerWheel::maxOffset() const {
    return qMax(0.0, (m_rows.size() - 1) * m_rowHeight);
}

int KOPickerWheel::selectedRow() const {
    if (m_rows.isEmpty())
        return -1;
    return qBound(0, int(std::lround(m_offset / m_rowHeight)), int(m_rows.size()) - 1);
}

void KOPickerWheel::selectRow(int row, bool animated) {
    if (m_rows.isEmpty())
        return;
    const double target = qBound(0, row, int(m_rows.size()) - 1) * m_rowHeight;
    if (animated) {
        animateTo(target, false);
    } else {
        m_animation.cancel();
        m_offset = target;
        update();
    }
}

void KOPickerWheel::animateTo(double target, bool report) {
    m_animation.cancel();
    const double from = m_offset;
    const qint64 start = KTScheduler::shared().now();
    const qint64 duration = 250;
    m_animation = KTScheduler::shared().every(
        16,
        [this, from, target, start, duration, report] {
            const double t = qMin(1.0, double(KTScheduler::shared().now() - start) / duration);
            const double eased = 1 - std::pow(1 - t, 3);
            m_offset = from + (target - from) * eased;
            update();
            if (t >= 1) {
                m_animation.cancel();
                if (report)
                    emit didSelectRow(selectedRow());
            }
        },
        this);
}

void KOPickerWheel::settle(bool report) {
    if (m_rows.isEmpty())
        return;
    animateTo(selectedRow() * m_rowHeight, report);
}

void KOPickerWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double centre = height() / 2.0;
    const int first = qMax(0, int(std::floor((m_offset - centre) / m_rowHeight)) - 1);
    const int last = qMin(int(m_rows.size()) - 1, int(std::ceil((m_offset + centre) / m_rowHeight)) + 1);
    for (int row = first; row <= last; ++row) {
        const double y = centre + row * m_rowHeight - m_offset;
        // Rows fade and shrink a little away from the band, as a wheel turning away would.
        const double distance = qMin(1.0, std::fabs(y - centre) / (height() / 2.0 + 1));
        p.setOpacity(1.0 - 0.6 * distance);
        p.setFont(rowFont ? rowFont(row) : font());
        p.setPen(rowColor ? rowColor(row) : QColor(Qt::black));
        p.drawText(QRectF(rowInset, y - m_rowHeight / 2, qMax(0.0, width() - 2 * rowInset), m_rowHeight),
                   int(rowAlignment | Qt::AlignVCenter), m_rows.at(row));
    }
    p.setOpacity(1);
    // The selection band's two hairlines.
    const double dpr = devicePixelRatioF();
    const double line = 1.0 / dpr;
    p.fillRect(QRectF(0, centre - m_rowHeight / 2 - line / 2, width(), line), selectionLineColor);
    p.fillRect(QRectF(0, centre + m_rowHeight / 2 - line / 2, width(), line), selectionLineColor);
}

void KOPickerWheel::mousePressEvent(QMouseEvent* event) {
    m_animation.cancel();
    m_dragging = true;
    m_pressY = event->position().y();
    m_pressOffset = m_offset;
}

void KOPickerWheel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_offset =
        qBound(-m_rowHeight, m_pressOffset - (event->position().y() - m_pressY), maxOffset() + m_rowHeight);
    update();
}

void KOPickerWheel::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_dragging = false;
    // A tap without a drag on a row above or below the band turns the wheel to it.
    if (std::fabs(event->position().y() - m_pressY) < 3) {
        const double delta = event->position().y() - height() / 2.0;
        const int steps = int(std::lround(delta / m_rowHeight));
        if (steps != 0 && !m_rows.isEmpty()) {
            animateTo(qBound(0, selectedRow() + steps, int(m_rows.size()) - 1) * m_rowHeight, true);
            return;
        }
    }
    settle(true);
}

void KOPickerWheel::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step == 0 || m_rows.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    animateTo(qBound(0, selectedRow() + step, int(m_rows.size()) - 1) * m_rowHeight, true);
}

void KOPickerWheel::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || m_rows.isEmpty())
        return;
    animateTo(qBound(0, selectedRow() - steps, int(m_rows.size()) - 1) * m_rowHeight, true);
}
