#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A frosted view: a blurred copy of what lies behind it with a tint over it. The backdrop is
// taken from the window under the view when it is shown or resized (updateBackdrop() takes it again), or
// from a picture given with setSourcePixmap() (transitions blur a snapshot).
class KTBlurView : public QWidget {
    Q_OBJECT
public:
    // Numbered as the phone numbers its blur styles.
    enum Style : int { StyleExtraLight = 0, StyleLight = 1, StyleDark = 2, StyleProminent = 5 };

    explicit KTBlurView(Style style = StyleLight, QWidget* parent = nullptr);
    Style style() const { return m_style; }
    void setStyle(Style style);
    double blurRadius() const { return m_radius; }
    void setBlurRadius(double radius);
    // 0 shows the backdrop unblurred and untinted, 1 the full effect (animatable).
    double intensity() const { return m_intensity; }
    void setIntensity(double intensity);

    void setSourcePixmap(const QPixmap& pixmap);
    void updateBackdrop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // The blurred backdrop, blurred now if the backdrop or radius changed since.
    const QImage& blurredSource();
    Style m_style;
    double m_radius = 20;
    double m_intensity = 1.0;
    bool m_explicitSource = false;
    bool m_grabbing = false;
    bool m_blurPending = false;
    QPixmap m_source;
    QImage m_blurred;
};
