#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

// The phone the window stands for: its logical size, status bar, safe-area insets and tab bar.
// Designs are drawn at 375 points wide; scale() turns a design length into this phone's.
struct KTPhoneProfile {
    QString name;
    int width = 375;
    int height = 812;
    int statusBarHeight = 44;
    QMargins safeArea{0, 44, 0, 34};
    int navigationBarHeight = 44;
    int tabBarHeight = 49; // without the bottom safe area

    double scale() const { return width / 375.0; }
    // A design length in points scaled to this phone (the app's "kScale(x)").
    double scaled(double designPoints) const { return designPoints * scale(); }
    QSize size() const { return {width, height}; }
    int tabBarTotalHeight() const { return tabBarHeight + safeArea.bottom(); }
    int topBarsHeight() const { return statusBarHeight + navigationBarHeight; }

    static KTPhoneProfile phone375();
    static KTPhoneProfile phone414();

    // The profile in use: "KORVEL_PHONE" in the environment ("375" or "414"), else 375 x 812.
    static const KTPhoneProfile& current();
    static void setCurrent(const KTPhoneProfile& profile);
};

// Shorthand for the current phone's scale of a design length.
inline double KTScale(double designPoints) {
    return KTPhoneProfile::current().scaled(designPoints);
}
