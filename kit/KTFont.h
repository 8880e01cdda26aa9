#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// The app's fonts, chosen by the names the designs use ("PingFangSC-Medium", "Rubik-Regular",
// "DINNextLTPro-MediumCond" ...). This is the one place that maps them onto the fonts we ship
// or find on the system:
//   PingFang SC / TC  -> Noto Sans CJK SC / TC (same weights)
//   Rubik             -> Karla, bundled under :/fonts (OFL); a plain sans when it is missing
//   DIN Next          -> a condensed sans (DejaVu Sans Condensed)
//   anything else     -> the system sans
// Sizes are design points and are used as pixel sizes, so a 16-point design label is 16 logical
// pixels tall whatever the screen's DPI.
class KTFont {
public:
    static QFont font(const QString& designName, double size);
    // Shorthands for the most used faces.
    static QFont regular(double size) { return font(QStringLiteral("PingFangSC-Regular"), size); }
    static QFont medium(double size) { return font(QStringLiteral("PingFangSC-Medium"), size); }
    static QFont semibold(double size) { return font(QStringLiteral("PingFangSC-Semibold"), size); }
    // The height one line of text in font needs so that no glyph is cut: the face's ascent and
    // descent, rounded up. The designs size single-line labels to the Chinese glyphs, which sit
    // inside the em square; a Latin descender (p, g, j) or an accent reaches beyond it.
    static int lineHeight(const QFont& font);
    // A single-line label's box as the design gives it, grown about its middle to lineHeight(font)
    // (or a pixel more, to keep the middle) when it is shorter. The text is centred in either box, so it
    // stands where the design puts it and only the room under and over it grows.
    static QRect singleLineRect(const QFont& font, const QRect& design);
    // The family a design name maps to (after the bundled fonts were registered).
    static QString familyFor(const QString& designName);
    // The app's regular text face as the default of every widget. A widget that lays out text
    // before its own font is set (a line edit does at construction) then loads no other face;
    // the program, the tests and the benchmarks set it once after making the application.
    static void useAsApplicationDefault();
    // Reads the system's font list on a pool thread. Qt reads it whole (a few ms) on the first
    // text laid out or drawn; started right after the application object, it is read while the
    // first screen is being built, and the first label waits only for what is left of it.
    static void loadSystemFontsInBackground();
    // Registers the bundled fonts once; the first font that maps onto one of them calls it.
    static void registerBundledFonts();
    // Registers one more font file; a Karla file becomes the face that stands for Rubik.
    static bool registerFontFile(const QString& path);
};
