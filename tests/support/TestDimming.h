#pragma once

#include <QImage>

namespace KTTestSupport {

// How a layer darkens a part of the window, from grabs of it before and with the layer: how many
// pixels were lit there before (grey 48 and up), and how many of those are no darker now.
struct Dimming {
    int lit = 0;
    int notDimmed = 0;
};

inline Dimming dimmingOf(const QImage& before, const QImage& now) {
    Dimming d;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const int was = qGray(before.pixel(x, y));
            if (was < 48)
                continue;
            ++d.lit;
            d.notDimmed += qGray(now.pixel(x, y)) >= was;
        }
    return d;
}

} // namespace KTTestSupport
