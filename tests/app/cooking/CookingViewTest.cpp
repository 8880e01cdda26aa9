#include "CookingTestSupport.h"
#include "StandardModeTable.h"

#include "cooking/KOCookingView.h"
#include "widgets/RQDynamicNumberView.h"

#include "KTAppLifecycle.h"
#include "KTButton.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"

#include "TestPaintCounter.h"
#include "TestTextCheck.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class CookingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        catalogue = std::make_shared<TestModeCatalogue>(standardModeTable());
        cardIn(QStringLiteral("zh_CN"));
    }
    // A new card on the phone, built in a language as the app builds it after a switch.
    void cardIn(const QString& language) {
        KTLocalization::setLanguage(language);
        card = std::make_unique<KOCookingView>();
        card->resize(375, 640);
        card->show();
        card->viewModel()->setFunViewModel(catalogue);
    }
    void TearDown() override {
        card.reset();
        KTScheduler::install(nullptr);
    }
    void feed(const QJsonObject& device, const QJsonObject& control) {
        card->updateSmartOvenShadow(ovenShadow(device, control));
    }
    bool shown(QWidget* w) const { return w->isVisibleTo(card.get()); }

    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KOCookingView> card;
    std::shared_ptr<TestModeCatalogue> catalogue;
};

TEST_F(CookingViewTest, ANewCardShowsNeitherGroupAndIsLaidOutForThePhone) {
    EXPECT_FALSE(shown(card->preHeatProgressView()));
    EXPECT_FALSE(shown(card->workingProgressView()));
    EXPECT_FALSE(shown(card->completeBtn()));
    EXPECT_TRUE(shown(card->cookSettingBtn()));
    // A tall status bar on a 375-point phone: ring 75 below the top, caption 40 below the ring.
    EXPECT_EQ(card->preHeatProgressView()->geometry(), QRect(50, 75, 276, 276));
    // The caption row stands 40 below the ring, its 18-point design row kept about its middle.
    EXPECT_EQ(card->topLabel()->geometry().center().y(), QRect(25, 75 + 276 + 40, 325, 18).center().y());
    EXPECT_EQ(card->completeImageView()->y(), 240 - 55 - 44);
    EXPECT_EQ(card->cookSettingBtn()->geometry(), QRect(16, 640 - 16 - 55, 343, 55));
}

TEST_F(CookingViewTest, PreheatShowsTheTemperatureDigitsAndTheNeedleRing) {
    feed({{"cookingStatus", 1}, {"ovenTemperature", 100}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 25}});
    EXPECT_TRUE(shown(card->preHeatProgressView()));
    EXPECT_FALSE(shown(card->workingProgressView()));
    EXPECT_FALSE(shown(card->bottomLabel()));
    EXPECT_TRUE(shown(card->preHeatNumberView()));
    EXPECT_EQ(card->preHeatNumberView()->currentNumber(), 100);
    EXPECT_EQ(card->preHeatNumberView()->numberCount(), 3);
    EXPECT_EQ(card->topLabel()->text(), QStringLiteral("预热至 180°C"));
    EXPECT_TRUE(card->preHeatProgressView()->isNeedleShown());
    clock->advance(1600);
    EXPECT_NEAR(card->preHeatProgressView()->shownProgress(), 75.0 / 155.0, 1e-9);

    feed({{"cookingStatus", 2}, {"ovenTemperature", 181}}, {{"recipeMenu", 8}, {"upPipeTemp", 180}});
    EXPECT_TRUE(shown(card->bottomLabel()));
    EXPECT_FALSE(card->preHeatProgressView()->isNeedleShown());
    EXPECT_EQ(card->preHeatNumberView()->currentNumber(), 180);
}

TEST_F(CookingViewTest, CookingShowsTheClockAndTheRingsByClockKind) {
    feed({{"cookingStatus", 3}},
         {{"recipeMenu", 8}, {"upPipeTime", 1200}, {"timeNow", 475}, {"updateTimeNow", 1}});
    EXPECT_TRUE(shown(card->workingProgressView()));
    EXPECT_TRUE(shown(card->workingMinuteNumberView()));
    EXPECT_FALSE(shown(card->preHeatNumberView()));
    EXPECT_EQ(card->workingMinuteNumberView()->currentNumber(), 1205);
    EXPECT_EQ(card->workingMinuteNumberView()->numberCount(), 4);
    clock->advance(1000);
    EXPECT_EQ(card->workingMinuteNumberView()->currentNumber(), 1204);

    // No programmed time: the keep-warm ring turns and the time counts up.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"timeNow", 10}, {"updateTimeNow", 2}});
    EXPECT_FALSE(shown(card->workingProgressView()));
    EXPECT_TRUE(shown(card->keepWarmProgressView()));
    EXPECT_TRUE(card->keepWarmProgressView()->lineLayer()->hasRotation());

    // Probe estimate unknown: text in the ring.
    feed({{"cookingStatus", 3}, {"probeInsert", 1}},
         {{"recipeMenu", 8}, {"probeEnable", 1}, {"probeTime", 0}});
    EXPECT_TRUE(shown(card->workingTextLabel()));
    EXPECT_FALSE(shown(card->workingMinuteNumberView()));
    EXPECT_EQ(card->workingTextLabel()->text(), QStringLiteral("正在计算\n烹饪时间"));

    // Probe countdown: digits with the estimated-time caption under them.
    feed(
        {{"cookingStatus", 3}, {"probeInsert", 1}},
        {{"recipeMenu", 8}, {"probeEnable", 1}, {"probeTime", 1800}, {"timeNow", 600}, {"updateTimeNow", 3}});
    EXPECT_TRUE(shown(card->workingMinuteNumberView()));
    EXPECT_TRUE(shown(card->workingTextLabel()));
    EXPECT_EQ(card->workingTextLabel()->text(), QStringLiteral("预计时间"));
    EXPECT_EQ(card->workingTextLabel()->y(), card->workingMinuteNumberView()->geometry().bottom() + 1 + 12);

    // Keep-warm mode shows the keep-warm control.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 4}, {"updateTimeNow", 4}});
    EXPECT_TRUE(shown(card->keepWarmProgressView()));
    EXPECT_FALSE(shown(card->workingProgressView()));
}

// The ring paints the card's background under itself: its frames (and the digits rolling on it)
// repaint the ring and the digits, not the card or the other views on it.
TEST_F(CookingViewTest, TheRingsFramesDoNotRepaintTheCardUnderThem) {
    feed({{"cookingStatus", 3}},
         {{"recipeMenu", 8}, {"upPipeTime", 1200}, {"timeNow", 475}, {"updateTimeNow", 1}});
    QApplication::processEvents();
    TestPaintCounter cardPaints, ringPaints, buttonPaints;
    card->installEventFilter(&cardPaints);
    card->workingProgressView()->installEventFilter(&ringPaints);
    card->cookSettingBtn()->installEventFilter(&buttonPaints);
    for (int ms = 0; ms < 2000; ms += 8) {
        clock->advance(8);
        QApplication::processEvents();
    }
    EXPECT_GE(ringPaints.paints, 20);
    EXPECT_EQ(cardPaints.paints, 0);
    EXPECT_EQ(buttonPaints.paints, 0);
}

TEST_F(CookingViewTest, CompletionButtonsFollowTheMode) {
    struct Case {
        int mode;
        const char* title;
        bool continueShown;
        bool aboveDone;
    };
    const Case cases[] = {
        {8, "继续烘焙", true, false}, {11, "继续烹饪", false, false}, {6, "继续烘焙", true, true}};
    for (const Case& c : cases) {
        card = std::make_unique<KOCookingView>();
        card->resize(375, 640);
        card->show();
        card->viewModel()->setFunViewModel(catalogue);
        feed({{"cookingStatus", 5}}, {{"recipeMenu", c.mode}, {"cookFinishedTime", 600}});
        EXPECT_TRUE(shown(card->completeBtn()));
        EXPECT_FALSE(shown(card->keepWarmBtn()));
        EXPECT_EQ(shown(card->continuBtn()), c.continueShown) << c.mode;
        if (c.mode != 6) {
            EXPECT_EQ(card->continuBtn()->title(), QString::fromUtf8(c.title)) << c.mode;
        }
        const int gapToDone = card->completeBtn()->y() - (card->continuBtn()->geometry().bottom() + 1);
        EXPECT_EQ(gapToDone, c.aboveDone ? 12 : 12 + 55 + 12) << c.mode;
        EXPECT_EQ(card->completeLabel()->text(), QStringLiteral("烹饪已完成10分钟"));
        EXPECT_FALSE(shown(card->workingProgressView()));
    }

    // A one-step recipe that may go on names the extra time.
    feed({{"cookingStatus", 5}},
         jsonText(R"({"recipeMenu": 10, "recipeCtrl": {"name": "烤鸡翅", "control_steps": [
                  {"control_step": [{"position": 1, "opts": {"canGoOn": true, "goOnTime": 300}}]}]}})"));
    EXPECT_EQ(card->continuBtn()->title(), QStringLiteral("再加5分钟"));

    // Time-out: only Done of the three buttons.
    feed({{"cookingStatus", 12}}, {{"recipeMenu", 8}});
    EXPECT_TRUE(shown(card->completeBtn()));
    EXPECT_FALSE(shown(card->continuBtn()));
    EXPECT_EQ(card->completeLabel()->text(), QStringLiteral("烹饪已因时间过长而停止"));
}

TEST_F(CookingViewTest, GoingOfflineHidesBothGroupsAndTapsReportTheirTags) {
    QList<int> tags;
    card->clickCookingViewBtn = [&tags](int tag) { tags.append(tag); };
    feed({{"cookingStatus", 5}}, {{"recipeMenu", 8}});
    ASSERT_TRUE(shown(card->completeBtn()));
    card->updateSmartOvenShadow(ovenShadow({}, {}, 0));
    EXPECT_FALSE(shown(card->completeBtn()));

    for (KTButton* b : {card->cookSettingBtn(), card->completeBtn(), card->keepWarmBtn(), card->continuBtn()})
        b->click();
    EXPECT_EQ(tags, (QList<int>{9, 6, 8, 7}));
}

TEST_F(CookingViewTest, LeavingTheAppStopsTheClockAndFreezesTheSpin) {
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 4}, {"timeNow", 10}, {"updateTimeNow", 1}});
    ASSERT_TRUE(card->viewModel()->isClockRunning());
    card->addKeepwarmAnimation();
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    EXPECT_FALSE(card->viewModel()->isClockRunning());
    EXPECT_TRUE(card->keepWarmProgressView()->lineLayer()->isPaused());
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    EXPECT_FALSE(card->keepWarmProgressView()->lineLayer()->isPaused());
}

// The card's clock stands still while the app is away; the ball's does not. Back in front, the
// oven's next report, though it repeats updateTimeNow, sets the card's clock to the oven's time, so
// card, ball and oven agree again.
TEST_F(CookingViewTest, BackInFrontTheClockTakesTheOvensTimeAndAgreesWithTheBall) {
    KOCookingViewModel ball;
    ball.setUserTimer(true);
    ball.setFunViewModel(catalogue);
    const auto report = [&](int timeNow) {
        const QJsonObject shadow =
            ovenShadow({{"cookingStatus", 3}},
                       {{"recipeMenu", 8}, {"upPipeTime", 600}, {"timeNow", timeNow}, {"updateTimeNow", 1}});
        card->updateSmartOvenShadow(shadow);
        ball.updateSmartOvenShadow(shadow);
    };
    const auto shownClock = [&] {
        return card->viewModel()->progressTextDict.value().value_or(KOProgressTextDict()).value;
    };
    report(100);
    clock->advance(5000);
    EXPECT_EQ(shownClock(), QStringLiteral("8:15"));

    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    clock->advance(15000);
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    report(120);
    EXPECT_EQ(card->viewModel()->timeNowValue.value(), std::optional<qint64>(120));
    EXPECT_EQ(shownClock(), QStringLiteral("8:00"));
    EXPECT_EQ(card->viewModel()->progressTextDict.value(), ball.progressTextDict.value());
    EXPECT_EQ(card->workingMinuteNumberView()->currentNumber(), 800);

    // Running again, and a later report with the same updateTimeNow leaves the clock alone.
    clock->advance(3000);
    report(110);
    EXPECT_EQ(shownClock(), QStringLiteral("7:57"));
    EXPECT_EQ(card->viewModel()->progressTextDict.value(), ball.progressTextDict.value());
}

} // namespace

namespace {
// Counts the moves of the digits' rolling strips: each is a frame the card paints.
struct StripMoveCounter : QObject {
    int moves = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move && qobject_cast<RQDigitStrip*>(watched))
            ++moves;
        return false;
    }
};
} // namespace

// Every second the card's own clock moves the digits on, and the oven's report of that second
// follows a few milliseconds later with the same reading: the roll must run its whole course, as
// it does for a card that hears no report then.
TEST_F(CookingViewTest, TheOvensRepeatedReadingDoesNotCutTheDigitsRollShort) {
    const QJsonObject control{
        {"recipeMenu", 8}, {"upPipeTime", 1200}, {"timeNow", 470}, {"updateTimeNow", 1}};
    feed({{"cookingStatus", 3}}, control);
    const qint64 fed = clock->now();
    const auto sinceTick = [&] { return (clock->now() - fed) % 1000; };
    clock->advance(2000);
    // Two seconds from one tick of the card's clock to the one after next, the moves of the roll
    // started by the first counted over its 0.25 s.
    const auto rollOfASecond = [&](bool reportFollows) {
        StripMoveCounter counter;
        qApp->installEventFilter(&counter);
        clock->advance(1000); // the card's clock ticks: the digits start rolling
        if (reportFollows) {
            clock->advance(7);
            feed({{"cookingStatus", 3}}, control);
        }
        while (sinceTick() < 300)
            clock->advance(4);
        qApp->removeEventFilter(&counter);
        clock->advance(1000 - sinceTick());
        return counter.moves;
    };
    const int alone = rollOfASecond(false);
    const qint64 shown = card->workingMinuteNumberView()->currentNumber();
    const int withReport = rollOfASecond(true);
    EXPECT_GT(alone, 3);
    EXPECT_EQ(withReport, alone);
    EXPECT_EQ(card->workingMinuteNumberView()->currentNumber(), shown - 2);
}

// The caption rows under the ring are sized for the Chinese glyphs; in every language the
// letters that reach below the line ("After preheating, cook for 30 min", "Objetivo del
// alimento") are drawn whole, and the rows stay at their design places.
TEST_F(CookingViewTest, CaptionRowsAreDrawnWholeInEveryLanguage) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        cardIn(language);
        feed({{"cookingStatus", 1}, {"ovenTemperature", 100}},
             {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 25}, {"upPipeTime", 1800}});
        ASSERT_FALSE(card->centerLabel()->text().isEmpty());
        EXPECT_EQ(KTTestSupport::cutOf(card->topLabel()), "");
        EXPECT_EQ(KTTestSupport::cutOf(card->centerLabel()), "");
        feed({{"cookingStatus", 1}, {"ovenTemperature", 100}},
             {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"probeEnable", 1}, {"probeTargetTemp", 65}});
        EXPECT_TRUE(card->centerLabel()->text().startsWith(KOLocalized(QStringLiteral("食物目标温度"))));
        EXPECT_EQ(KTTestSupport::cutOf(card->centerLabel()), "");
        EXPECT_EQ(card->centerLabel()->geometry().center().y(),
                  QRect(25, 75 + 276 + 40 + 18 + 16, 325, 18).center().y());
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// While a probe programme waits for its estimate, the ring's big text ("Calculando el tiempo")
// stands inside the ring's inner edge in every language, clear of the coloured line.
TEST_F(CookingViewTest, TheCalculatingTextStaysInsideTheRingInEveryLanguage) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        cardIn(language);
        feed({{"cookingStatus", 3}, {"probeInsert", 0}},
             {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"probeEnable", 1}, {"probeTargetTemp", 65}});
        KTLabel* text = card->workingTextLabel();
        ASSERT_TRUE(shown(text));
        ASSERT_EQ(text->text(), KOLocalized(QStringLiteral("正在计算\n烹饪时间")));
        EXPECT_EQ(KTTestSupport::cutOf(text), "");
        const KOProgressConfig ring = KOCookingView::workingRingConfig();
        const QPointF centre = QRectF(card->workingProgressView()->geometry()).center();
        // The inner edge of the line, less a little air so no letter touches it.
        const double room = ring.progressCircleRadius - ring.progressLineWidth / 2 - 4;
        for (const QRectF& ink : KTTestSupport::lineInks(text)) {
            const QRectF inCard = ink.translated(text->pos());
            for (const QPointF& corner :
                 {inCard.topLeft(), inCard.topRight(), inCard.bottomLeft(), inCard.bottomRight()})
                EXPECT_LT(QLineF(centre, corner).length(), room) << text->text().toStdString();
        }
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}
