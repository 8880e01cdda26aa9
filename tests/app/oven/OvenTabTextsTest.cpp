// Every text the oven tab shows comes from the language tables: the title bar, the waiting card in
// each of its states, the fault banner, the cooking card, the status and camera pages, the
// cook-setting panel, the change and preheat sheets. The tab is walked through the same states in
// each language and what is on screen is collected as the user would read it.
#include "ControlPageFixture.h"

#include "cooking/KOCookingView.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOWaitingView.h"
#include "settingsheets/KOCookSettingModel.h"
#include "settingsheets/KOPreheatSheet.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KOPickerWheel.h"

#include <KTButton.h>
#include <KTLabel.h>
#include <KTReachability.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSet>
#include <QTranslator>
#include <algorithm>

namespace {

bool ovenTextsHaveHan(const QString& text) {
    for (const QChar c : text)
        if ((c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0xF900 && c.unicode() <= 0xFAFF))
            return true;
    return false;
}

// The runs of Chinese characters in text ("00_分_" has one, "分").
QStringList ovenTextsHanRuns(const QString& text) {
    QStringList runs;
    QString run;
    for (const QChar c : text) {
        if (ovenTextsHaveHan(QString(c))) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    return runs;
}

class OvenTabTextsTest : public ControlPageFixture {
protected:
    // What the user can read on the window now: labels, buttons, the title bar's titles and the
    // picker rows of an open sheet.
    QSet<QString> visibleTexts() const {
        QSet<QString> out;
        auto add = [&out](const QString& text) {
            const QString trimmed = text.trimmed();
            if (!trimmed.isEmpty())
                out.insert(trimmed);
        };
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->visibleRegion().isEmpty())
                continue;
            if (const auto* label = qobject_cast<const QLabel*>(w))
                add(label->text());
            else if (const auto* label = qobject_cast<const KTLabel*>(w))
                add(label->text());
            else if (const auto* button = qobject_cast<const KTButton*>(w))
                add(button->title());
            else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                add(button->text());
            else if (const auto* titles = qobject_cast<const KOCategoryTitleView*>(w))
                for (const QString& title : titles->titles())
                    add(title);
            else if (const auto* wheel = qobject_cast<const KOPickerWheel*>(w))
                for (const QString& row : wheel->rows())
                    add(row);
        }
        return out;
    }

    void take(QSet<QString>* texts) {
        flush();
        *texts += visibleTexts();
    }

    void closeSheets() {
        page->cookSetting()->closeChangeSheet();
        page->cookSetting()->closePanel();
        clock->advance(1000);
        flush();
    }

    // The tab through its states, in the language set now; every text shown on the way.
    QSet<QString> walkTheTab() {
        QSet<QString> texts;
        openPage();
        take(&texts); // as built: the card before any report
        reportIdle();
        take(&texts);
        for (const QJsonObject& d :
             {device({{"remoteControl", 1}}), device({{"ovenStatus", 2}}), device({{"ovenStatus", 4}}),
              device({{"ovenStatus", 3}}), device({{"error", 195}})}) {
            report(d);
            clock->advance(300);
            take(&texts);
        }
        report(device({{"ovenStatus", 1}, {"cookingStatus", 3}}), {{"recipeMenu", 12}});
        take(&texts);
        dispatch(QJsonObject{{"device_status", 0}, {"device", device()}, {"control", QJsonObject{}}});
        take(&texts);
        KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr,
                                                   {{QStringLiteral("status"), 0}});
        take(&texts);
        KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr,
                                                   {{QStringLiteral("status"), 2}});

        // Preheat from the ready card: the mode sheet, then the temperature sheet.
        reportIdle();
        page->waitingView()->ovenPreheatBtn()->click();
        clock->advance(600);
        take(&texts);
        if (KOPreheatSheet* sheet = page->preHeatSheet()) {
            sheet->didSelectItem(0);
            clock->advance(600);
            take(&texts);
        }
        reportIdle();
        clock->advance(1000);

        // A bake through preheat, cooking and its end, on each of the three pages.
        for (int status : {CookingStatusPreheating, CookingStatusPreheatDone, CookingStatusCooking}) {
            reportWorking(CookingModeBake, status, {{"probeInsert", 1}},
                          {{"upPipeTemp", 180},
                           {"upPipeTime", 1800},
                           {"probeEnable", 1},
                           {"probeTargetTemp", 70},
                           {"hotWindEnable", 1}});
            clock->advance(1000);
            take(&texts);
        }
        for (int index : {1, 2, 0}) {
            page->setSelectedItemAtIndex(index);
            clock->advance(1500);
            take(&texts);
        }
        // The cook settings and their sheets.
        page->cookSetting()->showCookSettingView(CookingViewButtonTagCookSettings);
        clock->advance(600);
        take(&texts);
        closeSheets();
        for (uint type : {CookSettingTypeTemperature, CookSettingTypeTime, CookSettingTypeProbe}) {
            auto row = std::make_shared<KOCookSettingModel>();
            row->settingType = type;
            page->cookSetting()->cookSettingSelected(row);
            clock->advance(600);
            take(&texts);
            closeSheets();
        }
        reportWorking(CookingModeBake, CookingStatusComplete);
        clock->advance(1000);
        take(&texts);
        return texts;
    }

    static QString translated(const QString& language, const QString& key) {
        QTranslator table;
        if (!table.load(QStringLiteral(":/translations/korvel_%1.qm").arg(language)))
            return QString();
        return table.translate("Korvel", key.toUtf8().constData());
    }

    void reopen() {
        delete window;
        window = nullptr;
        page = nullptr;
        flush();
        clock->advance(60000);
        flush();
        KOStatusAlert::dismissStatusAlert();
        KONoteAlert::dismissNoteAlert();
    }
};

TEST_F(OvenTabTextsTest, EveryTextOnTheTabIsTranslatedInEachLanguage) {
    const QSet<QString> chinese = walkTheTab();
    ASSERT_TRUE(chinese.contains(QStringLiteral("准备烹饪！")));
    ASSERT_TRUE(chinese.contains(QStringLiteral("烤箱故障")));

    for (const char* code : {"zh_TW", "en_US", "es_US"}) {
        const QString language = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        reopen();
        KTLocalization::setLanguage(language);
        const QSet<QString> shown = walkTheTab();
        QStringList untranslated;
        for (const QString& text : shown) {
            if (!ovenTextsHaveHan(text))
                continue;
            // English and Spanish have no Chinese characters. Traditional Chinese shares some
            // texts with Simplified: one shown in both forms alike must be its table's own.
            // A text put together around a looked-up word (a picker's unit) counts by its words.
            const QStringList words = ovenTextsHanRuns(text);
            const bool inTable = !translated(language, text).isEmpty() ||
                                 std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
                                     return !translated(language, word).isEmpty();
                                 });
            if (language != QLatin1String("zh_TW") || (chinese.contains(text) && !inTable))
                untranslated << text;
        }
        untranslated.sort();
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QStringLiteral(" | ")).toStdString();
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

} // namespace
