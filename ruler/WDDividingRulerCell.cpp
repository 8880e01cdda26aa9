#include "WDDividingRulerCell.h"

#include <QFontMetricsF>
#include <QPainter>

#include "WDPlatformCategory.h"

WDDividingRulerCell::WDDividingRulerCell(QSizeF cellSize) : m_size(cellSize) {
    // Until a model arrives the line fills the top of the cell and the number keeps a default
    // box at the bottom.
    m_lineRect = QRectF(0, 0, m_size.width(), qMax(0.0, m_size.height() - 32));
    m_titleRect = QRectF((m_size.width() - 45) / 2, m_size.height() - 16, 45, 16);
}

void WDDividingRulerCell::setModel(const WDDividingRulerModel& model) {
    m_model = model;
    m_hasModel = true;
    if (model.isDisable)
        m_lineColor = model.disableLineColor;
    else if (model.isLargeLine)
        m_lineColor = model.largeLineColor;
    else
        m_lineColor = model.smallLineColor;

    const bool drawLarge = model.isLargeLine && !model.isDisable;
    const double w = drawLarge ? model.largeLineWidth : model.lineWidth;
    const double h = drawLarge ? model.largeLineHeight : model.smallLineHeight;
    // A disabled large line keeps its top level with the other large lines; small lines are
    // centred on the band of the large ones.
    const double top = model.isLargeLine ? 0.0 : (model.largeLineHeight - model.smallLineHeight) * 0.5;
    m_lineRect = QRectF((m_size.width() - w) / 2, top, w, h);
}

void WDDividingRulerCell::updateCellWithText(const QString& text, double textLargeLineSpace,
                                             bool isSelected) {
    Q_UNUSED(textLargeLineSpace);
    m_text = text;
    // The box is measured with the normal font also when selected, so a selected number does
    // not jump.
    const QFont normal = wd_fontWithName(m_model.scaleLableFontName, m_model.scaleTextFloat);
    const QFontMetricsF metrics(normal);
    const QSizeF measured = text.isEmpty() ? QSizeF(0, metrics.height()) : metrics.size(0, text);
    if (isSelected) {
        m_titleFont = wd_fontWithName(m_model.scaleSelLableFontName, m_model.scaleSelTextFloat);
        m_titleColor = m_model.scaleSelTextColor;
    } else {
        m_titleFont = normal;
        m_titleColor = m_model.scaleTextColor;
    }
    const double w = measured.width() + 2;
    m_titleRect = QRectF((m_size.width() - w) / 2, m_size.height() - measured.height(), w, measured.height());
}

void WDDividingRulerCell::paint(QPainter& painter, QPointF origin) const {
    if (m_hasModel)
        painter.fillRect(m_lineRect.translated(origin), m_lineColor);
    if (!m_text.isEmpty()) {
        painter.setFont(m_titleFont);
        painter.setPen(m_titleColor);
        // Centred on the cell; wide enough for the selected font as well.
        QRectF box = m_titleRect.translated(origin);
        box.adjust(-20, -8, 20, 0);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, m_text);
    }
}
