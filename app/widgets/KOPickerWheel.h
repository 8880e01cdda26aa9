#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "KTScheduler.h"

// A single-column wheel of text rows with a selection band in the middle: drag or wheel to move,
// it settles on the nearest row and reports it. Rows are drawn by a row-font callback so a
// picker can set the selected row in a heavier font.
//
// From the keyboard (with the focus on it): Up and Down turn it a row, Page Up and Page Down a
// page (as many rows as it shows whole, as a list pages by what it shows), Home and End to the
// first and last row. A row chosen is reported at once and the wheel rolls to it; a turn while
// it still rolls goes on from the row it rolls to, so that every press counts.
class KOPickerWheel : public QWidget {
    Q_OBJECT
public:
    explicit KOPickerWheel(QWidget* parent = nullptr);

    void setRows(const QStringList& rows);
    const QStringList& rows() const { return m_rows; }
    void setRowHeight(double height);
    double rowHeight() const { return m_rowHeight; }
    // The row under the selection band, or the row the wheel rolls to while it rolls; -1 with no
    // rows.
    int selectedRow() const;
    // Puts the wheel on row, rolling there when animated; reports nothing. A roll on its way to
    // row already goes on.
    void selectRow(int row, bool animated);
    // The rows a Page Up or Page Down turns: those the wheel shows whole, at least one.
    int pageRows() const;
    void reloadAllComponents() { update(); }

    std::function<QFont(int row)> rowFont;
    // Text colour of a row; black when not set.
    std::function<QColor(int row)> rowColor;
    QColor selectionLineColor = QColor(238, 238, 238);
    // Where a row's text sits: inside the wheel less rowInset on either side, aligned as asked.
    Qt::Alignment rowAlignment = Qt::AlignCenter;
    double rowInset = 0;

    QSize sizeHint() const override { return {300, 216}; }

signals:
    // The user chose a row: a drag let go, a tap, a notch or a key. Reported as the wheel starts
    // to roll there.
    void didSelectRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Rolls to row (within the rows) and reports it.
    void choose(int row);
    void rollTo(int row);
    void stopRolling();
    double maxOffset() const;

    QStringList m_rows;
    double m_rowHeight = 45;
    double m_offset = 0; // row index * row height at the band
    double m_pressY = 0;
    double m_pressOffset = 0;
    bool m_dragging = false;
    KTScopedTimer m_animation;
    // The row the wheel rolls to; -1 while it stands (or follows a finger).
    int m_heading = -1;
};
