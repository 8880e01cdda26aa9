// Every page of the gallery, in the states it shows them, opened in each of the four languages:
// every text it draws is whole where the user reads it (not cut by its widget, something holding
// it or the window, not over another text, shortened with "…" only where the page means to) and
// comes from the language's table. A group of pages is a case of its own; each names the page,
// the language and the text that fails.
#include "Gallery.h"

#include "TestSupport.h"
#include "TestTextCheck.h"

#include "account/KOPhoneNumLoginView.h"

#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

const QStringList& languages() {
    static const QStringList all{QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en_US"),
                                 QStringLiteral("es_US")};
    return all;
}

// The pages' groups, by the start of their gallery names.
const std::vector<std::string>& groups() {
    static const std::vector<std::string> all{
        "account-",   "binding-",       "device-",      "cooking-",    "devicelink-reconnect", "messages-",
        "mine-",      "modes-",         "mode-",        "sheets-",     "settingsheet-",        "oven-waiting",
        "oven-page-", "oven-settings-", "oven-status-", "oven-video-", "oven-fault-",          "recipe",
        "shell-",     "widgets",        "documents-",   "pods-"};
    return all;
}

// Pictures of the platform layer's pieces and of what only developers open (the debug dot and
// overlay, the hidden environment page): no page a user reaches.
bool developersOnly(const QString& name) {
    for (const char* start : {"kit-", "pods-debug-dot", "devicelink-debug-overlay", "shell-environment-page",
                              // a moment of the search page's slide in, its title on its way
                              "recipe-search-opening"})
        if (name.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// The fixtures stand for the cloud, the oven and the person: the texts they give (names, messages,
// recipes, serial numbers) are shown as they come. So are the languages' own names in the
// language list, each in its own language, and the names of other makers' accounts.
const QStringList& fixtureTexts() {
    static const QStringList texts = [] {
        QStringList out{QStringLiteral("简体中文"), QStringLiteral("繁體中文"), QStringLiteral("English"),
                        QStringLiteral("Español"), QStringLiteral("Apple ID")};
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        // Not the gallery's own names for its pictures ("oven-page-cooking").
        static const QRegularExpression data(QStringLiteral("[\\x{3400}-\\x{9FFF}A-Z ]"));
        const QDir dir(KTTestSupport::sourceDir() + QStringLiteral("/tests/gallery"));
        for (const QString& name : dir.entryList({QStringLiteral("*.cpp")})) {
            // The check's own tests hold texts meant to fail it, not texts the pages are given.
            if (name == QLatin1String("TextCheckTest.cpp"))
                continue;
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            for (auto it = literal.globalMatch(source); it.hasNext();) {
                const QString text = it.next().captured(1);
                if (text.contains(data))
                    out << QString(text).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            }
        }
        return out;
    }();
    return texts;
}

// The cloud's documents are its own texts, not the app's: a document page shows the one the cloud
// serves in the language asked (docs/<language>/, the Chinese one in docs/ itself), whole.
QStringList cloudDocument(const QString& page, const QString& language) {
    const QString prefix = QStringLiteral("documents-");
    if (!page.startsWith(prefix))
        return {};
    QFile file(KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/docs/") +
               (language == QLatin1String("zh_CN") ? QString() : language + QLatin1Char('/')) +
               page.mid(prefix.size()) + QStringLiteral(".html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return {document.toPlainText()};
}

// A group of pages in one language.
class GalleryTextsTest : public ::testing::TestWithParam<std::tuple<std::string, QString>> {
protected:
    void TearDown() override { KTLocalization::setLanguage(QStringLiteral("zh_CN")); }
};

QStringList walk(const KTGallery::Item& item, const QString& language) {
    KTLocalization::setLanguage(language);
    QWidget* w = item.make();
    if (!w)
        return {item.name + QStringLiteral(" [") + language + QStringLiteral("]: not built")};
    if (w->size().isEmpty() || !w->testAttribute(Qt::WA_Resized))
        w->resize(KTPhoneProfile::current().width, w->sizeHint().height() > 0 ? w->sizeHint().height() : 200);
    w->show();
    QApplication::processEvents();
    if (item.prepare)
        item.prepare(w);
    QApplication::processEvents();
    QStringList faults =
        KTTestSupport::TextCheck{item.name, language, fixtureTexts() + cloudDocument(item.name, language)}
            .faults(w);
    delete w;
    QApplication::processEvents();
    return faults;
}

TEST_P(GalleryTextsTest, EveryTextIsWholeAndTranslated) {
    const QString group = QString::fromStdString(std::get<0>(GetParam()));
    const QString& language = std::get<1>(GetParam());
    int walked = 0;
    QStringList faults;
    for (const KTGallery::Item& item : KTGallery::items()) {
        if (!item.name.startsWith(group) || developersOnly(item.name))
            continue;
        ++walked;
        faults += walk(item, language);
    }
    EXPECT_GT(walked, 0) << "no page in the group";
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, GalleryTextsTest,
                         ::testing::Combine(::testing::ValuesIn(groups()), ::testing::ValuesIn(languages())),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, QString>>& info) {
                             std::string name;
                             for (char c :
                                  std::get<0>(info.param) + "_" + std::get<1>(info.param).toStdString())
                                 if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                                     name += c;
                             return name;
                         });

// The sign-in page's way to the password page starts where the reader's eye does, under the left
// edge of the get-code button above it, in every language: a longer text takes more room to the
// right, not a place of its own.
TEST(GalleryTexts, TheSignInPagesPasswordLinkStartsUnderTheButtonsEdgeInEveryLanguage) {
    const auto& items = KTGallery::items();
    const auto item = std::find_if(items.cbegin(), items.cend(), [](const KTGallery::Item& i) {
        return i.name == QLatin1String("account-phone-login");
    });
    ASSERT_NE(item, items.cend());
    for (const QString& language : languages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        QWidget* w = item->make();
        ASSERT_TRUE(w);
        w->resize(KTPhoneProfile::current().width, KTPhoneProfile::current().height);
        w->show();
        QApplication::processEvents();
        if (item->prepare)
            item->prepare(w);
        QApplication::processEvents();
        auto* form = w->findChild<KOPhoneNumLoginView*>();
        ASSERT_TRUE(form);
        const QRect button(form->loginBtn()->mapTo(w, QPoint(0, 0)), form->loginBtn()->size());
        const QList<QRectF> inks = KTTestSupport::lineInks(form->switchBtn());
        ASSERT_EQ(inks.size(), 1);
        const QRectF ink = inks.first().translated(form->switchBtn()->mapTo(w, QPoint(0, 0)));
        EXPECT_NEAR(ink.left(), button.left(), 3) << "the link starts at " << ink.left();
        EXPECT_GT(ink.top(), button.bottom());
        EXPECT_EQ(KTTestSupport::cutOf(form->switchBtn()), "");
        delete w;
        QApplication::processEvents();
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// A page the gallery gains is walked too: it belongs to a group, or is a developer's.
TEST(GalleryTexts, EveryPageBelongsToAGroup) {
    for (const KTGallery::Item& item : KTGallery::items()) {
        const bool grouped = std::any_of(groups().cbegin(), groups().cend(), [&](const std::string& group) {
            return item.name.startsWith(QString::fromStdString(group));
        });
        EXPECT_TRUE(grouped || developersOnly(item.name)) << item.name.toStdString();
    }
}

} // namespace
