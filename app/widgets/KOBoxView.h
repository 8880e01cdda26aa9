#pragma once

#include <QColor>
#include <QWidget>

// A plain view that paints what a layer would: a background colour with curved corners and an
// optional border, antialiased. Cards, masks and bars of the shared widgets are built on it.
class KOBoxView : public QWidget {
    Q_OBJECT
public:
    explicit KOBoxView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double radius);
    void setBorder(double width, const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background = Qt::transparent;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
};
