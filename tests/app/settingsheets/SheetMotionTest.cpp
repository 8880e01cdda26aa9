// How the value sheets come and go: their layout figures, their slide and spring animations,
// that a closing sheet lets taps through to the page beneath it, the cook-setting panel shown
// again while it still closes, and a mode page's open sheet when the unit or the network changes.
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "session/KONetworkStatus.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusTableViewCell.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTView.h>
#include <WDDividingRulerView.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "SheetTestSetting.h"

#include "TestTextCheck.h"

namespace {

void motionFlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SheetMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        host.resize(375, 812);
        below = new QPushButton(&host);
        below->setObjectName(QStringLiteral("below"));
        below->setGeometry(host.rect());
        host.show();
    }
    void TearDown() override {
        clock->advance(1000);
        motionFlushDeletes();
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
    QPushButton* below = nullptr;
};

TEST_F(SheetMotionTest, PopupSheetSlidesUpOverAThirtyPercentBackdrop) {
    int cancelled = 0;
    QPointer<KOPopupSettingView> sheet =
        KOPopupSettingView::popupInView(&host, QStringLiteral("温度"), QString(), sheetTestSetting({}),
                                        nullptr, QString(), false, false, nullptr, [&]() { ++cancelled; });
    // 468.5 high on a 375 screen with its two top corners curved; the OK button 50 above its bottom.
    QWidget* content = sheet->contentView();
    EXPECT_NEAR(content->height(), 468.5, 1);
    EXPECT_NEAR(KTView::backgroundColor(sheet->maskView()).alphaF(), 0.3, 0.01);
    EXPECT_EQ(sheet->commitBtn()->geometry(), QRect(16, content->height() - 50 - 55, 375 - 32, 55));
    // The 18-point title row 21 below the top, kept about its middle while it grows to the line.
    EXPECT_EQ(sheet->titleLabel()->x(), 20);
    EXPECT_EQ(sheet->titleLabel()->geometry().center().y(), QRect(20, 21, 100, 18).center().y());
    EXPECT_FALSE(content->mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(content->mask().contains(QPoint(1, content->height() - 1)));
    // It starts one content height below its place with the backdrop clear, and springs up in 0.5 s.
    EXPECT_GE(content->y(), 812 - 1);
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet->maskView()), 0.0);
    clock->advance(250);
    EXPECT_LT(content->y(), 812);
    EXPECT_GT(content->y(), 812 - content->height());
    clock->advance(300);
    EXPECT_NEAR(content->y(), 812 - content->height(), 1);
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet->maskView()), 1.0);
    EXPECT_EQ(host.childAt(100, 100), sheet->maskView());

    // A touch on the backdrop cancels once; from then on taps reach the page beneath.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet->maskView(), &press);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(host.childAt(100, 100), below);
    EXPECT_EQ(host.childAt(100, 700), below);
    clock->advance(250);
    EXPECT_GT(content->y(), 812 - content->height() + 10);
    clock->advance(300);
    motionFlushDeletes();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(cancelled, 1);
}

// The owner's close while the sheet already closes (a granted OK, the backdrop) still runs its
// block, once, when that close ends and before the sheet leaves; the change sheet does the same.
TEST_F(SheetMotionTest, CloseAskedWhileClosingRunsItsBlockWhenTheCloseEnds) {
    QPointer<KOPopupSettingView> popup =
        KOPopupSettingView::popupInView(&host, QStringLiteral("温度"), QString(), sheetTestSetting({}),
                                        nullptr, QString(), false, false, nullptr, nullptr);
    clock->advance(500);
    popup->commitBtn()->click();
    clock->advance(100);
    int popupBlocks = 0;
    bool attachedWhenRun = false;
    popup->hide([&]() {
        ++popupBlocks;
        attachedWhenRun = popup && popup->parentWidget() == &host && popup->isVisible();
    });
    EXPECT_EQ(popupBlocks, 0);
    clock->advance(450);
    EXPECT_EQ(popupBlocks, 1);
    EXPECT_TRUE(attachedWhenRun);
    clock->advance(500);
    EXPECT_EQ(popupBlocks, 1);

    QPointer<KOModifyCookStatusView> change =
        KOModifyCookStatusView::showCookStatusViewWith(QStringLiteral("温度"), sheetTestSetting({}), nullptr,
                                                       QString(), false, nullptr, nullptr, nullptr, &host);
    clock->advance(500);
    int changeBlocks = 0;
    change->clickCancelBtn();
    clock->advance(100);
    change->dismiss([&]() { ++changeBlocks; });
    EXPECT_EQ(changeBlocks, 0);
    clock->advance(450);
    EXPECT_EQ(changeBlocks, 1);
    clock->advance(500);
    EXPECT_EQ(changeBlocks, 1);
}

TEST_F(SheetMotionTest, PopupProbeVeilTakesTouchesOnlyWhileTheProbeIsOff) {
    auto probe = probeTestSetting(false);
    auto* sheet = KOPopupSettingView::popupInView(&host, QStringLiteral("设置探针"), QString(), probe,
                                                  nullptr, QString(), false, true, nullptr, nullptr);
    clock->advance(500);
    EXPECT_EQ(sheet->switchImageName(), QStringLiteral("common_btn_switch_n"));
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet->rulerMask()), 1.0);
    const QPoint onWheel = sheet->pickerView()->geometry().center() + sheet->contentView()->pos();
    EXPECT_EQ(host.childAt(onWheel), sheet->rulerMask());
    sheet->switchAction();
    EXPECT_EQ(sheet->switchImageName(), QStringLiteral("common_btn_switch_s"));
    clock->advance(50);
    EXPECT_GT(KTView::alpha(sheet->rulerMask()), 0.0);
    clock->advance(60);
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet->rulerMask()), 0.0);
    EXPECT_NE(host.childAt(onWheel), sheet->rulerMask());
    EXPECT_TRUE(sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(probe->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
}

TEST_F(SheetMotionTest, ChangeSheetSpringsInAndOutAndLetsTapsThroughWhileClosing) {
    int completed = 0;
    QPointer<KOModifyCookStatusView> sheet = KOModifyCookStatusView::showCookStatusViewWith(
        QStringLiteral("温度"), sheetTestSetting({}), nullptr, QString(), false,
        [&](const KOQuilOvenModeSetViewModelPtr&) { ++completed; }, nullptr, nullptr, &host);
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet), 0.0);
    EXPECT_DOUBLE_EQ(KOView::scale(sheet), 0.8);
    clock->advance(500);
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet), 1.0);
    EXPECT_DOUBLE_EQ(KOView::scale(sheet), 1.0);
    EXPECT_NE(host.childAt(100, 400), below);
    sheet->okBtn()->click();
    // Closing: a second OK does nothing, and the page beneath takes taps at once.
    sheet->okBtn()->click();
    EXPECT_EQ(host.childAt(100, 400), below);
    clock->advance(250);
    EXPECT_LT(KTView::alpha(sheet), 1.0);
    EXPECT_LT(KOView::scale(sheet), 1.0);
    EXPECT_EQ(completed, 0);
    clock->advance(260);
    EXPECT_EQ(completed, 1);
    motionFlushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(SheetMotionTest, PreheatSheetSlidesOverItsVeilAndReportsAfterClosing) {
    QList<int> reports;
    QPointer<KOPreheatSheet> sheet =
        KOPreheatSheet::showWithOperationCallBack([&](bool, int index) { reports << index; }, &host);
    QWidget* content = sheet->contentView();
    const int rest = 812 - content->height();
    EXPECT_GE(content->y(), 812 - 1);
    EXPECT_DOUBLE_EQ(KTView::alpha(sheet->hubView()), 0.0);
    clock->advance(350);
    EXPECT_EQ(content->y(), rest);
    EXPECT_NEAR(KTView::alpha(sheet->hubView()), 0.75, 0.001);
    // The 21-point title row, grown about its middle to the font's line.
    EXPECT_GE(sheet->titleLabel()->height(), 21);
    EXPECT_EQ(KTTestSupport::cutOf(sheet->titleLabel()), "");
    sheet->didSelectItem(2);
    EXPECT_EQ(host.childAt(100, 100), below);
    clock->advance(125);
    EXPECT_GT(content->y(), rest);
    EXPECT_TRUE(reports.isEmpty());
    clock->advance(130);
    EXPECT_EQ(reports, QList<int>{2});
    sheet->dismiss();
    clock->advance(300);
    EXPECT_EQ(reports, QList<int>{2});
}

// Asked for without a host and with no key window, a sheet has nowhere to go: it is not shown (not
// as a window of its own either), its blocks never run and no widget of it is left behind.
TEST(SheetsWithoutAWindow, ShowNothingAndLeaveNothingBehind) {
    auto clock = KTManualScheduler::installNew();
    ASSERT_EQ(KOWindowCate::KO_KeyWindow(), nullptr);
    const auto sheetsLeft = [] {
        motionFlushDeletes();
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<KOModifyCookStatusView*>(w) || qobject_cast<KOPreheatSheet*>(w) ||
                qobject_cast<KOPopupSettingView*>(w))
                ++n;
        return n;
    };
    const int before = sheetsLeft();
    int blocks = 0;
    const struct {
        const char* sheet;
        std::function<QWidget*()> show;
    } cases[] = {
        {"change",
         [&]() -> QWidget* {
             return KOModifyCookStatusView::showCookStatusViewWith(
                 QStringLiteral("温度"), sheetTestSetting({}), nullptr, QString(), false,
                 [&](const KOQuilOvenModeSetViewModelPtr&) { ++blocks; },
                 [&](const KOQuilOvenModeSetViewModelPtr&) { return ++blocks > 0; }, [&]() { ++blocks; });
         }},
        {"preheat",
         [&]() -> QWidget* {
             return KOPreheatSheet::showWithOperationCallBack([&](bool, int) { ++blocks; });
         }},
        {"popup",
         [&]() -> QWidget* {
             return KOPopupSettingView::popupInView(
                 nullptr, QStringLiteral("温度"), QString(), sheetTestSetting({}), nullptr, QString(), false,
                 false, [&](const KOQuilOvenModeSetViewModelPtr&) { return ++blocks > 0; },
                 [&]() { ++blocks; });
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.show(), nullptr) << c.sheet;
        EXPECT_EQ(KOWindowCate::KO_KeyWindow(), nullptr) << c.sheet << " shows as a window of its own";
        clock->advance(1000);
        EXPECT_EQ(sheetsLeft(), before) << c.sheet;
    }
    EXPECT_EQ(blocks, 0);
    KTScheduler::install(nullptr);
}

// Shown again within the 0.25 s of its close, the panel stays: the old close does not take it
// away when it ends.
TEST_F(SheetMotionTest, CookSettingPanelShownAgainWhileClosingStays) {
    auto* panel = new KOCookSettingControl;
    panel->setDataSource(
        {KOCookSettingModel::fromDictionary({{"settingTitle", "温度"}, {"settingType", 1}})});
    panel->showInView(&host);
    clock->advance(500);
    EXPECT_DOUBLE_EQ(KTView::alpha(panel), 1.0);
    bool closed = false;
    panel->dissmiss([&](bool) { closed = true; });
    EXPECT_EQ(host.childAt(100, 100), below);
    clock->advance(100);
    panel->showInView(&host);
    EXPECT_NE(host.childAt(100, 100), below);
    clock->advance(600);
    EXPECT_EQ(panel->parentWidget(), &host);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(KTView::alpha(panel), 1.0);
    EXPECT_FALSE(panel->isClosing());
    panel->clickCancelBtn();
    clock->advance(260);
    EXPECT_EQ(panel->parentWidget(), nullptr);
    delete panel;
}

TEST_F(SheetMotionTest, ARulerRowAsGoodAsTransparentTakesNoTouches) {
    KOModifyCookStatusTableViewCell cell;
    cell.resize(375, 300);
    cell.setViewModel(sheetTestSetting({}));
    cell.show();
    for (const auto& [alpha, answers] :
         {std::pair{1.0, true}, std::pair{0.02, true}, std::pair{0.01, false}, std::pair{0.0, false}}) {
        KTView::setAlpha(&cell, alpha);
        EXPECT_EQ(cell.hitTest(QPoint(187, 150)) != nullptr, answers) << alpha;
    }
}

TEST_F(SheetMotionTest, RulerRowPutsTheSettingOnItsRuler) {
    KOModifyCookStatusTableViewCell cell;
    cell.resize(375, 600);
    cell.setViewModel(sheetTestSetting({{"type", "3"},
                                        {"minValue", "60"},
                                        {"maxValue", "14400"},
                                        {"minRealValue", "60"},
                                        {"maxRealValue", "14400"},
                                        {"unitValue", "60"},
                                        {"defaultValue", "1800"},
                                        {"textStep", "2"},
                                        {"rulerStep", "2"}}));
    const auto& ruler = cell.rulerView()->settings();
    EXPECT_DOUBLE_EQ(ruler.minValue, 1);
    EXPECT_DOUBLE_EQ(ruler.maxRealValue, 240);
    EXPECT_DOUBLE_EQ(ruler.unitValue, 1);
    EXPECT_DOUBLE_EQ(ruler.defaultValue, 30);
    EXPECT_EQ(ruler.rulerStyle, 2u);
    EXPECT_DOUBLE_EQ(ruler.lineSpace, 37);
    EXPECT_TRUE(cell.unitImageView()->isHidden());
    // A value from the ruler is kept in seconds and shown in ruler form.
    ruler.dividingRulerDidEndScrollingBlock(90);
    EXPECT_EQ(cell.currValue(), QStringLiteral("5400"));
    EXPECT_EQ(cell.currValueLabel()->text(), QStringLiteral("1:30:00"));

    cell.setViewModel(sheetTestSetting({}));
    EXPECT_EQ(cell.rulerView()->settings().rulerStyle, 1u);
    EXPECT_DOUBLE_EQ(cell.rulerView()->settings().lineSpace, 18);
    EXPECT_FALSE(cell.unitImageView()->isHidden());
    EXPECT_EQ(cell.rulerView()->settings().dividingRulerDidScrollBlock(180, QPointF()),
              QStringLiteral("180°C"));
    EXPECT_EQ(cell.unitImageName(), QStringLiteral("oven_degree_working_c"));
    cell.updateTempUnitImage(1);
    EXPECT_EQ(cell.unitImageName(), QStringLiteral("oven_degree_working_f"));
    // The ruler lies 20 in from the left, below the big value.
    EXPECT_EQ(cell.rulerView()->x(), 20);
    EXPECT_EQ(cell.rulerView()->height(), 163);
}

// The mode page's open sheet: a unit switch converts only a temperature and keeps the title; a
// network loss closes it without a report.
class ModePageSheetTest : public SheetMotionTest {
protected:
    KOQuilOvenFunController* openPage(const QString& modeId) {
        EXPECT_TRUE(catalogue.setSelectedModeByModeId(modeId));
        auto* page = new KOQuilOvenFunController(&owner);
        page->setViewModel(&catalogue);
        page->view()->resize(375, 812);
        page->updateSmartShadow(unitReport(0));
        return page;
    }
    static KRVShadowSnapshot unitReport(qint64 unit) {
        return KRVShadowSnapshot(QJsonObject{
            {"device_status", 1},
            {"device",
             QJsonObject{{"ovenStatus", 0}, {"door", 0}, {"remoteControl", 0}, {"tempUnit", unit}}}});
    }
    KOQuilOvenModeSetViewModelPtr setting(KOQuilOvenFunController* page, uint type) {
        return page->selectedMode()->getModeSetViewModelByType(type);
    }
    QObject owner;
    KOQuilOvenFunViewModel catalogue;
};

TEST_F(ModePageSheetTest, UnitSwitchConvertsOnlyTemperatures) {
    auto* page = openPage(QStringLiteral("8"));
    struct Case {
        uint type;
        QString value;
        QString title;
        QString afterSwitch;
    } cases[] = {
        {ModeSetTypeTime, QStringLiteral("1800"), QString(), QStringLiteral("1800")},
        {ModeSetTypeTemperature, QStringLiteral("200"), QString(), QString()},
    };
    for (Case& c : cases) {
        const auto set = setting(page, c.type);
        ASSERT_TRUE(set);
        page->updateModeSetViewModel(set, nullptr, false, nullptr);
        KOPopupSettingView* sheet = page->popupSettingView();
        ASSERT_TRUE(sheet);
        clock->advance(500);
        const QString title = sheet->titleLabel()->text();
        sheet->viewModel()->updateCurrentValue(c.value);
        page->updateSmartShadow(unitReport(1));
        ASSERT_EQ(page->popupSettingView(), sheet);
        EXPECT_EQ(sheet->titleLabel()->text(), title);
        EXPECT_EQ(sheet->viewModel()->type(), c.type);
        EXPECT_EQ(sheet->viewModel()->tempUnit(), QStringLiteral("F"));
        if (c.type == ModeSetTypeTime) {
            EXPECT_EQ(sheet->viewModel()->currentValue(), c.afterSwitch);
        } else {
            // 200 °C is 392 °F, held on the Fahrenheit table's 5-degree grid.
            EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("390"));
        }
        // The wheel shows what the sheet holds.
        const KOModeSetPickerView* picker = sheet->pickerView();
        if (c.type != ModeSetTypeTime) {
            EXPECT_EQ(picker->valueOfLeftRow(picker->selectedIndexLeft()),
                      sheet->viewModel()->currentValue());
        }
        page->updateSmartShadow(unitReport(0));
        sheet->cancel();
        clock->advance(600);
        motionFlushDeletes();
    }
}

// A gear is no temperature: slow cooking's low gear stays the low gear, with its title (read as
// Celsius, gear 1 would become 34 °F and land on the high gear).
TEST_F(ModePageSheetTest, UnitSwitchKeepsTheChosenGear) {
    auto* page = openPage(QStringLiteral("2"));
    const auto gear = setting(page, ModeSetTypeTempGear);
    ASSERT_TRUE(gear);
    page->updateModeSetViewModel(gear, nullptr, false, nullptr);
    KOPopupSettingView* sheet = page->popupSettingView();
    ASSERT_TRUE(sheet);
    clock->advance(500);
    const QString title = sheet->titleLabel()->text();
    sheet->viewModel()->setSelectedGearByGearId(QStringLiteral("1"));
    ASSERT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("1"));
    page->updateSmartShadow(unitReport(1));
    ASSERT_EQ(page->popupSettingView(), sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), title);
    EXPECT_EQ(sheet->viewModel()->type(), uint(ModeSetTypeTempGear));
    EXPECT_EQ(sheet->viewModel()->tempUnit(), QStringLiteral("F"));
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("1"));
    // Slow cooking lists its high gear first: the wheel stays on the low one below it.
    EXPECT_EQ(sheet->pickerView()->selectedIndexLeft(), 1);
    sheet->cancel();
    clock->advance(600);
    motionFlushDeletes();
}

TEST_F(ModePageSheetTest, NetworkLossClosesTheOpenSheetWithoutAReport) {
    auto* page = openPage(QStringLiteral("8"));
    bool taken = false;
    page->updateModeSetViewModel(setting(page, ModeSetTypeTemperature), nullptr, false,
                                 [&](bool value) { taken = value; });
    QPointer<KOPopupSettingView> sheet = page->popupSettingView();
    ASSERT_TRUE(sheet);
    const QString before = setting(page, ModeSetTypeTemperature)->currentValue();
    sheet->viewModel()->updateCurrentValue(QStringLiteral("210"));
    page->networkDidChange(NetworkStatusNotReachable);
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock->advance(600);
    motionFlushDeletes();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(page->popupSettingView(), nullptr);
    EXPECT_FALSE(taken);
    EXPECT_EQ(setting(page, ModeSetTypeTemperature)->currentValue(), before);
}

// The titles of the mode page's value sheet ("Temperature") and of the change sheet ("Bake
// temperature", "Objetivo del alimento") in every language: the letters that reach below the
// line are drawn whole.
TEST_F(SheetMotionTest, SheetTitlesAreDrawnWholeInEveryLanguage) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        for (const char* key : {"温度", "烘烤温度", "食物目标温度"}) {
            QPointer<KOPopupSettingView> popup = KOPopupSettingView::popupInView(
                &host, KOLocalized(QString::fromUtf8(key)), QString(), sheetTestSetting({}), nullptr,
                QString(), false, false, nullptr, nullptr);
            clock->advance(600);
            EXPECT_EQ(popup->titleLabel()->text(), KOLocalized(QString::fromUtf8(key)));
            EXPECT_EQ(KTTestSupport::cutOf(popup->titleLabel()), "");
            popup->deleteLater();
            motionFlushDeletes();
        }
        for (const char* key : {"烘烤温度", "食物目标温度"}) {
            QPointer<KOModifyCookStatusView> change = KOModifyCookStatusView::showCookStatusViewWith(
                KOLocalized(QString::fromUtf8(key)), sheetTestSetting({}), nullptr, QString(), false, nullptr,
                nullptr, nullptr, &host);
            clock->advance(600);
            EXPECT_EQ(KTTestSupport::cutOf(change->titleLabel()), "");
            change->deleteLater();
            motionFlushDeletes();
        }
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

} // namespace
