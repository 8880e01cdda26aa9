// The check the page walk relies on, on small windows broken on purpose: it must see each way a
// text goes wrong, and stay quiet on a window that is right.
#include "TestTextCheck.h"

#include <KTFont.h>
#include <KTLabel.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The empty list means no names are excused, so a Chinese text in these windows would count as a
// fault.
QStringList englishFaults(QWidget* window) {
    return KTTestSupport::TextCheck{QStringLiteral("fixture"), QStringLiteral("en_US"), {}}.faults(window);
}

// One label and the fault it should give. The name becomes the end of the test's name, so
// GoogleTest needs it to be unique and made of ASCII letters and digits. Text and expected are
// read as UTF-8, the language as Latin-1.
struct Case {
    const char* name;
    const char* language;
    const char* text;
    QRect geometry;
    const char* expected; // a part of the one fault, or nullptr for none
};

class TextCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextCheckTest, SeesWhatIsWrong) {
    const Case& c = GetParam();
    QWidget window;
    window.resize(375, 300);
    auto* label = new QLabel(QString::fromUtf8(c.text), &window);
    label->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 16));
    label->setGeometry(c.geometry);
    // The check reads what is on screen, so the window has to be shown and its events handled
    // before it runs.
    window.show();
    QApplication::processEvents();
    // The listed name stands for a person's own title, which stays in its language whatever the
    // app's is. Of the cases below, shortenedName depends on it: its text is the start of this
    // title.
    const QStringList faults = KTTestSupport::TextCheck{QStringLiteral("fixture"),
                                                        QString::fromLatin1(c.language),
                                                        {QStringLiteral("烘焙达人的第一只烤鸡")}}
                                   .faults(&window);
    if (!c.expected) {
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        return;
    }
    // Exactly one fault is asked for, so a label that sets off a second check fails too. ASSERT
    // also stops the test before first() would be called on an empty list.
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().startsWith(QStringLiteral("fixture [%1] \"").arg(QLatin1String(c.language))))
        << faults.first().toStdString();
    EXPECT_TRUE(faults.first().contains(QString::fromUtf8(c.expected))) << faults.first().toStdString();
}

// Each geometry is meant to break one thing. In offTheWindow the label is wide enough for its text
// but starts at 330 in a window 375 wide, so 45 pixels are left and the window does the cutting.
// The texts work in pairs: 烤箱 is right in zh_CN and a fault in en_US, and an ending "…" is a fault
// on a translation but not on the listed name.
INSTANTIATE_TEST_SUITE_P(
    Labels, TextCheckTest,
    ::testing::Values(
        Case{"whole", "en_US", "Oven", QRect(20, 20, 200, 40), nullptr},
        Case{"chineseWhole", "zh_CN", "烤箱", QRect(20, 20, 200, 40), nullptr},
        Case{"narrowed", "en_US", "Oven temperature", QRect(20, 20, 60, 40), "its own widget"},
        // Tall enough for the letters' bodies, not for the descender of "p".
        Case{"bottomCut", "en_US", "Temperature", QRect(20, 20, 200, 14), "its own widget"},
        Case{"offTheWindow", "en_US", "Oven temperature", QRect(330, 20, 200, 40), "runs off the window"},
        Case{"leftInChinese", "en_US", "烤箱", QRect(20, 20, 200, 40), "not a text of the en_US"},
        Case{"notInTheTable", "es_US", "Horno zzqx", QRect(20, 20, 300, 40), "zzqx"},
        Case{"simplifiedInTraditional", "zh_TW", "烤箱温度曲线", QRect(20, 20, 300, 40),
             "not a text of the zh_TW"},
        Case{"shortenedTranslation", "en_US", "Oven…", QRect(20, 20, 300, 40), "shortened"},
        Case{"shortenedName", "en_US", "烘焙达人的…", QRect(20, 20, 300, 40), nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Both labels are large enough for their words, so the overlap is the single fault. It is reported
// once for the pair, under the first label's text.
TEST(TextCheck, SeesTwoTextsOverEachOther) {
    QWidget window;
    window.resize(375, 300);
    auto* first = new QLabel(QStringLiteral("Oven"), &window);
    auto* second = new QLabel(QStringLiteral("Cancel"), &window);
    first->setGeometry(20, 20, 200, 30);
    // The first label covers 20 to 220 across and 20 to 50 down; this one starts at 30, 24, so the
    // words themselves meet and not just the empty parts of the labels.
    second->setGeometry(30, 24, 200, 30);
    window.show();
    QApplication::processEvents();
    const QStringList faults = englishFaults(&window);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("\"Oven\": overlaps \"Cancel\"")))
        << faults.first().toStdString();

    // Apart, both are whole.
    second->move(20, 80);
    // At 80 the second label starts 30 pixels below the end of the first. The same window is read
    // again, so the earlier fault must be gone.
    EXPECT_TRUE(englishFaults(&window).isEmpty());
}

TEST(TextCheck, TextsUnderAPaintedCoverOrScrolledAwayAreNotRead) {
    QWidget window;
    window.resize(375, 300);
    // A list: its row half out of the viewport is the user's to scroll.
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 375, 100);
    auto* rows = new QWidget;
    rows->resize(375, 400);
    auto* row = new QLabel(QStringLiteral("Oven temperature"), rows);
    // The row covers 90 to 120 in a viewport that ends by 100, so the lower part of it is out of
    // view.
    row->setGeometry(10, 90, 200, 30);
    area->setWidget(rows);
    // A button's title cut by its own button is a fault, whatever draws it.
    auto* button = new QPushButton(QStringLiteral("Cancel"), &window);
    // 24 pixels are too few for the word "Cancel".
    button->setGeometry(20, 200, 24, 30);
    window.show();
    QApplication::processEvents();
    const QStringList faults = englishFaults(&window);
    // One fault in total is what shows that the half-scrolled row was left alone; the next line
    // makes sure the one reported is the button's.
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("\"Cancel\""))) << faults.first().toStdString();
}

// A thing named otherwise than its table names it is a fault wherever it is drawn, also when the
// words are each of the table; the table's own name, and another language's, pass.
TEST(TextCheck, SeesAThingNamedOtherwiseThanItsTable) {
    // Hides the file's own Case within this test; it has no geometry, since each text gets the
    // same label.
    struct Case {
        const char* language;
        const char* text;
        const char* found; // the start of the one word found, or nullptr for none
    };
    // Rejected wordings stand next to accepted ones that nearly match, to keep the rules from
    // reaching too far. "Start frying" is a fault but "Start air frying" is not; "Preheat to
    // 190°C" is, while "Preheating to 190°C" and "preheat for" are not. "Empezar a" is found at
    // the start of a button text, yet "para empezar a cocinar" passes inside a sentence. The
    // language counts as well: 搜索 is wrong in zh_TW and right in zh_CN.
    const Case cases[] = {
        {"zh_TW", "歷史搜索", "搜索"},
        {"zh_TW", "沒有找到相關菜譜~", "菜譜"},
        {"zh_TW", "開始翻熱", "翻熱"},
        {"zh_TW", "關於應用", "應用"},
        {"zh_TW", "搜一搜你想吃的", "搜一搜"},
        {"zh_TW", "烤箱修改名稱成功", "修改名稱成功"},
        {"zh_TW", "搜尋記錄", nullptr},
        {"zh_TW", "關於App", nullptr},
        {"zh_TW", "應用程式", nullptr},
        {"zh_CN", "没有找到相关食谱~", "食谱"},
        {"zh_CN", "历史搜索", nullptr},
        {"en_US", "Start frying", "fry"},
        {"en_US", "Start air frying", nullptr},
        {"en_US", "An air fryer", nullptr},
        {"es_US", "Iniciar leudado", "leudado"},
        {"es_US", "Iniciar fritura", "fritura"},
        {"es_US", "Iniciar fritura con aire", nullptr},
        {"es_US", "Seguir: freír con aire", nullptr},
        {"es_US", "Fermentar", nullptr},
        {"zh_TW", "視訊", "視訊"},
        {"zh_TW", "其他使用者正在觀看直播", "直播"},
        {"zh_TW", "即時影像", nullptr},
        {"zh_CN", "视频", nullptr},
        {"en_US", "Device reminders", "Device reminders"},
        {"en_US", "Preheat to 190°C", "Preheat to"},
        {"en_US", "Preheating to 190°C", nullptr},
        {"en_US", "Choose a mode to preheat for", nullptr},
        {"es_US", "Avisos del equipo", "Avisos del equipo"},
        {"es_US", "Avisos del horno", nullptr},
        {"es_US", "Yo", "Yo"},
        {"es_US", "Perfil", nullptr},
        {"es_US", "Precalentar a 190°C", "Precalentar a"},
        {"es_US", "Precalentando a 190°C", nullptr},
        {"es_US", "Iniciar conservación en caliente", "conservación"},
        {"es_US", "Iniciar: mantener caliente", nullptr},
        {"es_US", "Empezar a precalentar", "Empezar a"},
        {"es_US", "Coloque la comida para empezar a cocinar", nullptr},
        {"es_US", "Salir", "Salir"},
        {"es_US", "Cerrar sesión", nullptr},
        {"es_US", "¿Cerrar sesión ahora?", nullptr},
        {"es_US", "Entre con su teléfono", "Entre con"},
        {"es_US", "Iniciar sesión con su teléfono", nullptr},
        {"en_US", "Log out", "Log out"},
        {"en_US", "Sign out now?", nullptr},
    };
    for (const Case& c : cases) {
        // The loop runs the whole table in one test, so the language and text are added to each
        // failure message to tell which row it came from.
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        const QString language = QString::fromLatin1(c.language);
        const QStringList found = KTTestSupport::offGlossaryWords(QString::fromUtf8(c.text), language);
        // Accepted texts end here: they are tried on the word search alone and are not drawn.
        if (!c.found) {
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(',')).toStdString();
            continue;
        }
        // A failed ASSERT leaves the whole test, so the rows after it are not tried; the EXPECT
        // lines let the loop go on.
        ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char(',')).toStdString();
        // Compared by its start and without regard to case, so "fry" accepts a found "frying".
        EXPECT_TRUE(found.first().startsWith(QString::fromUtf8(c.found), Qt::CaseInsensitive))
            << found.first().toStdString();

        // Drawn on a page, it is a fault of that page.
        QWidget window;
        window.resize(375, 100);
        auto* label = new QLabel(QString::fromUtf8(c.text), &window);
        label->setGeometry(20, 20, 330, 40);
        window.show();
        QApplication::processEvents();
        const QStringList faults =
            KTTestSupport::TextCheck{QStringLiteral("fixture"), language, {}}.faults(&window);
        // Looks for this fault among the others instead of counting them, because the same text
        // may also be reported for a different reason, such as not being in the language's table.
        EXPECT_TRUE(std::any_of(faults.cbegin(), faults.cend(), [](const QString& f) {
            return f.contains(QStringLiteral("names a thing otherwise"));
        })) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A separator between two links ends no line: where the pair wraps, "|" goes with the link after it
// or goes; on one line it stands between them.
TEST(TextCheck, SeesASeparatorThatEndsALine) {
    // The width decides where the text wraps: 330 keeps the short pair on one line, while 200
    // breaks the long one after the separator. The two good layouts of the long pair use a line
    // break of their own, so they don't depend on the wrapping.
    const struct {
        const char* name;
        const char* text;
        int width;
        bool fault;
    } cases[] = {
        {"one line", "Privacy Policy   |   User Agreement", 330, false},
        {"wrapped after the separator", "Korvel App User Agreement   |   Korvel App Privacy Policy", 200,
         true},
        {"the separator starting the next line", "Korvel App User Agreement\n|   Korvel App Privacy Policy",
         200, false},
        {"each on a line of its own", "Korvel App User Agreement\nKorvel App Privacy Policy", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(375, 200);
        auto* label = new QLabel(QString::fromUtf8(c.text), &window);
        label->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 12));
        // A QLabel does not wrap by itself, and without wrapping the second case would never end a
        // line with the separator.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        // 120 pixels leave ample height for two lines of size 12, so no cut text adds a fault to
        // the one counted.
        label->setGeometry(20, 20, c.width, 120);
        window.show();
        QApplication::processEvents();
        const QStringList faults = englishFaults(&window);
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(faults.first().contains(QStringLiteral("the separator \"|\" ends a line")))
            << faults.first().toStdString();
    }
}

// The checks of one widget's texts read what it draws, as the page walk does.
TEST(TextCheck, OneWidgetsTextsAreReadAsDrawn) {
    // Tries the helpers that look at single widgets: cutOf(), lineInks() and overlapOf(). The
    // first four labels each have one condition to report, or none; the last one lies across the
    // first for the overlap.
    QWidget window;
    window.resize(375, 300);
    const QFont font = KTFont::font(QStringLiteral("PingFangSC-Regular"), 16);
    auto* whole = new QLabel(QStringLiteral("Oven temperature"), &window);
    whole->setFont(font);
    whole->setGeometry(20, 20, 200, 40);
    // Tall enough for the letters' bodies, not for the descender of "p".
    auto* low = new QLabel(QStringLiteral("Temperature"), &window);
    low->setFont(font);
    low->setGeometry(20, 80, 200, 14);
    auto* shortened = new KTLabel(QStringLiteral("Temperature of the probe"), Qt::black, font, &window);
    // With one line allowed and 90 pixels of width, the label has to shorten its text instead of
    // wrapping it.
    shortened->setNumberOfLines(1);
    shortened->setGeometry(20, 120, 90, 30);
    auto* hidden = new QLabel(QStringLiteral("Oven"), &window);
    hidden->setGeometry(20, 160, 200, 30);
    // Qt keeps a child that was hidden explicitly out of sight when its window is shown, so this
    // one stays off the screen.
    hidden->hide();
    auto* over = new QLabel(QStringLiteral("Cancel"), &window);
    over->setFont(font);
    // Starts at 60, 26, within the 20 to 220 by 20 to 60 that the first label covers.
    over->setGeometry(60, 26, 200, 40);
    window.show();
    QApplication::processEvents();

    const std::pair<QWidget*, const char*> cases[] = {
        {whole, nullptr},
        {low, "its own widget"},
        {shortened, "cut short"},
        {hidden, "not on screen"},
    };
    for (const auto& [widget, expected] : cases) {
        // An empty string means the text is whole; otherwise it says how the text is cut, and the
        // table holds a part of that wording. The covered label still counts as whole, since
        // overlap is asked about separately.
        const std::string cut = KTTestSupport::cutOf(widget);
        if (!expected)
            EXPECT_EQ(cut, "");
        else
            EXPECT_NE(cut.find(expected), std::string::npos) << cut;
    }
    // The ink of its one line, in its own coordinates, inside it.
    const QList<QRectF> inks = KTTestSupport::lineInks(whole);
    ASSERT_EQ(inks.size(), 1);
    EXPECT_TRUE(QRectF(whole->rect()).contains(inks.first())) << inks.first().width();
    // An empty rectangle could also lie inside the label, so the width is checked to show that
    // real ink was measured.
    EXPECT_GT(inks.first().width(), 50);
    // Overlapping texts, then apart.
    EXPECT_NE(KTTestSupport::overlapOf(whole, over), "");
    // At 200 the label is far below the first one, which ends at 60. The same pair must now give
    // an empty answer, straight after the move.
    over->move(60, 200);
    EXPECT_EQ(KTTestSupport::overlapOf(whole, over), "");
}

} // namespace
