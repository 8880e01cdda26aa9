#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

// Whether every text a window shows is drawn whole where the user reads it, and comes from the
// language's table. The window is rendered onto a paint device that keeps each run of text the
// widgets draw (labels, buttons, fields and every custom-painted text alike) with the glyphs'
// ink rectangle and the clip it was drawn under, so what is checked is what was drawn, not what
// the widgets were asked to show.
namespace KTTestSupport {

struct DrawnText {
    QPointer<QWidget> widget; // the widget whose paint drew it
    QString text;             // one run: a line, or a part of one in another font
    QRectF ink;               // the glyphs' tight box, in the window's coordinates
    QRegion clip;             // where the paint could reach, in the window's coordinates
};

// The texts the window draws when rendered now.
QList<DrawnText> drawnTexts(QWidget* window);

// The source texts and their translations of one language, read from its table file.
class TextTable {
public:
    static const TextTable& of(const QString& language);
    QString language;
    QHash<QString, QString> translations; // Chinese source -> translation
    QSet<QString> words;                  // every word of every translation (Latin scripts)
    QString allTranslations;              // every translation, one a line, for runs of Chinese
};

// Marks a widget that shortens its text with "…" on purpose (a name from the cloud in a fixed
// width): the check allows the ellipsis there.
inline constexpr const char* kElidesOnPurpose = "korvelElidesOnPurpose";
// Marks a widget whose texts scroll past its edges (a picker wheel, a ruler): the ones cut at
// its own edges are the user's to scroll into view.
inline constexpr const char* kScrollsTexts = "korvelScrollsTexts";

// Whether c is a Chinese character, and the runs of them in text ("00_分_" has one, "分").
bool isHan(QChar c);
QStringList hanRuns(const QString& text);

// The words of a Spanish text that speak to the user as "tú" (its pronouns and the verb forms the
// app's texts would use): the app and its cloud address the user as "usted" throughout.
QStringList informalSpanishWords(const QString& text);

// The words of a text that name a thing otherwise than the language's table names it (one name per
// thing: "食譜" for recipes beside the tab of that name, never "菜譜"; the oven's live picture is
// "即時影像", never "視訊"; Proof is "fermentar" on every control), each as "<found> (the table says
// <word>)". Traditional Chinese uses Taiwan's words, not the Mainland's ("搜尋", not "搜索").
QStringList offGlossaryWords(const QString& text, const QString& language);

struct TextCheck {
    QString page;
    QString language;
    // Texts from outside the program (the cloud's names, a person's input): shown as they come,
    // in any language, and shortened with "…" wherever they do not fit.
    QStringList outsideTexts;
    // The faults, each naming the page, the language and the text.
    QStringList faults(QWidget* window) const;
};

// One widget's texts as the user meets them, read from what it draws when its window is rendered
// now. Each answers "" when all is well, else a sentence that names the widget and the text.
// Whether every text the widget draws is whole where the user reads it: not cut by the widget,
// what holds it or the window, not under another widget, not shortened with "…" where the text
// it was given is longer (unless it is marked to).
std::string cutOf(const QWidget* widget);
// The ink of each run of text the widget draws, in its own coordinates.
QList<QRectF> lineInks(const QWidget* widget);
// Whether the texts two widgets draw overlap (a widget that draws none, a legend dot, by its
// rectangle).
std::string overlapOf(const QWidget* a, const QWidget* b);
// The part of the widget's rectangle that no ancestor and no window edge clips away, in its own
// coordinates; empty when it or an ancestor is hidden.
QRectF visibleRect(const QWidget* widget);

} // namespace KTTestSupport
