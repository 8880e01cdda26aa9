#pragma once

#include <QProxyStyle>

// The application's style: the platform's, except that buttons never draw a focus frame or a
// focus outline. The app's buttons are flat, drawn pictures and words as on the phone, where a
// tap leaves no mark; keyboard focus itself is left as it is.
class KTButtonStyle : public QProxyStyle {
public:
    KTButtonStyle();

    // Makes it the application's style; call once the application object exists.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
