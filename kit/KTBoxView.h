#pragma once

#include <QColor>
#include <QWidget>

// A plain view that paints what a layer would: its background colour (KTView's, the one
// background colour of a view) with curved corners and an optional border, antialiased. Cards,
// masks and bars are built on it; other widgets get a square background from KTView.
class KTBoxView : public QWidget {
    Q_OBJECT
public:
    explicit KTBoxView(QWidget* parent = nullptr);

    // The same colour as KTView::backgroundColor(this).
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double radius);
    void setBorder(double width, const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
};
