// The value sheets and pickers from the keyboard: each opens with the focus and the ring on its
// wheel however it comes in (a slide from below, a spring, a rise over a dimming), so that Up and
// Down turn the wheel at once and Return confirms what it shows; the probe sheet's switch is a stop
// of its own.
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOPreheatTemp.h"
#include "widgets/KOPickerView.h"
#include "widgets/KOPickerWheel.h"

#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTView.h>
#include <KTWindow.h>

#include "TestFrames.h"
#include "TestKeyboardWalk.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "SheetTestSetting.h"

#include <functional>
#include <vector>

namespace {

// A cook time of one minute to four hours by the minute, at half an hour.
auto cookTimeSetting() {
    return sheetTestSetting({{"type", "3"},
                             {"minValue", "60"},
                             {"maxValue", "14400"},
                             {"minRealValue", "60"},
                             {"maxRealValue", "14400"},
                             {"unitValue", "60"},
                             {"defaultValue", "1800"}});
}

class SheetKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window.resize(375, 812);
        window.makeKeyAndVisible();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        frames(1000);
        for (QWidget* overlay : window.overlays())
            window.removeOverlay(overlay);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    void frames(int ms) { KTTestSupport::passFrames(*clock, ms); }
    bool ringedFocus(QWidget* w) {
        QWidget* ring = KTKeyboard::of(&window)->focusRing();
        return QApplication::focusWidget() == w && ring->isVisible() && KTTestSupport::ringMarks(ring, w);
    }

    // One sheet of each kind: how it opens, its first wheel, and what it reported when confirmed,
    // with the value its wheel shows then. The temperatures run from 100 to 230 by 5 (at 175, the
    // list picker's at 100), the hours of a time from 0 to 4 (at 0:30).
    struct WheelSheet {
        const char* name;
        // Opens the sheet; returns its first wheel and what it shows.
        std::function<QWidget*(QStringList* reported, std::function<QString()>* shown)> open;
        // How far a row of the first wheel moves the value, and how many rows it turns from where it
        // opens before its end.
        int perRow;
        int rowsOn;
    };
    std::vector<WheelSheet> wheelSheets() {
        return {
            {"mode page temperature",
             [this](QStringList* reported, std::function<QString()>* shown) -> QWidget* {
                 auto* sheet = KOPopupSettingView::popupInView(
                     &window, QStringLiteral("温度"), QString(), sheetTestSetting({}), nullptr, QString(),
                     false, true,
                     [reported](const KOQuilOvenModeSetViewModelPtr& edited) {
                         *reported << edited->currentValue();
                         return true;
                     },
                     nullptr);
                 *shown = [sheet] { return sheet->pickerView()->shownValue(); };
                 return sheet->pickerView()->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
             },
             5, 11},
            {"mode page time: the hours first",
             [this](QStringList* reported, std::function<QString()>* shown) -> QWidget* {
                 auto time = cookTimeSetting();
                 auto* sheet = KOPopupSettingView::popupInView(
                     &window, QStringLiteral("烹饪时间"), QString(), time, nullptr, QString(), false, true,
                     [reported](const KOQuilOvenModeSetViewModelPtr& edited) {
                         *reported << edited->currentValue();
                         return true;
                     },
                     nullptr);
                 *shown = [sheet] { return sheet->pickerView()->shownValue(); };
                 return sheet->pickerView()->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
             },
             3600, 3},
            {"in-cook change",
             [this](QStringList* reported, std::function<QString()>* shown) -> QWidget* {
                 auto* sheet = KOModifyCookStatusView::showCookStatusViewWith(
                     QStringLiteral("烘焙温度"), sheetTestSetting({}), nullptr, QString(), false,
                     [reported](const KOQuilOvenModeSetViewModelPtr& edited) {
                         *reported << edited->currentValue();
                     },
                     nullptr, nullptr, &window);
                 *shown = [sheet] { return sheet->setPickView()->shownValue(); };
                 return sheet->setPickView()->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
             },
             5, 11},
            {"preheat temperature",
             [this](QStringList* reported, std::function<QString()>* shown) -> QWidget* {
                 auto* page = KOPreheatTemp::showInView(
                     &window, QString(), QStringLiteral("烘焙"), sheetTestSetting({}),
                     [reported](const KOQuilOvenModeSetViewModelPtr& chosen) {
                         *reported << (chosen ? chosen->currentValue() : QStringLiteral("nil"));
                     });
                 QPointer<KOModeSetPickerView> picker = page->setPickView();
                 *shown = [picker] { return picker ? picker->shownValue() : QString(); };
                 return picker->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
             },
             5, 11},
            {"list picker",
             [](QStringList* reported, std::function<QString()>* shown) -> QWidget* {
                 QStringList rows;
                 for (int t = 100; t <= 230; t += 5)
                     rows << QString::number(t);
                 auto* picker = KOPickerView::showPickerViewtWithTitle(
                     QStringLiteral("温度"), QStringLiteral("℃"), rows, nullptr, QString(),
                     [reported, rows](qint64 row) { *reported << rows.value(int(row)); });
                 QPointer<KOPickerWheel> wheel = picker->pickerView();
                 *shown = [wheel, rows] { return wheel ? rows.value(wheel->selectedRow()) : QString(); };
                 return wheel;
             },
             5, 26},
        };
    }

    std::shared_ptr<KTManualScheduler> clock;
    KTWindow window;
};

// Each kind of sheet opens on its wheel, which Down turns, and Return confirms what it shows.
TEST_F(SheetKeysTest, EachWheelSheetOpensOnItsWheelWhichTheArrowsTurnAndReturnConfirms) {
    for (const WheelSheet& c : wheelSheets()) {
        SCOPED_TRACE(c.name);
        QStringList reported;
        std::function<QString()> shown;
        QPointer<QWidget> wheel = c.open(&reported, &shown);
        ASSERT_TRUE(wheel);
        const QString first = shown();
        frames(700);
        ASSERT_TRUE(wheel);
        EXPECT_TRUE(ringedFocus(wheel)) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();

        KTTestSupport::pressKey(&window, Qt::Key_Down);
        frames(400);
        const QString turned = shown();
        EXPECT_NE(turned, first);
        EXPECT_TRUE(reported.isEmpty());
        EXPECT_TRUE(ringedFocus(wheel));

        KTTestSupport::pressKey(&window, Qt::Key_Return);
        frames(1000);
        EXPECT_EQ(reported, QStringList{turned});
        EXPECT_EQ(window.frontLayer(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Presses faster than the wheel rolls each count: every Down arriving while the wheel still rolls
// from the one before goes on from the row that roll heads to. The wheel ends as many rows on as
// there were presses, and Return confirms that value, once the wheel has settled or while it
// still rolls.
TEST_F(SheetKeysTest, EveryDownCountsWhileTheWheelStillRollsAndReturnConfirmsWhereItHeads) {
    for (const bool settle : {true, false}) {
        for (const WheelSheet& c : wheelSheets()) {
            SCOPED_TRACE(std::string(c.name) + (settle ? ", settled" : ", mid-roll"));
            QStringList reported;
            std::function<QString()> shown;
            QPointer<QWidget> wheel = c.open(&reported, &shown);
            frames(700);
            ASSERT_TRUE(wheel);
            ASSERT_TRUE(ringedFocus(wheel));
            auto* rows = qobject_cast<KOPickerWheel*>(wheel.data());
            ASSERT_NE(rows, nullptr);
            const int firstRow = rows->selectedRow();
            const int first = shown().toInt();
            const int presses = qMin(10, c.rowsOn);
            for (int i = 0; i < presses; ++i) {
                KTTestSupport::pressKey(&window, Qt::Key_Down);
                // A quarter of a second rolls a row: the next press comes well before.
                clock->advance(40);
                QApplication::processEvents();
            }
            const QString expected = QString::number(first + presses * c.perRow);
            if (settle) {
                frames(400);
                EXPECT_EQ(rows->selectedRow(), firstRow + presses);
                EXPECT_EQ(shown().toStdString(), expected.toStdString());
            }
            KTTestSupport::pressKey(&window, Qt::Key_Return);
            frames(1000);
            EXPECT_EQ(reported.join(QLatin1Char(' ')).toStdString(), expected.toStdString());
            EXPECT_EQ(window.frontLayer(), nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Page Down and Page Up turn a wheel a page, as many rows as it shows whole (as a list pages by
// what it shows); Home and End to its first and last row; at either end a wheel stays. Keys
// pressed while it still rolls count from where it heads. On the mode page's temperature sheet
// (100 to 230 by 5, at 175), and the same keys on a time's hours and on the list picker.
TEST_F(SheetKeysTest, PageKeysTurnAWheelAPageAndHomeAndEndToItsEnds) {
    const std::vector<WheelSheet> sheets = wheelSheets();
    enum { Temperature = 0, Hours = 1, List = 4 };
    struct Case {
        int sheet;
        std::vector<Qt::Key> keys;
        // The value reached, from the page of the wheel.
        std::function<int(int page)> value;
    };
    const Case cases[] = {
        {Temperature, {Qt::Key_PageDown}, [](int page) { return 175 + 5 * page; }},
        {Temperature, {Qt::Key_PageUp}, [](int page) { return 175 - 5 * page; }},
        {Temperature,
         {Qt::Key_PageDown, Qt::Key_PageDown},
         [](int page) { return qMin(230, 175 + 10 * page); }},
        {Temperature, {Qt::Key_PageUp, Qt::Key_PageUp}, [](int page) { return qMax(100, 175 - 10 * page); }},
        {Temperature, {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up}, [](int page) { return 175 + 5 * page; }},
        {Temperature, {Qt::Key_Home}, [](int) { return 100; }},
        {Temperature, {Qt::Key_End}, [](int) { return 230; }},
        {Temperature, {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Up}, [](int) { return 100; }},
        {Temperature, {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down}, [](int) { return 230; }},
        {Temperature, {Qt::Key_End, Qt::Key_PageUp}, [](int page) { return 230 - 5 * page; }},
        {Temperature, {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down}, [](int) { return 110; }},
        {Hours, {Qt::Key_End}, [](int) { return 4 * 3600; }},
        {Hours, {Qt::Key_End, Qt::Key_Home}, [](int) { return 60; }},
        {List, {Qt::Key_End}, [](int) { return 230; }},
        {List, {Qt::Key_PageDown}, [](int page) { return 100 + 5 * page; }},
        {List, {Qt::Key_End, Qt::Key_Home}, [](int) { return 100; }},
    };
    for (const Case& c : cases) {
        const WheelSheet& sheet = sheets.at(c.sheet);
        QString keys;
        for (Qt::Key key : c.keys)
            keys += QKeySequence(key).toString() + QLatin1Char(' ');
        SCOPED_TRACE(std::string(sheet.name) + ": " + keys.toStdString());
        QStringList reported;
        std::function<QString()> shown;
        QPointer<QWidget> wheel = sheet.open(&reported, &shown);
        frames(700);
        ASSERT_TRUE(wheel);
        ASSERT_TRUE(ringedFocus(wheel));
        auto* rows = qobject_cast<KOPickerWheel*>(wheel.data());
        ASSERT_NE(rows, nullptr);
        // The rows the wheel shows whole: more than one; on the temperature sheet, fewer than lie
        // on either side of 175.
        const int page = int(rows->height() / rows->rowHeight());
        ASSERT_GT(page, 1);
        if (c.sheet == Temperature) {
            ASSERT_LE(page, 11);
        }
        for (Qt::Key key : c.keys) {
            KTTestSupport::pressKey(&window, key);
            clock->advance(40);
            QApplication::processEvents();
        }
        frames(400);
        const QString expected = QString::number(c.value(page));
        EXPECT_EQ(shown().toStdString(), expected.toStdString()) << "a page of " << page << " rows";
        EXPECT_TRUE(ringedFocus(wheel));
        KTTestSupport::pressKey(&window, Qt::Key_Return);
        frames(1000);
        EXPECT_EQ(reported.join(QLatin1Char(' ')).toStdString(), expected.toStdString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The probe sheet's switch is a stop of its own, ringed: Space or Return turns the probe off (the
// veil comes over the wheel, which leaves the Tab cycle) and on again.
TEST_F(SheetKeysTest, TheProbeSheetsSwitchIsAStopThatTheKeysTurn) {
    auto probe = probeTestSetting(true);
    auto* sheet = KOPopupSettingView::popupInView(&window, QStringLiteral("设置探针"), QString(), probe,
                                                  nullptr, QString(), false, true, nullptr, nullptr);
    frames(700);
    const auto probeOn = [sheet] {
        return sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable();
    };
    ASSERT_TRUE(probeOn());
    QWidget* wheel = sheet->pickerView()->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
    KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(&window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.visited.contains(sheet->probeSwitch()));
    EXPECT_TRUE(walk.visited.contains(wheel));

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        for (int i = 0; i < 10 && QApplication::focusWidget() != sheet->probeSwitch(); ++i)
            KTTestSupport::pressKey(&window, Qt::Key_Tab);
        ASSERT_TRUE(ringedFocus(sheet->probeSwitch()));
        const bool before = probeOn();
        KTTestSupport::pressKey(&window, key);
        frames(200);
        EXPECT_NE(probeOn(), before);
        EXPECT_EQ(sheet->switchImageName(),
                  probeOn() ? QStringLiteral("common_btn_switch_s") : QStringLiteral("common_btn_switch_n"));
        EXPECT_TRUE(ringedFocus(sheet->probeSwitch()));
        EXPECT_EQ(window.frontLayer(), sheet);
        // Under the veil the wheel takes no turn: Tab passes it by.
        walk = KTTestSupport::walkTabCycle(&window);
        EXPECT_EQ(walk.visited.contains(wheel), probeOn());
    }
}

// A time sheet's two wheels each carry their unit ("时" / "分", "h" / "min") beside the chosen
// row. In every language the ring of each wheel goes around its unit with the rows, crossing
// neither unit, on the mode page's sheet and on the one opened during a cook.
TEST_F(SheetKeysTest, ATimeWheelsRingGoesAroundItsUnitAndCrossesNoOtherInEveryLanguage) {
    const auto time = cookTimeSetting;
    struct Sheet {
        const char* name;
        std::function<KOModeSetPickerView*()> open;
    };
    const Sheet sheets[] = {
        {"mode page",
         [this, time] {
             return KOPopupSettingView::popupInView(&window, KOLocalized(QStringLiteral("烹饪时间")),
                                                    QString(), time(), nullptr, QString(), false, true,
                                                    nullptr, nullptr)
                 ->pickerView();
         }},
        {"during a cook",
         [this, time] {
             return KOModifyCookStatusView::showCookStatusViewWith(KOLocalized(QStringLiteral("烹饪时间")),
                                                                   time(), nullptr, QString(), false, nullptr,
                                                                   nullptr, nullptr, &window)
                 ->setPickView();
         }},
    };
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    for (const QString& language : KTLocalization::supportedLanguages()) {
        KTLocalization::setLanguage(language);
        for (const Sheet& sheet : sheets) {
            SCOPED_TRACE(language.toStdString() + " " + sheet.name);
            QPointer<KOModeSetPickerView> picker = sheet.open();
            frames(1000);
            ASSERT_TRUE(picker);
            const std::pair<QWidget*, QWidget*> wheels[] = {
                {picker->pickerViewLeft(), picker->pickerViewLeftUnit()},
                {picker->pickerViewRight(), picker->pickerViewRightUnit()}};
            for (const auto& [wheel, unit] : wheels) {
                for (int i = 0; i < 6 && QApplication::focusWidget() != wheel; ++i)
                    KTTestSupport::pressKey(&window, Qt::Key_Tab);
                ASSERT_TRUE(ringedFocus(wheel)) << KTTestSupport::describe(wheel).toStdString();
                ASSERT_TRUE(unit->isVisible());
                const QRect unitInk = KTTestSupport::inkBox(KTTestSupport::inkOf(unit))
                                          .translated(unit->mapTo(&window, QPoint()));
                ASSERT_FALSE(unitInk.isEmpty());
                EXPECT_TRUE(ring->geometry().adjusted(4, 4, -4, -4).contains(unitInk))
                    << KTTestSupport::describe(wheel).toStdString() << ": its unit at " << unitInk.x() << ","
                    << unitInk.y() << " " << unitInk.width() << "x" << unitInk.height()
                    << " lies outside its ring at " << ring->x() << "," << ring->y() << " " << ring->width()
                    << "x" << ring->height();
                const QWidget* crossed =
                    KTTestSupport::textUnderRing(wheel, window.frontLayer(), ring->geometry());
                EXPECT_EQ(crossed, nullptr) << KTTestSupport::describe(wheel).toStdString() << " crosses "
                                            << KTTestSupport::describe(crossed).toStdString();
            }
            for (QWidget* overlay : window.overlays())
                window.removeOverlay(overlay);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            frames(200);
        }
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// Both buttons at the foot of the preheat temperature page and of the sheet opened during a cook
// fill a body, a light tint behind "取消" too: the ring runs along each one's body, never around
// its title alone.
TEST_F(SheetKeysTest, TheRingOfEachFooterButtonRunsAlongItsBody) {
    struct Sheet {
        const char* name;
        std::function<std::pair<QWidget*, QWidget*>()> open;
    };
    const Sheet sheets[] = {
        {"preheat temperature",
         [this] {
             auto* page = KOPreheatTemp::showInView(&window, QString(), QStringLiteral("烘焙"),
                                                    sheetTestSetting({}), nullptr);
             return std::pair<QWidget*, QWidget*>{page->cancleBtn(), page->commitBtn()};
         }},
        {"during a cook",
         [this] {
             auto* sheet = KOModifyCookStatusView::showCookStatusViewWith(
                 QStringLiteral("烘焙温度"), sheetTestSetting({}), nullptr, QString(), false, nullptr,
                 nullptr, nullptr, &window);
             return std::pair<QWidget*, QWidget*>{sheet->cancelBtn(), sheet->okBtn()};
         }},
    };
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        const auto [cancel, confirm] = sheet.open();
        frames(1000);
        for (QWidget* button : {cancel, confirm}) {
            for (int i = 0; i < 6 && QApplication::focusWidget() != button; ++i)
                KTTestSupport::pressKey(&window, Qt::Key_Tab);
            ASSERT_TRUE(ringedFocus(button)) << KTTestSupport::describe(button).toStdString();
            EXPECT_EQ(ring->geometry(), QRect(button->mapTo(&window, QPoint()), button->size()))
                << KTTestSupport::describe(button).toStdString();
        }
        for (QWidget* overlay : window.overlays())
            window.removeOverlay(overlay);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frames(200);
    }
}

} // namespace
