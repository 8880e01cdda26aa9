#include "KTFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QThreadPool>
#include <cmath>

namespace {

QString& bundledRubikFamily() {
    static QString family;
    return family;
}

QFont::Weight weightFromName(const QString& lower) {
    if (lower.contains(QLatin1String("ultralight")) || lower.contains(QLatin1String("thin")))
        return QFont::Thin;
    if (lower.contains(QLatin1String("light")))
        return QFont::Light;
    if (lower.contains(QLatin1String("semibold")) || lower.contains(QLatin1String("demi")))
        return QFont::DemiBold;
    if (lower.contains(QLatin1String("medium")))
        return QFont::Medium;
    if (lower.contains(QLatin1String("heavy")) || lower.contains(QLatin1String("black")))
        return QFont::Black;
    if (lower.contains(QLatin1String("bold")))
        return QFont::Bold;
    return QFont::Normal;
}

} // namespace

void KTFont::registerBundledFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        registerFontFile(dir.filePath(name));
}

bool KTFont::registerFontFile(const QString& path) {
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (QFileInfo(path).fileName().startsWith(QLatin1String("Karla")) && !families.isEmpty())
        bundledRubikFamily() = families.first();
    return true;
}

void KTFont::loadSystemFontsInBackground() {
    // The font database guards itself with one lock: text on the main thread meanwhile waits
    // for the read to end, as it would have read it itself.
    QThreadPool::globalInstance()->start([] { (void)QFontDatabase::families(); });
}

void KTFont::useAsApplicationDefault() {
    QApplication::setFont(regular(17));
}

QString KTFont::familyFor(const QString& designName) {
    const QString lower = designName.toLower();
    if (lower.startsWith(QLatin1String("pingfangtc")) || lower.startsWith(QLatin1String("pingfang tc")))
        return QStringLiteral("Noto Sans CJK TC");
    if (lower.startsWith(QLatin1String("pingfang")))
        return QStringLiteral("Noto Sans CJK SC");
    if (lower.startsWith(QLatin1String("rubik"))) {
        // The only bundled face: registering the bundled files waits for its first use.
        registerBundledFonts();
        return bundledRubikFamily().isEmpty() ? QStringLiteral("DejaVu Sans") : bundledRubikFamily();
    }
    if (lower.startsWith(QLatin1String("din")))
        return QStringLiteral("DejaVu Sans Condensed");
    return QStringLiteral("Noto Sans CJK SC");
}

QFont KTFont::font(const QString& designName, double size) {
    static QHash<QString, QFont> cache;
    const QString key = designName + QLatin1Char('@') + QString::number(size);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QString lower = designName.toLower();
    QFont f(familyFor(designName));
    // An emoji in a name the person gave (an oven's, a nickname) is drawn by the colour emoji
    // face the desktop carries, never as an empty box of a face that has no such letter.
    f.setFamilies({familyFor(designName), QStringLiteral("Noto Color Emoji")});
    f.setPixelSize(std::max(1, qRound(size)));
    f.setWeight(weightFromName(lower));
    if (lower.startsWith(QLatin1String("din")))
        f.setStretch(QFont::Condensed);
    if (lower.contains(QLatin1String("italic")))
        f.setItalic(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    cache.insert(key, f);
    return f;
}

int KTFont::lineHeight(const QFont& font) {
    const QFontMetricsF fm(font);
    return int(std::ceil(fm.ascent() + fm.descent()));
}

QRect KTFont::singleLineRect(const QFont& font, const QRect& design) {
    const int needed = lineHeight(font);
    if (design.height() >= needed)
        return design;
    // Grown by an even number of pixels, the same above and below, so the middle stays exactly
    // where it was (a pixel more than the line needs at most).
    int grow = needed - design.height();
    grow += grow % 2;
    return design.adjusted(0, -(grow / 2), 0, grow / 2);
}
