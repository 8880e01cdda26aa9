#include "widgets/KOColor.h"

namespace {

float byteF(quint32 v) {
    return float(v & 0xFFu) / 255.0f;
}

// Reads the leading hexadecimal digits of a field; a field that starts with anything else
// counts as 0, like strtoul would read it.
quint32 leadingHex(QStringView field) {
    quint32 value = 0;
    for (QChar c : field) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        if (d < 0)
            break;
        value = value * 16 + quint32(d);
    }
    return value;
}

} // namespace

QColor KOColor::colorWithRGB(quint32 rgb) {
    return colorWithRGB(rgb, 1.0);
}

QColor KOColor::colorWithRGBA(quint32 rgba) {
    QColor c;
    c.setRgbF(byteF(rgba >> 24), byteF(rgba >> 16), byteF(rgba >> 8), byteF(rgba));
    return c;
}

QColor KOColor::colorWithRGB(quint32 rgb, double alpha) {
    QColor c;
    c.setRgbF(byteF(rgb >> 16), byteF(rgb >> 8), byteF(rgb), float(qBound(0.0, alpha, 1.0)));
    return c;
}

QColor KOColor::colorWithHexString(const QString& text) {
    QString s = text.trimmed().toUpper();
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);

    const QStringView v(s);
    quint32 r = 0, g = 0, b = 0, a = 255;
    switch (s.size()) {
    case 6:
    case 8:
        r = leadingHex(v.mid(0, 2));
        g = leadingHex(v.mid(2, 2));
        b = leadingHex(v.mid(4, 2));
        if (s.size() == 8)
            a = leadingHex(v.mid(6, 2));
        break;
    case 3:
    case 4:
        // Short notation: each digit stands for itself written twice (#C80 is #CC8800).
        r = leadingHex(v.mid(0, 1)) * 17;
        g = leadingHex(v.mid(1, 1)) * 17;
        b = leadingHex(v.mid(2, 1)) * 17;
        if (s.size() == 4)
            a = leadingHex(v.mid(3, 1)) * 17;
        break;
    default:
        return {};
    }
    QColor c;
    c.setRgbF(byteF(r), byteF(g), byteF(b), byteF(a));
    return c;
}

QColor KOColor::mixColorWithFirstColor(const QColor& first, const QColor& second, double ratio) {
    if (ratio > 1)
        ratio = 1;
    // Colours from other specs (grey, HSV) are read through their RGB form.
    const QColor f = first.toRgb();
    const QColor s = second.toRgb();
    auto mix = [ratio](float x, float y) { return float(x * (1 - ratio) + y * ratio); };
    QColor c;
    c.setRgbF(qBound(0.0f, mix(f.redF(), s.redF()), 1.0f), qBound(0.0f, mix(f.greenF(), s.greenF()), 1.0f),
              qBound(0.0f, mix(f.blueF(), s.blueF()), 1.0f), 1.0f);
    return c;
}
