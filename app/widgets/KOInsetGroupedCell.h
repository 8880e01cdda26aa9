#pragma once

#include "KTTableViewCell.h"

#include <QColor>
#include <QPainterPath>

// Which corners of a grouped card are rounded; any other value means none.
enum CellCornerType : unsigned {
    CellCornerTypeNone = 0,
    CellCornerTypeTop = 1,
    CellCornerTypeBottom = 2,
    CellCornerTypeAll = 3,
};

// The base of every settings-style row: it paints its background as a card inset from its edges,
// rounded only where the row's place in its section asks for it, so that the rows of one section
// join into one rounded block on a plain list. Subclasses add labels, switches and separators and
// align them with leftRightMagin(). The row itself stays clear around the card.
class KOInsetGroupedCell : public KTTableViewCell {
    Q_OBJECT
public:
    explicit KOInsetGroupedCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    unsigned cellCornerType() const { return m_cornerType; }
    void setCellCornerType(unsigned type);
    // Margins read back clamped once the cell has been drawn.
    double leftRightMagin() const { return m_leftRight; }
    void setLeftRightMagin(double margin);
    double topBottomMagin() const { return m_topBottom; }
    void setTopBottomMagin(double margin);
    QColor bgColor() const { return m_bgColor; }
    // Stores only; the card shows it at the next redraw.
    void setBgColor(const QColor& color) { m_bgColor = color; }
    // Colours the inset card, never the whole row (the row's own background turns clear);
    // schedules a redraw.
    void setBackgroundColor(const QColor& color);

    // The layer's corner radius, read at every draw. setCornerRadius also clips the whole row to a
    // rounded rectangle of that radius; setLayerCornerRadius only sets the radius.
    double layerCornerRadius() const { return m_radius; }
    void setLayerCornerRadius(double radius) { m_radius = radius; }
    void setCornerRadius(double radius);

    // The card's outline for a corner type, radius and rectangle.
    static QPainterPath cardPath(const QRectF& rect, unsigned cornerType, double radius);
    // The card's rectangle inside bounds for the clamped margins (margins are clamped in place).
    static QRectF cardRect(const QRectF& bounds, double& leftRight, double& topBottom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateClip();
    unsigned m_cornerType = CellCornerTypeNone;
    double m_leftRight = 0;
    double m_topBottom = 0;
    QColor m_bgColor;
    double m_radius = 0;
    bool m_clips = false;
};
