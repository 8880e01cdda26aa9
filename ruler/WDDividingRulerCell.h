#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "WDDividingRulerModel.h"
#include "WDExport.h"

class QPainter;

// One line of the scale and the number under it, laid out inside a cell one line wide and the
// scale band high. The scale draws many lines from a handful of these, so a cell copies what it
// needs from the model when it is given one.
class KPDIVIDINGRULER_EXPORT WDDividingRulerCell {
public:
    explicit WDDividingRulerCell(QSizeF cellSize = {});

    void setCellSize(QSizeF size) { m_size = size; }
    QSizeF cellSize() const { return m_size; }

    // Takes the line's colour, size and position from the model.
    void setModel(const WDDividingRulerModel& model);
    // The number under the line. The middle argument is the ruler's room for numbers; the number
    // always sits at the cell's bottom edge, so it does not move it.
    void updateCellWithText(const QString& text, double textLargeLineSpace, bool isSelected);

    // Geometry in the cell's own coordinates.
    QRectF lineRect() const { return m_lineRect; }
    QColor lineColor() const { return m_lineColor; }
    QRectF titleRect() const { return m_titleRect; }
    QString text() const { return m_text; }
    QFont titleFont() const { return m_titleFont; }
    QColor titleColor() const { return m_titleColor; }

    // Draws the line and the number with the cell's top-left corner at origin. Numbers are
    // wider than their cell and spread over the gaps beside it.
    void paint(QPainter& painter, QPointF origin) const;

private:
    QSizeF m_size;
    WDDividingRulerModel m_model;
    bool m_hasModel = false;
    QRectF m_lineRect;
    QColor m_lineColor;
    QRectF m_titleRect;
    QString m_text;
    QFont m_titleFont;
    QColor m_titleColor;
};
