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
    if (m_heading >= m_rows.size())
        stopRolling();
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
    if (m_heading >= 0)
        return m_heading;
    return qBound(0, int(std::lround(m_offset / m_rowHeight)), int(m_rows.size()) - 1);
}

int KOPickerWheel::pageRows() const {
    return qMax(1, int(height() / m_rowHeight));
}

void KOPickerWheel::selectRow(int row, bool animated) {
    if (m_rows.isEmpty())
        return;
    row = qBound(0, row, int(m_rows.size()) - 1);
    if (animated || row == m_heading) {
        rollTo(row);
        return;
    }
    stopRolling();
    m_offset = row * m_rowHeight;
    update();
}

void KOPickerWheel::stopRolling() {
    m_animation.cancel();
    m_heading = -1;
}

void KOPickerWheel::rollTo(int row) {
    // Already on its way there: the roll goes on as it is.
    if (row == m_heading && m_animation.isActive())
        return;
    m_animation.cancel();
    m_heading = row;
    const double from = m_offset;
    const double target = row * m_rowHeight;
    const qint64 start = KTScheduler::shared().now();
    const qint64 duration = 250;
    m_animation = KTScheduler::shared().every(
        16,
        [this, from, target, start, duration] {
            const double t = qMin(1.0, double(KTScheduler::shared().now() - start) / duration);
            const double eased = 1 - std::pow(1 - t, 3);
            m_offset = from + (target - from) * eased;
            update();
            if (t >= 1)
                stopRolling();
        },
        this);
}

void KOPickerWheel::choose(int row) {
    if (m_rows.isEmpty())
        return;
    row = qBound(0, row, int(m_rows.size()) - 1);
    rollTo(row);
    emit didSelectRow(row);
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
    // The finger catches the wheel where it is.
    stopRolling();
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
            choose(selectedRow() + steps);
            return;
        }
    }
    // It settles on the row nearest the band.
    choose(selectedRow());
}

void KOPickerWheel::keyPressEvent(QKeyEvent* event) {
    const int row = selectedRow();
    const int last = int(m_rows.size()) - 1;
    int to = row;
    bool turns = true;
    if (row >= 0 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        switch (event->key()) {
        case Qt::Key_Up:
            to = row - 1;
            break;
        case Qt::Key_Down:
            to = row + 1;
            break;
        case Qt::Key_PageUp:
            to = row - pageRows();
            break;
        case Qt::Key_PageDown:
            to = row + pageRows();
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = last;
            break;
        default:
            turns = false;
            break;
        }
    } else {
        turns = false;
    }
    if (!turns) {
        QWidget::keyPressEvent(event);
        return;
    }
    // At either end the wheel stays. Otherwise it goes on from the row it rolls to, so that
    // presses faster than the roll each count.
    if (qBound(0, to, last) != row)
        choose(to);
}

void KOPickerWheel::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || m_rows.isEmpty())
        return;
    choose(selectedRow() - steps);
}
