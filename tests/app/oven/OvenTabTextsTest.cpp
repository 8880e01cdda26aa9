// Every text the oven tab shows comes from the language tables: the title bar, the waiting card in
// each of its states, the fault banner, the cooking card, the status and camera pages, the
// cook-setting panel, the change and preheat sheets. The tab is walked through the same states in
// each language and what is on screen is collected as the user would read it.
#include "ControlPageFixture.h"
#include "TestTextCheck.h"

#include "cooking/KOCookingView.h"
#include "cooking/KOFloatBallView.h"
#include "cooking/KOFloatListView.h"
#include "cooking/KOSuspendEntrance.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOErrorDetailViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KONetworkStatus.h"
#include "settingsheets/KOCookSettingModel.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KOPickerWheel.h"
#include "widgets/KOStatusHud.h"

#include <KTButton.h>
#include <KTLabel.h>
#include <KTReachability.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSet>

#include <QTest>
#include <QTranslator>
#include <algorithm>

namespace {

bool ovenTextsHaveHan(const QString& text) {
    return std::any_of(text.begin(), text.end(), KTTestSupport::isHan);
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
        // The fault page, opened where the user opens it: the banner's "查看详情". A circuit fault
        // and a probe fault each bring their own advice.
        for (int code : {195, 201}) {
            SCOPED_TRACE(code);
            report(device({{"error", code}}));
            clock->advance(300);
            const QList<KOStatusHud*> shown = banners();
            if (shown.isEmpty()) {
                ADD_FAILURE() << "no fault banner";
                continue;
            }
            QWidget* details = underMiddleOf(shown.first()->optionBtn());
            EXPECT_EQ(details, shown.first()->optionBtn());
            QTest::mouseClick(details, Qt::LeftButton);
            clock->advance(1000);
            EXPECT_TRUE(qobject_cast<KOErrorDetailViewController*>(nav->viewControllers().last()));
            take(&texts);
            nav->popToRootViewController(false);
            clock->advance(1000);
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
        // The user backs out of the temperature sheet: nothing of it stays over the tab.
        for (KOPreheatTemp* temperature : window->findChildren<KOPreheatTemp*>())
            temperature->dismiss();
        clock->advance(1000);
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
        takeFloatingBall(&texts);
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

    // The floating ball over another tab while the oven works, and its list opened by a press on
    // the ball, through the phases whose words it shows. It is the app's own entrance, the one the
    // tab bar feeds; it lives on past this test, so it is put back out of sight at the end.
    void takeFloatingBall(QSet<QString>* texts) {
        const int network = KONetworkStatus::value();
        KONetworkStatus::set(2);
        const std::shared_ptr<KOSuspendEntrance> shared = KOSuspendEntrance::ko_shareEntrance();
        KOSuspendEntrance& entrance = *shared;
        const int tab = entrance.selectedTabBarIndex();
        entrance.setSelectedTabBarIndex(0);
        auto shadow = [](const QJsonObject& device, const QJsonObject& control) {
            return QJsonObject{
                {"device_status", 1}, {"device", device}, {"control", control}, {"version", 1}};
        };
        const QJsonObject bake{{"recipeMenu", CookingModeBake}, {"upPipeTemp", 180}, {"upPipeTime", 1800}};
        entrance.updateSmartOvenShadow(
            shadow(device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusCooking}}), bake));
        clock->advance(500);
        take(texts);
        KOFloatBallView* ball = entrance.floatingBall();
        EXPECT_TRUE(entrance.isBallShown());
        QWidget* hit = underMiddleOf(ball);
        EXPECT_TRUE(hit && hit->isVisible() && (hit == ball || ball->isAncestorOf(hit)))
            << "the ball is where the user presses";
        if (hit) {
            QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(ball, ball->rect().center()));
        }
        clock->advance(500);
        EXPECT_TRUE(entrance.floatingList()->isOnScreen()) << "the press on the ball opens its list";
        QJsonObject probeWaiting = bake;
        probeWaiting.insert("probeEnable", 1);
        probeWaiting.insert("probeTargetTemp", 70);
        for (const auto& [d, c] : std::initializer_list<std::pair<QJsonObject, QJsonObject>>{
                 {device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusCooking}}), bake},
                 {device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusPreheatDone}}), bake},
                 {device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusCooking}, {"probeInsert", 0}}),
                  probeWaiting},
                 {device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusCountdownDone}}), bake},
                 {device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusComplete}}), bake}}) {
            entrance.updateSmartOvenShadow(shadow(d, c));
            clock->advance(500);
            take(texts);
        }
        // Out of sight again, with the tab it was told before, for whatever runs next.
        entrance.updateSmartOvenShadow(shadow(device({{"ovenStatus", 0}}), QJsonObject{}));
        entrance.ko_dimissFloatBall();
        entrance.setSelectedTabBarIndex(tab);
        clock->advance(1000);
        EXPECT_FALSE(entrance.isBallShown());
        EXPECT_FALSE(entrance.floatingList()->isOnScreen());
        flush();
        KONetworkStatus::set(network);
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
    // The walk reached the fault page (both advices) and the floating ball's list.
    ASSERT_TRUE(chinese.contains(KOLocalized(QStringLiteral("智能烤箱"))));
    for (const char* key :
         {"请尝试插拔电源，如果仍有问题请致电售后", "请拔出探针并更换新探针，如果仍有问题请致电售后",
          "预热已完成", "请插入探针_浮窗", "烹饪完成_浮窗"})
        EXPECT_TRUE(chinese.contains(KOLocalized(QString::fromUtf8(key)))) << key;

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
            const QStringList words = KTTestSupport::hanRuns(text);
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
