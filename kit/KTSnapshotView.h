#pragma once

#include <QPixmap>
#include <QWidget>

// A still picture of a view, drawn with the widget's KTView transform and an optional corner
// radius: what transitions animate in place of live pages.
class KTSnapshotView : public QWidget {
    Q_OBJECT
public:
    explicit KTSnapshotView(const QPixmap& pixmap, QWidget* parent = nullptr);
    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap& pixmap);
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    double m_radius = 0;
};
