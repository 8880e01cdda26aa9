// Where a text breaks its lines in the languages written with Latin letters. A Chinese text may
// carry a line break that the designers placed for its line lengths ("…探针，\n否则…"); carried into
// a translation, that break falls wherever the Chinese one did and leaves a word alone on a line.
// The translations let such texts wrap between words, where the line is full; a break a page places
// for its layout (the mode page's keep-warm note) is kept in every language.
#include "TestTextCheck.h"

#include "modes/KOQuilOvenEmptyFooter.h"
#include "widgets/KONoteAlert.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTWindow.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QScopeGuard>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QStringList kLatinLanguages{QStringLiteral("en_US"), QStringLiteral("es_US")};

// The mode page's keep-warm note, whose break is the page's own: its two clauses on two lines in
// every language.
const QString kKeepWarmNote = QStringLiteral("烤箱已配置好所有参数，\n点击按钮开始保温吧");

// A break that ends a clause in the middle of a sentence: the sentence goes on after it, so the
// break is there for the length of the Chinese line, not for the meaning.
bool breaksMidSentence(const QString& source) {
    for (qsizetype at = source.indexOf(QLatin1Char('\n')); at > 0;
         at = source.indexOf(QLatin1Char('\n'), at + 1)) {
        const QChar before = source.at(at - 1);
        if (before == QChar(0xFF0C) || before == QChar(0x3001) || before == QChar(0xFF1B))
            return true;
    }
    return false;
}

// The lines a wrapping label draws, top to bottom, and whether each but the last was broken
// where the next word would still have fitted: a line break the text forced, not the wrap.
std::string lineEndedEarly(const QLabel* label) {
    QList<KTTestSupport::DrawnText> lines;
    for (const KTTestSupport::DrawnText& d : KTTestSupport::drawnTexts(label->window()))
        if (d.widget == label)
            lines.append(d);
    if (lines.isEmpty())
        return "the label draws no text";
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.ink.top() < b.ink.top(); });
    const QFontMetricsF metrics(label->font());
    const double room = label->contentsRect().width();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString line = lines.at(i).text.trimmed();
        const QString nextWord = lines.at(i + 1).text.trimmed().section(QLatin1Char(' '), 0, 0);
        const QString joined = line + QLatin1Char(' ') + nextWord;
        if (metrics.horizontalAdvance(joined) <= room)
            return QStringLiteral("\"%1\" ends its line though \"%2\" fits after it (%3 of %4 points)")
                .arg(line, nextWord)
                .arg(metrics.horizontalAdvance(joined), 0, 'f', 0)
                .arg(room, 0, 'f', 0)
                .toStdString();
    }
    return {};
}

} // namespace

TEST(LineBreaksTest, TranslationsCarryNoBreakPlacedForTheChineseLine) {
    const KTTestSupport::TextTable& chinese = KTTestSupport::TextTable::of(QStringLiteral("zh_CN"));
    QStringList found;
    for (auto it = chinese.translations.cbegin(); it != chinese.translations.cend(); ++it) {
        if (!breaksMidSentence(it.key()) || it.key() == kKeepWarmNote)
            continue;
        found << it.key();
        for (const QString& language : kLatinLanguages) {
            const QString translation = KTTestSupport::TextTable::of(language).translations.value(it.key());
            SCOPED_TRACE(language.toStdString());
            EXPECT_FALSE(translation.isEmpty()) << it.key().toStdString();
            EXPECT_FALSE(translation.contains(QLatin1Char('\n')))
                << "\"" << translation.toStdString() << "\" keeps the break of \"" << it.key().toStdString()
                << "\"";
        }
    }
    // The texts the rule is about are still in the tables, so the check above checks something.
    EXPECT_TRUE(found.contains(QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热")));
}

// The two notes as the user reads them: every line but the last is full.
TEST(LineBreaksTest, NotesWrapBetweenWordsWhereTheLineIsFull) {
    auto clock = KTManualScheduler::installNew();
    const auto restore = qScopeGuard([] {
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        KTScheduler::install(nullptr);
    });
    for (const QString& language : kLatinLanguages) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        {
            KTWindow window;
            window.resize(375, 812);
            window.makeKeyAndVisible();
            KONoteAlert::showMessage(
                KOLocalized(QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热")), nullptr,
                nullptr);
            clock->advance(1000);
            QApplication::processEvents();
            KONoteAlert* note = window.overlayOfType<KONoteAlert>();
            ASSERT_TRUE(note);
            EXPECT_EQ(KTTestSupport::cutOf(note->msgLab()), "");
            EXPECT_GE(KTTestSupport::lineInks(note->msgLab()).size(), 2) << "a text longer than its line";
            EXPECT_EQ(lineEndedEarly(note->msgLab()), "");
            KONoteAlert::dismissNoteAlert();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The keep-warm note is laid out as the mode page lays it: its two clauses on two lines, broken at
// the place the page gives it in every language, each line whole (no word left alone on a third).
TEST(LineBreaksTest, TheKeepWarmNoteBreaksWhereThePageBreaksIt) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        // The note stands in the middle of the mode page's table, as wide as a row.
        QWidget page;
        page.resize(375, 400);
        auto* footer = new KOQuilOvenEmptyFooter(QStringLiteral("KOQuilOvenEmptyFooter"), &page);
        footer->setGeometry(0, 100, 375, 200);
        footer->noteLab()->show();
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(KTTestSupport::cutOf(footer->noteLab()), "");
        QList<KTTestSupport::DrawnText> lines;
        for (const KTTestSupport::DrawnText& d : KTTestSupport::drawnTexts(&page))
            if (d.widget == footer->noteLab())
                lines.append(d);
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return a.ink.top() < b.ink.top(); });
        QStringList drawn;
        for (const auto& line : std::as_const(lines))
            drawn << line.text.trimmed();
        const QStringList planned = KOLocalized(kKeepWarmNote).split(QLatin1Char('\n'));
        ASSERT_EQ(planned.size(), 2) << "the table's note has no break of its own";
        EXPECT_EQ(drawn, planned);
    }
}
