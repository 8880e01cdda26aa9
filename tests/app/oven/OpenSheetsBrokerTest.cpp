// What stays open while the oven changes under it: the oven tab's cook-setting panel and change
// sheets, its preheat temperature sheet and a mode page's value sheet, each met by a unit switch
// (both ways), the oven going off line, a fault, remote control switched off on the oven and the
// end of the programme. Each case asserts what the user then sees where the sheet was and what a
// real broker carries to a peer playing the oven: never a number in the unit the oven left, never
// a change to an oven that can no longer take it.
#include "../devicelink/GatewayFixture.h"

#include "cooking/KOCookingView.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOControlViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KOLoginUtil.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "shadow/KOControlViewModel.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KONavigationController.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"

#include <KTButton.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTWindow.h>

#include <QApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

enum Interruption { UnitF, UnitC, Offline, Fault, RemoteOff, CookEnd };

const char* interruptionName(Interruption i) {
    switch (i) {
    case UnitF:
        return "unit f";
    case UnitC:
        return "unit c";
    case Offline:
        return "offline";
    case Fault:
        return "fault 196";
    case RemoteOff:
        return "remote off";
    case CookEnd:
        return "cook end";
    }
    return "";
}

// The oven's unit before the interruption: a switch to Celsius starts from Fahrenheit.
int unitBefore(Interruption i) {
    return i == UnitC ? 1 : 0;
}

// What the oven runs, in its unit: a bake at 175 °C (347 °F) for half an hour, or a broil on its
// middle power, optionally with the probe in and on at 65 °C (149 °F).
struct Programme {
    int menu = 8;
    bool probe = false;
    int unit = 0;
    int cookingStatus = 3;
    int error = 0;
    int remote = 0;
};

QJsonObject reportedOf(const Programme& p) {
    const bool f = p.unit != 0;
    QJsonObject control{{"recipeMenu", p.menu}, {"upPipeTime", 1800}};
    if (p.menu == 7)
        control.insert("recipeGear", 2);
    else
        control.insert("upPipeTemp", f ? 347 : 175);
    if (p.probe) {
        control.insert("probeEnable", 1);
        control.insert("probeTargetTemp", f ? 149 : 65);
        control.insert("probeTime", 2147483647);
        control.insert("upPipeTime", 0);
    }
    const QJsonObject device{{"ovenStatus", p.menu == 0 ? 0 : 1},
                             {"door", 0},
                             {"remoteControl", p.remote},
                             {"tempUnit", p.unit},
                             {"error", p.error},
                             {"probeInsert", p.probe ? 1 : 0},
                             {"loadedFood", 0},
                             {"cookingStatus", p.cookingStatus}};
    // An idle oven's last action is no start: a start with the oven idle would read as working.
    return QJsonObject{
        {"device_status", 1}, {"device", device}, {"control", control}, {"action", p.menu == 0 ? 0 : 4}};
}

Programme interrupted(Programme p, Interruption i) {
    switch (i) {
    case UnitF:
        p.unit = 1;
        break;
    case UnitC:
        p.unit = 0;
        break;
    case Fault:
        p.error = 196;
        break;
    case RemoteOff:
        p.remote = 1;
        break;
    case CookEnd:
        p.cookingStatus = 5;
        break;
    case Offline:
        break;
    }
    return p;
}

QString plain(const QString& text) {
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

bool meets(QWidget* window, QPoint at, const QWidget* target) {
    QWidget* under = window->childAt(at);
    return under && (under == target || target->isAncestorOf(under));
}

template <class Sheet> bool isIn(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<Sheet*>(w))
            return true;
    return false;
}

class OpenSheetsTest : public GatewayFixture {
protected:
    void SetUp() override {
        GatewayFixture::SetUp();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
        ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusWiFi);
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
        // The app's version check has finished: received shadows are let in.
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
        ASSERT_TRUE(connectAndSync());
        oven->clear();
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        KOWindowCate::setMainWindow(window.get());
    }
    void TearDown() override {
        KOStatusAlert::dismissStatusAlert();
        KPAlertView::dissmiss();
        KONoteAlert::dismissNoteAlert();
        clock->advance(3000);
        window->setRootViewController(nullptr);
        KOWindowCate::setMainWindow(nullptr);
        window.reset();
        flush();
        GatewayFixture::TearDown();
    }

    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The oven tab at the root of a navigation controller in the window, as the tab bar has it.
    KOControlViewController* openOvenTab() {
        auto* page = new KOControlViewController;
        page->view()->resize(KTPhoneProfile::current().size());
        // The camera is not what these cases are about.
        page->funViewModel()->setVideoPullTransport(
            [](const std::shared_ptr<KOQuilVideoPullRequest>&,
               std::function<void(const KPNetworkResponse&)>) { return KTDisposable(); });
        window->setRootViewController(new KONavigationController(page));
        window->makeKeyAndVisible();
        flush();
        return page;
    }

    // The oven reports, and the page has taken the report up.
    void reportAndWait(const QJsonObject& reported) {
        report(reported, ++version);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return heldVersion() == version; }));
        flush();
    }
    // The oven's word on its link, as the device link writes it into the current oven's record
    // when the oven's online event comes.
    void online(bool on) {
        KOUserInfo::userInfo()->currDeviceModel()->setDevice_status(on ? 1 : 0);
        flush();
    }
    void interrupt(const Programme& running, Interruption i) {
        if (i == Offline)
            online(false);
        else
            reportAndWait(reportedOf(interrupted(running, i)));
    }
    // Puts the oven back as it was before a case: on line, running the programme.
    void restore(const Programme& running) {
        online(true);
        reportAndWait(reportedOf(running));
        clock->advance(600);
        flush();
    }

    // A finger at the middle of target, after checking that it meets target there: the press goes
    // to the deepest widget under the point and the release to the same widget, as the windowing
    // system delivers them.
    void press(QWidget* target) {
        const QPoint at = target->mapTo(window.get(), target->rect().center());
        QWidget* receiver = window->childAt(at);
        ASSERT_TRUE(receiver == target || target->isAncestorOf(receiver));
        const QPointF local = receiver->mapFrom(window.get(), QPointF(at));
        for (const auto& [type, buttons] :
             {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
              std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent e(type, local, receiver->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(receiver, &e);
        }
    }

    // Nothing that changes a programme reached the oven: the gateway's own query sent after
    // everything else has arrived, and no modify or start came before it.
    void expectNothingChanged(const char* what) {
        ASSERT_TRUE(gatewaySentinelPassed());
        EXPECT_TRUE(queries(ActionTypeModify).isEmpty()) << what;
        EXPECT_TRUE(queries(ActionTypeStart).isEmpty()) << what;
        oven->clear();
    }
    QJsonObject nextControl(int action) {
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !queries(action).isEmpty(); }));
        const auto docs = queries(action);
        EXPECT_EQ(docs.size(), 1);
        oven->clear();
        return docs.isEmpty() ? QJsonObject() : docs.first()["state"]["desired"]["control"].toObject();
    }
    static QJsonObject changeOnly(QJsonObject control) {
        // The gateway adds who sent it; the change is the rest.
        control.remove("userMemberId");
        control.remove("userMemberNickname");
        return control;
    }

    std::unique_ptr<KTWindow> window;
    qint64 version = 100;
};

// The oven tab's cook-setting panel and its change sheets. Whatever interrupts, the thing left
// open closes: nothing of it lies under the point where its OK button was, and nothing reaches
// the oven. A confirm pressed just as the oven changes sends nothing either. After a unit switch
// the sheet opened again shows the oven's value in its new unit, with its mark, and sends it.
TEST_F(OpenSheetsTest, TheOvenTabsPanelAndChangeSheetsCloseAndSendNothingWhenTheOvenChanges) {
    struct Opened {
        const char* name;
        int menu;
        bool probe;
        uint row;         // the panel row that opens the sheet; 0: the panel itself
        const char* turn; // a value the user turns the wheel to, in each unit
        const char* turnF;
    } opened[] = {
        {"烘焙温度", 8, false, CookSettingTypeTemperature, "205", "400"},
        {"烹饪时间", 8, false, CookSettingTypeTime, "3600", "3600"},
        {"食物目标温度", 8, true, CookSettingTypeProbe, "70", "160"},
        {"炙烤火力", 7, false, CookSettingTypeTemperature, "1", "1"},
        {"烹饪设置 panel", 8, false, 0, nullptr, nullptr},
    };
    KOControlViewController* page = openOvenTab();
    KOControlCookSetting* setting = page->cookSetting();
    for (const auto& o : opened) {
        for (Interruption i : {UnitF, UnitC, Offline, Fault, RemoteOff, CookEnd}) {
            SCOPED_TRACE(std::string(o.name) + " / " + interruptionName(i));
            Programme running{o.menu, o.probe, unitBefore(i)};
            restore(running);
            auto openIt = [&]() -> QWidget* {
                setting->showCookSettingView(CookingViewButtonTagCookSettings);
                clock->advance(600);
                flush();
                if (o.row == 0) {
                    EXPECT_TRUE(setting->isPanelOnWindow());
                    const auto cells = setting->cookSettingControl()->cells();
                    return cells.isEmpty() ? nullptr : cells.last();
                }
                for (auto* cell : setting->cookSettingControl()->cells())
                    if (cell->model() && cell->model()->settingType == o.row) {
                        press(cell);
                        break;
                    }
                clock->advance(600);
                flush();
                KOModifyCookStatusView* sheet = setting->modifyCookStatusView();
                return sheet ? sheet->okBtn() : nullptr;
            };

            // Left open.
            QWidget* target = openIt();
            ASSERT_TRUE(target);
            const QPoint at = target->mapTo(window.get(), target->rect().center());
            ASSERT_TRUE(meets(window.get(), at, target));
            interrupt(running, i);
            clock->advance(600);
            flush();
            EXPECT_FALSE(setting->modifyCookStatusView()) << "the sheet closes";
            EXPECT_FALSE(setting->isPanelOnWindow()) << "the panel closes";
            QWidget* under = window->childAt(at);
            EXPECT_FALSE(isIn<KOModifyCookStatusView>(under) || isIn<KOCookSettingControl>(under))
                << "what lies where OK was is no part of a closed sheet";
            expectNothingChanged("left open");

            if (o.row == 0)
                continue;
            // Confirmed, after a turn of the wheel, just as the oven changes.
            restore(running);
            QWidget* ok = openIt();
            ASSERT_TRUE(ok);
            KOModifyCookStatusView* sheet = setting->modifyCookStatusView();
            ASSERT_TRUE(
                sheet->setPickView()->selectValue(QString::fromUtf8(running.unit ? o.turnF : o.turn)));
            press(ok);
            interrupt(running, i);
            clock->advance(600);
            flush();
            expectNothingChanged("confirmed as the oven changed");

            if ((i != UnitF && i != UnitC) || o.row == CookSettingTypeTime || o.menu == 7)
                continue;
            // Opened again after the switch: the oven's value in its new unit, with its mark.
            const bool f = i == UnitF;
            ok = openIt();
            ASSERT_TRUE(ok);
            sheet = setting->modifyCookStatusView();
            EXPECT_TRUE(sheet->setPickView()->pickerViewLeftUnit()->text().contains(f ? "°F" : "°C"))
                << sheet->setPickView()->pickerViewLeftUnit()->text().toStdString();
            const bool probe = o.row == CookSettingTypeProbe;
            EXPECT_EQ(sheet->setPickView()->shownValue(),
                      QString::fromUtf8(probe ? (f ? "149" : "65") : (f ? "347" : "175")));
            press(ok);
            clock->advance(600);
            flush();
            const QJsonObject sent = changeOnly(nextControl(ActionTypeModify));
            const QJsonObject expected = probe ? QJsonObject{{"probeTargetTemp", f ? 149 : 65},
                                                             {"probeEnable", 1},
                                                             {"probeTime", 2147483647},
                                                             {"upPipeTime", 0},
                                                             {"downPipeTime", 0},
                                                             {"optType", 3}}
                                               : QJsonObject{{"upPipeTemp", f ? 347 : 175}, {"optType", 1}};
            EXPECT_EQ(sent, expected) << QJsonDocument(sent).toJson().constData();
        }
    }
}

// The preheat temperature sheet of an idle oven: a unit switch or the oven going off line closes
// it; a fault or remote control switched off leaves it, and its start then sends nothing while
// the page says why. A start pressed just as the oven switches units sends nothing either.
TEST_F(OpenSheetsTest, ThePreheatTemperatureSheetNeverStartsInTheUnitTheOvenLeft) {
    KOControlViewController* page = openOvenTab();
    auto tempSheet = [&]() -> KOPreheatTemp* {
        for (KOPreheatTemp* sheet : window->findChildren<KOPreheatTemp*>())
            if (sheet->isVisible() && !sheet->isClosing())
                return sheet;
        return nullptr;
    };
    auto openIt = [&]() -> KOPreheatTemp* {
        press(page->waitingView()->ovenPreheatBtn());
        clock->advance(600);
        flush();
        KOPreheatSheet* modes = nullptr;
        for (KOPreheatSheet* sheet : window->findChildren<KOPreheatSheet*>())
            if (sheet->isVisible() && !sheet->isClosing())
                modes = sheet;
        EXPECT_TRUE(modes);
        if (!modes)
            return nullptr;
        modes->didSelectItem(0); // bake
        clock->advance(600);
        flush();
        return tempSheet();
    };
    for (Interruption i : {UnitF, UnitC, Offline, Fault, RemoteOff}) {
        SCOPED_TRACE(interruptionName(i));
        const Programme idle{0, false, unitBefore(i), 0};
        const bool closes = i == UnitF || i == UnitC || i == Offline;
        restore(idle);
        KOPreheatTemp* sheet = openIt();
        ASSERT_TRUE(sheet);
        QWidget* start = sheet->commitBtn();
        const QPoint at = start->mapTo(window.get(), start->rect().center());
        ASSERT_TRUE(meets(window.get(), at, start));
        interrupt(idle, i);
        clock->advance(600);
        flush();
        if (closes) {
            EXPECT_FALSE(tempSheet()) << "the sheet closes";
            EXPECT_FALSE(isIn<KOPreheatTemp>(window->childAt(at)));
        } else {
            ASSERT_EQ(tempSheet(), sheet);
            press(start);
            clock->advance(600);
            flush();
            EXPECT_EQ(page->waitingView()->topLabel()->text(),
                      KOLocalized(i == Fault ? "烤箱故障" : "烤箱已禁止远程控制"))
                << "the card says why nothing started";
        }
        expectNothingChanged("left open");

        if (i != UnitF && i != UnitC)
            continue;
        // Started just as the oven switches units.
        restore(idle);
        sheet = openIt();
        ASSERT_TRUE(sheet);
        press(sheet->commitBtn());
        interrupt(idle, i);
        clock->advance(600);
        flush();
        expectNothingChanged("started as the oven switched units");
        restore(idle);
    }
}

// A mode page's value sheet edits the mode before it starts and sends nothing itself. A unit
// switch refills it in the new unit: the wheel converted, the mark changed, and the start sends
// what it then shows. The oven going off line, a fault, remote control switched off or a
// programme ending leave it and its value as they are, and confirming it sends nothing.
TEST_F(OpenSheetsTest, AModePagesValueSheetFollowsAUnitSwitchAndSendsNothingItself) {
    for (Interruption i : {UnitF, UnitC, Offline, Fault, RemoteOff, CookEnd}) {
        SCOPED_TRACE(interruptionName(i));
        const int unit = unitBefore(i);
        // The oven idle, or baking for the programme that ends.
        const Programme before{i == CookEnd ? 8 : 0, false, unit, i == CookEnd ? 3 : 0};
        reportAndWait(reportedOf(before));
        KOQuilOvenFunViewModel catalogue;
        catalogue.switchToTempType(uint(unit));
        ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
        auto* page = new KOQuilOvenFunController;
        page->setViewModel(&catalogue);
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        clock->advance(600);
        flush();
        const auto temperatureRow = [&]() -> KOQuilOvenModeSetCell* {
            const auto mode = catalogue.curSelectedViewModel();
            const int section =
                int(mode->modeSet().indexOf(mode->getModeSetViewModelByType(ModeSetTypeTemperature)));
            return qobject_cast<KOQuilOvenModeSetCell*>(
                page->tableView()->cellForRow(KTIndexPath(section, 0)));
        };
        KOQuilOvenModeSetCell* row = temperatureRow();
        ASSERT_TRUE(row);
        press(row);
        clock->advance(600);
        flush();
        KOPopupSettingView* sheet = page->popupSettingView();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->pickerView()->selectValue(unit ? QStringLiteral("400") : QStringLiteral("205")));
        const QPoint at = sheet->commitBtn()->mapTo(window.get(), sheet->commitBtn()->rect().center());
        ASSERT_TRUE(meets(window.get(), at, sheet->commitBtn()));

        if (i == Offline)
            online(false);
        else
            reportAndWait(reportedOf(interrupted(before, i)));
        clock->advance(600);
        flush();
        ASSERT_EQ(page->popupSettingView(), sheet) << "the sheet stays";
        ASSERT_TRUE(meets(window.get(), at, sheet->commitBtn())) << "its OK is where it was, within reach";
        // 205 °C is 401 °F, on the Fahrenheit wheel 400; 400 °F is 204 °C, on the wheel 205.
        const bool nowF = i == UnitF || (i != UnitC && unit == 1);
        const char* shown = i == UnitF ? "400" : i == UnitC ? "205" : (unit ? "400" : "205");
        EXPECT_EQ(sheet->pickerView()->shownValue(), QString::fromUtf8(shown));
        EXPECT_TRUE(sheet->pickerView()->pickerViewLeftUnit()->text().contains(nowF ? "°F" : "°C"))
            << sheet->pickerView()->pickerViewLeftUnit()->text().toStdString();
        press(sheet->commitBtn());
        clock->advance(600);
        flush();
        EXPECT_FALSE(page->popupSettingView());
        row = temperatureRow();
        ASSERT_TRUE(row);
        EXPECT_TRUE(plain(row->detailLab()->text()).startsWith(QString::fromUtf8(shown)))
            << row->detailLab()->text().toStdString();
        expectNothingChanged("the sheet's OK");

        if (i == UnitF || i == UnitC) {
            // The start sends what the row shows, in the oven's unit.
            page->commitBtnClick();
            const QJsonObject sent = nextControl(ActionTypeStart);
            EXPECT_EQ(sent.value("upPipeTemp").toInt(), QString::fromUtf8(shown).toInt());
        }
        window->setRootViewController(nullptr);
        KOStatusAlert::dismissStatusAlert();
        KPAlertView::dissmiss();
        clock->advance(3000);
        flush();
        if (i == Offline)
            online(true);
        oven->clear();
    }
}

} // namespace
