#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include "WDExport.h"

// A view filled with a linear gradient between two unit points: the fades over the ruler's ends.
class KPDIVIDINGRULER_EXPORT WDMaskView : public QWidget {
    Q_OBJECT
public:
    explicit WDMaskView(QWidget* parent = nullptr);

    void setColors(const QColor& start, const QColor& end);
    void setPoints(QPointF start, QPointF end);
    QColor startColor() const { return m_start; }
    QColor endColor() const { return m_end; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_start = Qt::white;
    QColor m_end = QColor(255, 255, 255, 0);
    QPointF m_startPoint{0, 0};
    QPointF m_endPoint{1, 0};
};
