#pragma once

#include "cooking/KOCookingModeCatalogue.h"
#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowSnapshot.h"

#include "KTAttributedString.h"
#include "KTDisposable.h"
#include "KTObservable.h"
#include "KTScheduler.h"

#include <QFont>
#include <QJsonObject>
#include <QObject>
#include <memory>
#include <optional>

enum ProgressType : int {
    ProgressTypeCountUp = 0,
    ProgressTypeCountDown = 1,
    ProgressTypeCalculating = 2,
};

enum ProgressTextType : int {
    ProgressTextTypeTemperature = 0,
    ProgressTextTypeMinutes = 1,
    ProgressTextTypeHours = 2,
    ProgressTextTypeText = 3,
    ProgressTextTypeMinutesCaption = 4,
    ProgressTextTypeHoursCaption = 5,
};

// What the card's centre shows: digits of a temperature or a clock, or a text.
struct KOProgressTextDict {
    QString value;
    int type = ProgressTextTypeTemperature;
    QString bottomValue; // types 4 and 5 only
    bool operator==(const KOProgressTextDict&) const = default;
};

// What the floating ball and its list item show.
struct KOFloatStrDict {
    QString value;
    QFont font;
    bool operator==(const KOFloatStrDict&) const = default;
};

// Turns the oven's reported shadow into observable values for the cooking card and the
// floating ball: the oven's values, the running mode's name, the oven's own elapsed-time count
// (taken over whenever the oven re-announces it and advanced by a one-second clock in between;
// the phone's clock is never used), and, for a model with userTimer on, the texts, ring value and
// clock of the preheat, cooking, keep-warm and end states. Every value is nil (nullopt) until a
// shadow sets it. Main thread only.
class KOCookingViewModel : public QObject {
    Q_OBJECT
public:
    template <class T> using Value = KTObservable<std::optional<T>>;

    explicit KOCookingViewModel(QObject* parent = nullptr);
    ~KOCookingViewModel() override;

    // Every shadow the oven reports. A null snapshot is ignored.
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot);
    void updateSmartOvenShadow(const QJsonObject& shadow);

    bool userTimer() const { return m_userTimer; }
    void setUserTimer(bool on) { m_userTimer = on; }
    // The mode catalogue used to name modes, gears and finish pictures; held weakly.
    void setFunViewModel(const std::shared_ptr<const KOCookingModeCatalogue>& catalogue) {
        m_funViewModel = catalogue;
    }
    std::shared_ptr<const KOCookingModeCatalogue> funViewModel() const { return m_funViewModel.lock(); }

    // Stops the one-second clock (owners call it when they go away or the app goes inactive).
    void disposableCookingTimer();
    void stopTimerAndResetTimeNow();
    // Takes the elapsed time over from the oven's next report even when it repeats updateTimeNow:
    // the clock stood still while the app was away (or the oven was offline or locked against the
    // phone), so the local count is behind the oven.
    void retakeTimeNowFromOven() { m_retakeTimeNow = true; }
    // The clock stops while the app is away and, back in front, takes the oven's elapsed time
    // from its next report, so it does not run behind by the time away. Owners of a card's model
    // call it once.
    void followAppLifecycle();
    bool isClockRunning() const { return m_cookingTimer.isActive(); }

    std::optional<QString> recipeNameFromRecipeId(qint64 modeId) const;
    std::optional<QString> recipeKeyNameFromRecipeId(qint64 modeId) const;
    void showCompleteImageName();
    QString themeSubfix();
    void setThemeSubfix(const std::optional<QString>& suffix) { m_themeSubfix = suffix; }
    void reloadDataNotifi();

    // Text operations shared by the state builders.
    static KTAttributedString attrStringWithString(const QString& string, const QFont& font,
                                                   const QColor& color);
    static QString stringFromTime(qint64 seconds);
    void updateCenterLabelText(qint64 seconds, bool isShowMore);
    // The preheat ring: full once the oven is past the target (or there is nothing to heat).
    static double preheatProgress(qint64 oven, qint64 target, qint64 begin);

    // The title and advice the card shows while the oven reports the oven or the probe
    // overheated; empty texts for any other oven status. Only an overheat seen ending a running
    // programme is told as having stopped the cooking: an idle oven had nothing to stop, and a
    // start it refuses is told the advice alone.
    static std::pair<QString, QString> overheatTexts(qint64 ovenStatus, bool endedCooking);
    // Whether the overheat the oven reports now came while it was running a programme.
    bool overheatEndedCooking() const { return m_overheatEndedCooking; }

    // The last shadow handed over.
    const std::shared_ptr<const KRVShadow>& ovenShadow() const { return m_ovenShadow; }

    // Values copied from the shadow.
    Value<qint64> device_status_value, actionValue, remoteControlValue;
    Value<qint64> tempUnitValue, probeTemperatureValue, ovenTemperatureValue, doorValue, errorValue,
        probeInsertValue, ovenStatusValue, loadedFoodValue, recipeMenuValue, cookingStatusValue;
    Value<QString> recipeNameValue;
    Value<qint64> cookFinishedTimeValue, upPipeTimeValue, upPipeTempValue, recipeGearValue,
        hotWindEnableValue, preheatBeginTempValue, preheatEnableValue, probeTimeValue, probeEnableValue,
        probeTargetTempValue, probeBeginTempValue, programsCookModeValue;
    Value<KRVRecipeCtrl> recipeCtrlValue;
    Value<QString> recipeStepValue;
    Value<qint64> pipeTimeValue, pipeTempValue, timeNowValue, updateTimeNowValue;
    std::optional<QString> recipeNameValueKey;

    // Outputs for the card and the ball.
    Value<KTAttributedString> topText, centerText, bottomText, progressText;
    Value<KOProgressTextDict> progressTextDict;
    Value<KOFloatStrDict> floatStrDict;
    Value<qint64> progressType;
    Value<double> progressValue;
    Value<qint64> showNeedles;
    Value<QString> completeText, completeTimeText, completeImageName;

    // Text styles of the card.
    static QFont greyFont();
    static QColor greyColor();
    static KTAttributedString grey(const QString& s);
    static KTAttributedString white(const QString& s);
    static KTAttributedString big(const QString& s);
    static KTAttributedString clock(const QString& s, bool longClock);
    static QFont ballDigitFont();
    static QFont ballWordFont();

private:
    void applyShadow(const std::shared_ptr<const KRVShadow>& shadow);
    void dispatch(const QString& unit);

    void setpageDataWithPreHeating(const QString& unit);
    void setpageDataWithPreHeatFinish(const QString& unit);
    void setpageDataWithWaitFood(const QString& unit);
    void setpageDataWithCooking(const QString& unit);
    void setpageDataWithCookFinish(const QString& unit);
    void setpageDataWithDoneContinueCooking(const QString& unit);
    void setpageDataWithFinishTimeOut(const QString& unit);

    void updateProbeInsertAndProbeEnable(bool* showMore, const QString& unit);
    void updateProbeInsertAndNotProbeEnable(const QString& unit);
    void updateNotProbeInsertAndProbeEnable(const QString& unit);
    void updateNotProbeInsertAndNotProbeEnable(const QString& unit);
    void updateProbeTargetLines(bool* showMore, const QString& unit);
    void updateProbeMissingLines();
    void updateTimedCountdown();
    void setCalculatingTexts(bool recalculating);
    void startClockIfNeeded(bool showMore);
    void tick(bool showMore);

    QString gearNameOfType(int setType) const;
    QString finishImageName();
    QString foodNowText(const QString& unit) const;

    static qint64 num(const Value<qint64>& v) { return v.value().value_or(0); }

    std::shared_ptr<const KRVShadow> m_ovenShadow;
    bool m_userTimer = false;
    std::weak_ptr<const KOCookingModeCatalogue> m_funViewModel;
    KTScopedTimer m_cookingTimer;
    bool m_retakeTimeNow = false;
    bool m_overheatEndedCooking = false;
    std::optional<QString> m_themeSubfix;
};
