#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "KTScheduler.h"

// A single-column wheel of text rows with a selection band in the middle: drag or wheel to move,
// it settles on the nearest row and reports it. Rows are drawn by a row-font callback so a
// picker can set the selected row in a heavier font.
class KOPickerWheel : public QWidget {
    Q_OBJECT
public:
    explicit KOPickerWheel(QWidget* parent = nullptr);

    void setRows(const QStringList& rows);
    const QStringList& rows() const { return m_rows; }
    void setRowHeight(double height);
    double rowHeight() const { return m_rowHeight; }
    // The row under the selection band; -1 with no rows.
    int selectedRow() const;
    void selectRow(int row, bool animated);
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
    // The user let the wheel settle on a row.
    void didSelectRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void settle(bool report);
    void animateTo(double offset, bool report);
    double maxOffset() const;

    QStringList m_rows;
    double m_rowHeight = 45;
    double m_offset = 0; // row index * row height at the band
    double m_pressY = 0;
    double m_pressOffset = 0;
    bool m_dragging = false;
    KTScopedTimer m_animation;
};
