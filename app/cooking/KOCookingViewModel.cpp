/*
 * Turns reports of an oven's state into the values, texts and ring fill of a cooking card, and
 * counts the seconds between reports with a local one-second timer. A report enters through
 * updateSmartOvenShadow; applyShadow copies its fields into members, takes over the oven's elapsed
 * time and calls dispatch, which picks the page method for the oven and cooking status. The page
 * methods read those members and not the report, so the fields must be stored before dispatch
 * runs. While cooking, startClockIfNeeded comes last, because it judges by the progress type the
 * page method has just set. From then on tick moves the clock and ring forward from pipeTimeValue
 * and timeNowValue until the next report.
 */
#include "cooking/KOCookingViewModel.h"
#include "shadow/KOShadowStatus.h"

#include "shadow/KrvOvenDataService.h"

#include "KTAppLifecycle.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTLog.h"
#include "KTNotificationCenter.h"
#include "KTUserDefaults.h"

#include <QPointer>

namespace {
// A pipe time with this value means that the duration is being worked out again. It is the largest
// signed 32-bit number, so it survives the qint32 casts below and passes a plain "pipe > 0" test;
// code that would format it or count it down has to test for it by name.
constexpr qint64 kRecalculating = 2147483647;
const QString kThemeKey = QStringLiteral("KOAppThemeImage");

// The key is looked up before the arguments go in, so it must be the literal with its
// placeholders, not a finished sentence.
QString fmt(const QString& key, const QVariantList& args) {
    return KTFormat::string(KOLocalized(key), args);
}
QString dec(qint64 v) {
    return QString::number(v);
}
} // namespace

// The theme key doubles as the notification's name. The app lifecycle is not observed from here:
// an instance follows it after followAppLifecycle has been called.
KOCookingViewModel::KOCookingViewModel(QObject* parent) : QObject(parent) {
    KTNotificationCenter::defaultCenter().addObserver(kThemeKey, this,
                                                      [this](const KTNotification&) { reloadDataNotifi(); });
}

// Leaving the foreground stops the local count but keeps timeNowValue. Coming back starts no timer
// here; the next report that reaches startClockIfNeeded does that, once the elapsed time has been
// taken from the oven again.
void KOCookingViewModel::followAppLifecycle() {
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    const auto away = [this](const KTNotification&) { disposableCookingTimer(); };
    center.addObserver(KTAppLifecycle::WillResignActive, this, away);
    center.addObserver(KTAppLifecycle::DidEnterBackground, this, away);
    center.addObserver(KTAppLifecycle::DidBecomeActive, this,
                       [this](const KTNotification&) { retakeTimeNowFromOven(); });
}

KOCookingViewModel::~KOCookingViewModel() {
    // The observers capture a bare this, so they have to be gone before the object is.
    KTNotificationCenter::defaultCenter().removeObserver(this);
    disposableCookingTimer();
}

// ---- Text styles ----

QFont KOCookingViewModel::greyFont() {
    return KTFont::regular(16);
}
QColor KOCookingViewModel::greyColor() {
    return QColor(175, 179, 193);
}
KTAttributedString KOCookingViewModel::attrStringWithString(const QString& string, const QFont& font,
                                                            const QColor& color) {
    KTTextAttributes attributes;
    attributes.font = font;
    attributes.color = color;
    // A null string becomes an empty one, so callers can blank a line with grey(QString()) and the
    // attributed text still holds a real string.
    return KTAttributedString(string.isNull() ? QString(QLatin1String("")) : string, attributes);
}
KTAttributedString KOCookingViewModel::grey(const QString& s) {
    return attrStringWithString(s, greyFont(), greyColor());
}
KTAttributedString KOCookingViewModel::white(const QString& s) {
    return attrStringWithString(s, KTFont::medium(16), Qt::white);
}
KTAttributedString KOCookingViewModel::big(const QString& s) {
    return attrStringWithString(s, KTFont::regular(30), Qt::white);
}
// A clock with hours, such as 1:02:05, has more characters than 2:05 and is set at 70 instead of
// 90. The preheat pages use the same style for a temperature and pass false.
KTAttributedString KOCookingViewModel::clock(const QString& s, bool longClock) {
    return attrStringWithString(
        s, KTFont::font(QStringLiteral("DINNextLTPro-LightCondensed"), longClock ? 70 : 90), Qt::white);
}
QFont KOCookingViewModel::ballDigitFont() {
    return KTFont::font(QStringLiteral("Rubik-Regular"), 24);
}
QFont KOCookingViewModel::ballWordFont() {
    return KTFont::regular(18);
}

// ---- Shadow entry ----

void KOCookingViewModel::updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
    // A null snapshot leaves the whole card as it stands, clock included.
    if (snapshot.isNull())
        return;
    applyShadow(snapshot.sharedShadow());
}

void KOCookingViewModel::updateSmartOvenShadow(const QJsonObject& shadow) {
    // The dictionary is applied to a fresh KRVShadow, so nothing of m_ovenShadow is merged into
    // it.
    applyShadow(std::make_shared<const KRVShadow>(KRVShadow().upDateShadowWithDict(shadow)));
}

// Works in stages, each ending in a possible return. Status, action and remote control are stored
// for any shadow; the device's values follow when the oven is online and not locked; the
// programme's values, the clock and the page follow when m_userTimer is set as well.
void KOCookingViewModel::applyShadow(const std::shared_ptr<const KRVShadow>& shadow) {
    if (!shadow)
        return;
    // Stored ahead of the gate below, so a report from an offline or locked oven also replaces the
    // kept shadow.
    m_ovenShadow = shadow;
    const KRVShadow& x = *shadow;
    const KRVDevice& d = x.device();
    const KRVControl& c = x.control();

    device_status_value = x.device_status();
    actionValue = qint64(x.action());
    remoteControlValue = qint64(d.remoteControl());
    // The oven names its unit in every report it sends, also while it is locked against the phone:
    // the mode pages show their values, ranges and sheets in the unit the oven will read them in.
    if (x.device_status() == 1)
        tempUnitValue = qint64(d.tempUnit());

    // An oven that is offline or locked against the phone shows nothing new; the clock stops and
    // the values that would mislead are cleared. The oven may cook on meanwhile without announcing
    // a new elapsed time, so the first report past the gate takes its time over.
    if (x.device_status() != 1 || d.remoteControl() == RemoteControlStateDisabled) {
        disposableCookingTimer();
        retakeTimeNowFromOven();
        // The oven status, the cooking status and the card's texts are not cleared here, and
        // dispatch is not reached, so these stay as the last accepted report left them.
        probeTemperatureValue = std::nullopt;
        ovenTemperatureValue = std::nullopt;
        recipeMenuValue = std::nullopt;
        timeNowValue = std::nullopt;
        return;
    }

    probeTemperatureValue = d.probeTemperature();
    ovenTemperatureValue = d.ovenTemperature();
    doorValue = qint64(d.door());
    errorValue = qint64(d.error());
    probeInsertValue = qint64(d.probeInsert());
    // The report that brings an overheat follows one of the oven at work or at rest: which, is
    // what the card can truthfully say of the cooking.
    const auto overheated = [](qint64 oven) {
        return oven == OvenStatusProbeOverheat || oven == OvenStatusOvenOverheat;
    };
    // This must run before ovenStatusValue is overwritten, as it compares the new status with the
    // old one. Working followed by ProbeOverheat sets the flag; a second ProbeOverheat leaves it
    // set, since the old status is then an overheat itself; idle followed by an overheat gives
    // false; any other status clears it.
    if (!overheated(d.ovenStatus()))
        m_overheatEndedCooking = false;
    else if (!overheated(num(ovenStatusValue)))
        m_overheatEndedCooking = num(ovenStatusValue) == OvenStatusWorking;
    ovenStatusValue = qint64(d.ovenStatus());
    loadedFoodValue = qint64(d.loadedFood());

    // An idle report says 0; the card keeps naming the last programme.
    if (c.recipeMenu() > 0)
        recipeMenuValue = qint64(c.recipeMenu());

    // A recipe brings its own name in the report, and a null name is stored as no value. The other
    // modes are named by a lookup, which the catalogue's name replaces further down while cooking
    // or finished.
    if (num(recipeMenuValue) == CookingModeRecipe)
        recipeNameValue =
            c.recipeCtrl().name().isNull() ? std::nullopt : std::optional(c.recipeCtrl().name());
    else
        recipeNameValue = KrvOvenDataService::shared().getCookingModeNameWithModeId(c.recipeMenu());

    cookingStatusValue = qint64(d.cookingStatus());

    // Without m_userTimer the device values above are still kept up to date, but the programme's
    // fields, the elapsed time and the page texts stay untouched.
    if (!m_userTimer)
        return;

    const qint64 status = num(cookingStatusValue);
    if (status == CookingStatusCooking || status == CookingStatusCookingAlt) {
        if (c.recipeMenu() == CookingModeRecipe) {
            recipeNameValue = c.recipeCtrl().name();
            const QString name = recipeNameValue.value().value_or(QString());
            // setpageDataWithCooking leaves the top line alone for a recipe, so it is written
            // here. The step follows the name directly, and without a name the line is blank even
            // if there is a step.
            topText = grey(name.isEmpty() ? QString() : name + c.recipeStep());
        } else {
            // Replaces the name found above with the catalogue's, which is nullopt when the
            // catalogue is gone.
            recipeNameValue = recipeNameFromRecipeId(num(recipeMenuValue));
        }
    } else if ((status == CookingStatusComplete || status == CookingStatusCountdownDone) &&
               c.recipeMenu() != CookingModeRecipe) {
        recipeNameValue = recipeNameFromRecipeId(num(recipeMenuValue));
    }

    cookFinishedTimeValue = c.cookFinishedTime();
    upPipeTimeValue = c.upPipeTime();
    upPipeTempValue = c.upPipeTemp();
    recipeGearValue = c.recipeGear();
    hotWindEnableValue = qint64(c.hotWindEnable());
    preheatBeginTempValue = c.preheatBeginTemp();
    preheatEnableValue = c.preheatEnable();
    probeTimeValue = c.probeTime();
    probeEnableValue = c.probeEnable();
    probeTargetTempValue = c.probeTargetTemp();
    probeBeginTempValue = c.probeBeginTemp();
    recipeCtrlValue = c.recipeCtrl();
    programsCookModeValue = c.programsCookMode();
    recipeStepValue = c.recipeStep();

    // A probe programme is timed by the probe's estimate, whose sign is dropped: a probeTime of
    // -600 counts as 600 seconds. This has to be set before the elapsed time below, which is
    // capped by it.
    pipeTimeValue = c.probeEnable() == 1 ? qAbs(c.probeTime()) : c.upPipeTime();
    pipeTempValue = c.upPipeTemp();

    // The oven re-announces its elapsed time now and then; only then is the local count reset.
    // The full 64 bits: the oven announces it as a millisecond clock reading, which does not fit
    // in 32 bits, so a cut copy never matches and would restart the count on every report.
    if (m_retakeTimeNow || !updateTimeNowValue.value() || c.updateTimeNow() != *updateTimeNowValue.value()) {
        m_retakeTimeNow = false;
        disposableCookingTimer();
        updateTimeNowValue = c.updateTimeNow();
        const qint64 pipe = num(pipeTimeValue);
        timeNowValue = (pipe > 0 && c.timeNow() > pipe) ? pipe : c.timeNow();
    }

    dispatch(num(tempUnitValue) == 0 ? QStringLiteral("°C") : QStringLiteral("°F"));
}

// The oven's status is judged first, and the cooking status counts only while the oven is working.
// An idle or overheated oven clears the clock and leaves the page texts alone.
void KOCookingViewModel::dispatch(const QString& unit) {
    const qint64 oven = num(ovenStatusValue);
    const qint64 status = num(cookingStatusValue);
    if (oven == OvenStatusIdle) {
        stopTimerAndResetTimeNow();
        return;
    }
    // An overheated oven has ended the programme: the clock stops rather than count down a cook
    // that no longer runs, and the card says why (overheatTexts).
    if (oven == OvenStatusProbeOverheat || oven == OvenStatusOvenOverheat) {
        stopTimerAndResetTimeNow();
        return;
    }
    if (oven != OvenStatusWorking)
        return; // upgrading, being set up ...: everything stays as it was
    // Each state named here other than cooking clears the elapsed time before its page is filled.
    // A status not listed changes nothing, and a running timer goes on.
    switch (status) {
    case CookingStatusWaitFood:
        stopTimerAndResetTimeNow();
        // The mode has a say in whether food is really awaited. If it is not, the clock has still
        // been cleared but the texts stay as they were.
        if (KOShadowStatus::isWaitingForFood(recipeMenuValue.value(), status))
            setpageDataWithWaitFood(unit);
        break;
    case CookingStatusIdle:
    case CookingStatusQuit:
    case CookingStatusInactiveA:
    // These states have no page of their own: the clock stops and the last texts stay.
    case CookingStatusInactiveB:
        stopTimerAndResetTimeNow();
        break;
    case CookingStatusPreheating:
    case CookingStatusPreheatingAlt:
        stopTimerAndResetTimeNow();
        setpageDataWithPreHeating(unit);
        break;
    case CookingStatusPreheatDone:
        stopTimerAndResetTimeNow();
        setpageDataWithPreHeatFinish(unit);
        break;
    case CookingStatusCooking:
    case CookingStatusCookingAlt:
        setpageDataWithCooking(unit);
        break;
    case CookingStatusComplete:
        stopTimerAndResetTimeNow();
        setpageDataWithCookFinish(unit);
        break;
    case CookingStatusCountdownDone:
        stopTimerAndResetTimeNow();
        setpageDataWithDoneContinueCooking(unit);
        break;
    case CookingStatusTimeout:
        stopTimerAndResetTimeNow();
        setpageDataWithFinishTimeOut(unit);
        break;
    default:
        break;
    }
}

// Returns a title and an advice line. endedCooking changes only the probe's advice, which then
// adds that cooking has stopped; the oven's advice is the same in both cases. Any other status
// gives two null strings.
std::pair<QString, QString> KOCookingViewModel::overheatTexts(qint64 ovenStatus, bool endedCooking) {
    if (ovenStatus == OvenStatusProbeOverheat)
        return {KOLocalized(QStringLiteral("食物探针过热")),
                endedCooking
                    ? KOLocalized(QStringLiteral(
                          "为避免探针损坏，烹饪已停止。请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。"))
                    : KOLocalized(QStringLiteral(
                          "为避免探针损坏，请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。"))};
    if (ovenStatus == OvenStatusOvenOverheat)
        return {KOLocalized(QStringLiteral("烤箱过热")),
                KOLocalized(QStringLiteral("请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。"))};
    return {};
}

// ---- Clock ----

void KOCookingViewModel::disposableCookingTimer() {
    // Keeps timeNowValue, unlike stopTimerAndResetTimeNow, so the count can go on from where it
    // stood.
    m_cookingTimer.cancel();
}

void KOCookingViewModel::stopTimerAndResetTimeNow() {
    m_cookingTimer.cancel();
    timeNowValue = std::nullopt;
}

// Decides afresh on each cooking report whether the clock may run. Every refusal also cancels a
// timer that is already running, so this method stops the clock as well as starting it.
void KOCookingViewModel::startClockIfNeeded(bool showMore) {
    const qint64 pipe = qint32(num(pipeTimeValue));
    const qint64 now = qint32(num(timeNowValue));
    const bool probeBoth = num(probeInsertValue) == 1 && num(probeEnableValue) == 1;
    // The programme has run its time, for example 600 of 600 seconds, so the ring is emptied. With
    // a probe programme and the probe in, the ring shows the food's temperature and must not be
    // touched.
    if (pipe > 0 && pipe <= now) {
        disposableCookingTimer();
        if (!probeBoth)
            progressValue = 0.0;
        return;
    }
    // A probe programme without a usable estimate has nothing to count down yet.
    if (num(probeEnableValue) == 1 && (pipe == 0 || pipe == kRecalculating)) {
        disposableCookingTimer();
        return;
    }
    if ((num(probeEnableValue) == 1 && num(probeInsertValue) == 0) ||
        num(progressType) == ProgressTypeCalculating || num(errorValue) > 0) {
        disposableCookingTimer();
        return;
    }
    if (!m_userTimer) {
        disposableCookingTimer();
        return;
    }
    // A running timer is left alone, so reports that arrive in between do not push the next tick
    // back.
    if (m_cookingTimer.isActive())
        return;
    // The callback checks a QPointer, so a tick that comes after the view model is gone does
    // nothing.
    QPointer<KOCookingViewModel> weak(this);
    m_cookingTimer = KTScheduler::shared().every(
        1000,
        [weak, showMore]() {
            if (weak)
                weak->tick(showMore);
        },
        this);
}

// Moves the elapsed time on by one second and redraws from it. At 599 of 600 seconds it stores 600
// and shows 0:00; the tick after that finds 601 > 600, stops the timer and leaves 600 in place.
// Counting up has no such end.
void KOCookingViewModel::tick(bool showMore) {
    const qint64 next = num(timeNowValue) + 1;
    const qint64 pipe = qint32(num(pipeTimeValue));
    if (next > pipe && num(progressType) == ProgressTypeCountDown) {
        disposableCookingTimer();
        return;
    }
    timeNowValue = next;
    // A count up has no total to measure against, so the ring is left as it is.
    if (num(progressType) == ProgressTypeCountUp) {
        updateCenterLabelText(next, false);
        return;
    }
    const qint64 remaining = qint32(pipe - next);
    updateCenterLabelText(remaining, showMore);
    // A probe countdown keeps the ring of the food temperature from the last report.
    if (!(num(probeInsertValue) == 1 && num(probeEnableValue) == 1) && pipe != 0)
        progressValue = double(remaining) / double(pipe);
}

// ---- Names and theme ----

std::optional<QString> KOCookingViewModel::recipeNameFromRecipeId(qint64 modeId) const {
    // The catalogue is not kept alive by this object. It is locked for the length of the call, and
    // once it is gone the answer is nullopt, which callers must expect.
    auto catalogue = m_funViewModel.lock();
    return catalogue ? catalogue->modeName(modeId) : std::nullopt;
}

// Gives the name's key instead of its display text, which showCompleteImageName needs to build a
// further translation key from.
std::optional<QString> KOCookingViewModel::recipeKeyNameFromRecipeId(qint64 modeId) const {
    auto catalogue = m_funViewModel.lock();
    return catalogue ? catalogue->modeNameKey(modeId) : std::nullopt;
}

// Sets the name, its key and the finished line, but no image: that comes from finishImageName.
void KOCookingViewModel::showCompleteImageName() {
    recipeNameValue = recipeNameFromRecipeId(num(recipeMenuValue));
    recipeNameValueKey = recipeKeyNameFromRecipeId(num(recipeMenuValue));
    // The finished line is translated as a whole: "烘焙已完成" is its own key.
    const QString key =
        KTFormat::string(QStringLiteral("%@已完成"), {recipeNameValueKey.value_or(QString())});
    // The key is put together first and looked up afterwards, the reverse of fmt, because here the
    // filled-in text is itself the key.
    completeText = KOLocalized(key);
}

// The stored theme is read once and then cached. A setting that was never written counts as "1"
// and gives "_new"; any other value gives an empty suffix. The cache holds until reloadDataNotifi
// drops it, so a theme change has to be announced to take effect.
QString KOCookingViewModel::themeSubfix() {
    if (!m_themeSubfix) {
        KTUserDefaults& defaults = KTUserDefaults::standard();
        const bool newSet =
            !defaults.contains(kThemeKey) || defaults.string(kThemeKey) == QStringLiteral("1");
        m_themeSubfix = newSet ? QStringLiteral("_new") : QString();
    }
    return *m_themeSubfix;
}

// Drops the cached suffix, so the next finishImageName reads the theme again. A recipe keeps its
// completeText, as its finished line is not made from a mode name.
void KOCookingViewModel::reloadDataNotifi() {
    m_themeSubfix = std::nullopt;
    if (num(recipeMenuValue) != CookingModeRecipe)
        showCompleteImageName();
}

// ---- Text operations ----

QString KOCookingViewModel::stringFromTime(qint64 seconds) {
    // -1 stands for no time and gives an empty string. Below an hour the seconds are named when
    // there are any: 600 gives 10 minutes, 90 gives 1 minute 30 seconds.
    const qint32 v = qint32(seconds);
    if (v == -1)
        return QString(QLatin1String(""));
    if (v < 3600) {
        if (v % 60 == 0)
            return fmt(QStringLiteral("%d分钟"), {v / 60});
        return fmt(QStringLiteral("%d分钟%d秒"), {v / 60, v % 60});
    }
    // From an hour on the seconds are cut off, not rounded: 5430 gives 1 hour 30 minutes, and 3630
    // gives just 1 hour because its remaining 30 seconds make no full minute.
    const int h = int(double(v) / 3600.0);
    const int m = int(double(v) / 60.0) % 60;
    if (m == 0)
        return fmt(QStringLiteral("%d小时"), {h});
    return fmt(QStringLiteral("%d小时%d分钟"), {h, m});
}

// Writes the clock in the centre of the ring and the text of the floating ball from the same
// number of seconds: 3725 reads 1:02:05 and 125 reads 2:05.
void KOCookingViewModel::updateCenterLabelText(qint64 seconds, bool isShowMore) {
    // A programme shortened below the elapsed time would otherwise read as a negative clock.
    const qint32 t = qMax<qint32>(0, qint32(seconds));
    const bool longClock = t >= 3600;
    const QString text = longClock ? QString::asprintf("%d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60)
                                   : QString::asprintf("%d:%02d", t / 60, t % 60);
    // The captioned form goes into progressTextDict alone, and progressText keeps its previous
    // value. The plain form sets both.
    if (isShowMore) {
        progressTextDict = KOProgressTextDict{
            text, longClock ? ProgressTextTypeHoursCaption : ProgressTextTypeMinutesCaption,
            KOLocalized(QStringLiteral("预计时间"))};
    } else {
        progressText = clock(text, longClock);
        progressTextDict =
            KOProgressTextDict{text, longClock ? ProgressTextTypeHours : ProgressTextTypeMinutes, {}};
    }
    // Once the countdown is done the clock passed in is 0, and the ball names the finished state
    // instead of showing 0:00.
    if (num(cookingStatusValue) == CookingStatusCountdownDone)
        floatStrDict = KOFloatStrDict{KOLocalized(QStringLiteral("烹饪完成_浮窗")), ballWordFont()};
    else
        floatStrDict = KOFloatStrDict{text, ballDigitFont()};
}

// A reading of 0 or less gives a null string, which grey and white turn into a blank line, so
// callers need no check of their own.
QString KOCookingViewModel::foodNowText(const QString& unit) const {
    if (num(probeTemperatureValue) > 0)
        return fmt(QStringLiteral("食物当前%@%@"), {dec(num(probeTemperatureValue)), unit});
    return QString();
}

// The Calculating type is more than a label: startClockIfNeeded refuses to run the clock while it
// is set.
void KOCookingViewModel::setCalculatingTexts(bool recalculating) {
    progressType = qint64(ProgressTypeCalculating);
    progressValue = 1.0;
    progressText = big(KOLocalized(recalculating ? QStringLiteral("重新计算\n烹饪时间")
                                                 : QStringLiteral("正在计算\n烹饪时间")));
    floatStrDict = KOFloatStrDict{
        KOLocalized(recalculating ? QStringLiteral("重新计算时间") : QStringLiteral("计算时间中")),
        ballWordFont()};
    // Takes its text from progressText, which therefore has to be set first.
    progressTextDict = KOProgressTextDict{progressText.value()->text(), ProgressTextTypeText, {}};
}

void KOCookingViewModel::updateProbeInsertAndProbeEnable(bool* showMore, const QString& unit) {
    centerText = grey(fmt(QStringLiteral("%@ %@%@"), {KOLocalized(QStringLiteral("食物目标温度")),
                                                      dec(num(probeTargetTempValue)), unit}));
    updateProbeTargetLines(showMore, unit);
}

// Below the centre line, a probe programme with the probe in: the food's temperature and the
// probe's countdown (or the calculating card). A recipe step shares these under its own centre.
void KOCookingViewModel::updateProbeTargetLines(bool* showMore, const QString& unit) {
    bottomText = white(foodNowText(unit));
    const qint64 pipe = num(pipeTimeValue);
    // kRecalculating is a positive number, so it has to be ruled out by name or it would be
    // counted down as a real time. In the other branch a pipe time of 0 reads as calculating and
    // kRecalculating as calculating again.
    if (pipe > 0 && pipe != kRecalculating) {
        progressType = qint64(ProgressTypeCountDown);
        updateCenterLabelText(pipe - num(timeNowValue), true);
        // Handed back so that the ticks keep the captioned form of the clock that was just
        // written.
        if (showMore)
            *showMore = true;
        // The ring shows how much of the warming is still to come, by temperature and not by time.
        // From 20 to a target of 60 with the food at 30 it is 1 - 10/40 = 0.75. A begin at or
        // above the target would divide by zero or by a negative span, so the ring stays full.
        const qint64 begin = num(probeBeginTempValue);
        const qint64 target = num(probeTargetTempValue);
        progressValue =
            begin < target ? 1.0 - double(num(probeTemperatureValue) - begin) / double(target - begin) : 1.0;
    } else {
        setCalculatingTexts(pipe != 0);
    }
}

// The food's temperature sits below the programmed time when there is one. Without one it moves up
// to the centre line and the clock counts up.
void KOCookingViewModel::updateProbeInsertAndNotProbeEnable(const QString& unit) {
    const KTAttributedString food = white(foodNowText(unit));
    if (num(pipeTimeValue) > 0) {
        centerText = grey(stringFromTime(num(pipeTimeValue)));
        bottomText = food;
        updateTimedCountdown();
    } else {
        centerText = food;
        bottomText = grey(QString());
        progressType = qint64(ProgressTypeCountUp);
        updateCenterLabelText(num(timeNowValue), false);
    }
}

void KOCookingViewModel::updateNotProbeInsertAndProbeEnable(const QString& unit) {
    centerText = grey(fmt(QStringLiteral("%@ %@%@"), {KOLocalized(QStringLiteral("食物目标温度")),
                                                      dec(num(probeTargetTempValue)), unit}));
    updateProbeMissingLines();
}

// Below the centre line, a probe programme waiting for its probe.
void KOCookingViewModel::updateProbeMissingLines() {
    // Uses the Calculating type to hold the clock, as setCalculatingTexts does, but the ball asks
    // for the probe.
    bottomText = white(KOLocalized(QStringLiteral("请插入探针")));
    progressType = qint64(ProgressTypeCalculating);
    progressValue = 1.0;
    progressText = big(KOLocalized(QStringLiteral("正在计算\n烹饪时间")));
    floatStrDict = KOFloatStrDict{KOLocalized(QStringLiteral("请插入探针_浮窗")), ballWordFont()};
    progressTextDict = KOProgressTextDict{progressText.value()->text(), ProgressTextTypeText, {}};
}

void KOCookingViewModel::updateNotProbeInsertAndNotProbeEnable(const QString&) {
    if (num(pipeTimeValue) > 0) {
        centerText = grey(stringFromTime(num(pipeTimeValue)));
        updateTimedCountdown();
    } else {
        centerText = grey(QString());
        progressType = qint64(ProgressTypeCountUp);
        updateCenterLabelText(num(timeNowValue), false);
    }
    bottomText = grey(QString());
}

// A countdown of the programmed time; a programme without one counts the elapsed time up
// instead (a ring of remaining ÷ 0 has no value).
void KOCookingViewModel::updateTimedCountdown() {
    // Recipe steps and toast come here without looking at the pipe time, so the test for a missing
    // one belongs here. At 150 of 600 seconds the clock shows 7:30 and the ring 0.75. If the
    // programme was cut below the elapsed time the share turns negative; startClockIfNeeded, which
    // runs after this, then sets it to 0.
    const qint64 pipe = num(pipeTimeValue);
    if (pipe <= 0) {
        progressType = qint64(ProgressTypeCountUp);
        updateCenterLabelText(num(timeNowValue), false);
        return;
    }
    const qint64 remaining = pipe - num(timeNowValue);
    progressType = qint64(ProgressTypeCountDown);
    updateCenterLabelText(remaining, false);
    progressValue = double(remaining) / double(pipe);
}

// ---- Preheat ----

double KOCookingViewModel::preheatProgress(qint64 oven, qint64 target, qint64 begin) {
    // The order of the tests matters. An oven above its target is full whatever the begin was,
    // which also covers cooling down; equal begin and target would divide by zero. A begin of 0
    // means that there is no starting point to measure from, so the ring stays empty. Otherwise
    // 100 on the way from 20 to 180 gives 80/160 = 0.5.
    if (oven > target || target - begin == 0)
        return 1.0;
    if (begin == 0)
        return 0.0;
    return double(oven - begin) / double(target - begin);
}

// The big number is the oven's present temperature, and the target stands in a text line. For a
// recipe the name takes the top line and the target the centre; for a mode the target is on top
// and the centre tells what follows the preheat.
void KOCookingViewModel::setpageDataWithPreHeating(const QString& unit) {
    const qint64 O = num(ovenTemperatureValue);
    const qint64 T = num(upPipeTempValue);
    const qint64 B = num(preheatBeginTempValue);
    progressText = clock(dec(O), false);
    floatStrDict = KOFloatStrDict{dec(O) + QStringLiteral("°"), ballDigitFont()};
    progressTextDict = KOProgressTextDict{dec(O), ProgressTextTypeTemperature, {}};
    const QString heat = KOLocalized(QStringLiteral("预热至"));
    const QString cool = KOLocalized(QStringLiteral("降温至"));
    if (num(recipeMenuValue) == CookingModeRecipe) {
        topText = grey(recipeNameValue.value().value_or(QString()));
        const bool cooling = B > T || (B == T && T < O);
        centerText = grey(fmt(QStringLiteral("%@ %@%@"), {cooling ? cool : heat, dec(T), unit}));
        showNeedles = 1;
        // A recipe's preheat ring fills by the same rule as a mode's, rather than keeping the
        // value the previous state left on it.
        progressValue = preheatProgress(O, T, B);
    } else {
        // The direction follows from where the preheat began, so an oven that passes its target on
        // the way up, say 185 for 180 from 20, still reads as heating. The present temperature
        // decides when there is no begin or when begin equals target: no begin, target 180 and
        // oven at 200 is cooling.
        const bool cooling = B <= 0 ? T < O : (T > B ? false : (T == B ? T < O : true));
        showNeedles = cooling ? 0 : 1;
        topText = grey(
            fmt(QStringLiteral("%@%@%@"), {(cooling ? cool : heat) + QStringLiteral(" "), dec(T), unit}));
        progressValue = preheatProgress(O, T, B);
        // The food's target goes before the time, since a probe programme ends by temperature and
        // any time it has is an estimate.
        if (num(probeEnableValue) == 1)
            centerText = grey(fmt(QStringLiteral("%@ %@%@"), {KOLocalized(QStringLiteral("食物目标温度")),
                                                              dec(num(probeTargetTempValue)), unit}));
        else if (num(pipeTimeValue) > 0)
            centerText = grey(fmt(QStringLiteral("%@ %@"), {KOLocalized(QStringLiteral("预热后将烹饪")),
                                                            stringFromTime(num(pipeTimeValue))}));
        else
            centerText = grey(QString());
    }
    bottomText = grey(QString());
}

void KOCookingViewModel::setpageDataWithPreHeatFinish(const QString& unit) {
    showNeedles = 0;
    progressValue = 1.0;
    // Shows the target instead of the oven's reading, so the number does not waver while the oven
    // holds its heat.
    const qint64 T = num(upPipeTempValue);
    progressText = clock(dec(T), false);
    floatStrDict = KOFloatStrDict{KOLocalized(QStringLiteral("预热已完成")), ballWordFont()};
    progressTextDict = KOProgressTextDict{dec(T), ProgressTextTypeTemperature, {}};
    const QString ready = KOLocalized(QStringLiteral("烤箱已就绪"));
    if (num(recipeMenuValue) == CookingModeRecipe) {
        topText = grey(recipeNameValue.value().value_or(QString()));
        centerText = grey(ready);
    } else {
        topText = grey(ready);
        if (num(probeEnableValue) == 1)
            centerText = grey(fmt(QStringLiteral("%@ %@%@"), {KOLocalized(QStringLiteral("食物目标温度")),
                                                              dec(num(probeTargetTempValue)), unit}));
        else if (num(pipeTimeValue) > 0)
            centerText = grey(stringFromTime(num(pipeTimeValue)));
        else
            centerText = grey(QString());
    }
    bottomText = grey(QString());
}

void KOCookingViewModel::setpageDataWithWaitFood(const QString&) {
    // The oven has taken the programme and starts it once the food is in: it shows the oven's
    // temperature as it stands (it has not heated for the programme) and asks for the food.
    const qint64 O = num(ovenTemperatureValue);
    showNeedles = 0;
    progressValue = 0.0;
    progressText = clock(dec(O), false);
    floatStrDict = KOFloatStrDict{KOLocalized(QStringLiteral("请放入食物")), ballWordFont()};
    progressTextDict = KOProgressTextDict{dec(O), ProgressTextTypeTemperature, {}};
    const QString food = KOLocalized(QStringLiteral("放入食物以开始烹饪"));
    // A recipe needs the top line for its name, so the request goes to the centre. A mode has the
    // request on top, and its centre is blanked so that no earlier state's text stays there.
    if (num(recipeMenuValue) == CookingModeRecipe) {
        topText = grey(recipeNameValue.value().value_or(QString()));
        centerText = grey(food);
    } else {
        topText = grey(food);
        centerText = grey(QString());
    }
    bottomText = grey(QString());
}

// ---- Cooking ----

QString KOCookingViewModel::gearNameOfType(int setType) const {
    // The same gear number is named by the mode and by the kind of setting asked for, temperature
    // or power. A missing catalogue or an unknown gear gives an empty name.
    auto catalogue = m_funViewModel.lock();
    if (!catalogue)
        return QString();
    return catalogue->gearName(num(recipeMenuValue), setType, num(recipeGearValue)).value_or(QString());
}

void KOCookingViewModel::setpageDataWithCooking(const QString& unit) {
    const qint64 mode = num(recipeMenuValue);
    // Cleaning has no cooking page, so this returns before the clock could be started below.
    if (mode == CookingModeClean) {
        stopTimerAndResetTimeNow();
        return;
    }
    bool showMore = false;
    const QString name = recipeNameValue.value().value_or(QString());
    const QString temp = dec(num(pipeTempValue));
    // Chooses the lines below the title by whether the programme uses the probe and whether the
    // probe is in. Combinations that match none of the first three cases get the plain timed page.
    // Only the first case can set showMore.
    const auto probeBlock = [&]() {
        const bool enable = num(probeEnableValue) == 1;
        const qint64 insert = num(probeInsertValue);
        if (enable && insert == 1)
            updateProbeInsertAndProbeEnable(&showMore, unit);
        else if (enable && insert == 0)
            updateNotProbeInsertAndProbeEnable(unit);
        else if (num(probeEnableValue) == 0 && insert == 1)
            updateProbeInsertAndNotProbeEnable(unit);
        else
            updateNotProbeInsertAndNotProbeEnable(unit);
    };
    const QString nameTempUnit = fmt(QStringLiteral("%@ %@%@"), {name, temp, unit});
    switch (mode) {
    case CookingModeAirFry:
    case CookingModeProof:
        topText = grey(nameTempUnit);
        probeBlock();
        break;
    case CookingModeSlowCook:
        topText = grey(fmt(QStringLiteral("档位 %@ 模式 %@"),
                           {gearNameOfType(KOCookingModeCatalogue::GearSetTypeTemp), name}));
        probeBlock();
        break;
    case CookingModeReheat:
        topText = grey(name);
        probeBlock();
        break;
    // Keeping warm counts the elapsed time up without looking at the pipe time, and falls back to
    // a fixed title when the mode has no name.
    case CookingModeKeepWarm: {
        topText = grey(recipeNameValue.value() ? name : KOLocalized(QStringLiteral("保温")));
        const bool food = num(probeInsertValue) == 1 && num(probeTemperatureValue) > 0;
        centerText = grey(food ? foodNowText(unit) : QString());
        bottomText = grey(QString());
        progressType = qint64(ProgressTypeCountUp);
        updateCenterLabelText(num(timeNowValue), false);
        break;
    }
    // Leaves probeEnable out of account: an inserted probe adds the food's temperature, but there
    // is no page with a target or a request for the probe.
    case CookingModeDehydrate:
        topText = grey(nameTempUnit);
        if (num(probeInsertValue) == 1)
            updateProbeInsertAndNotProbeEnable(unit);
        else
            updateNotProbeInsertAndNotProbeEnable(unit);
        break;
    case CookingModeBroil:
        topText = grey(fmt(QStringLiteral("档位 %@ 模式 %@"),
                           {gearNameOfType(KOCookingModeCatalogue::GearSetTypePower), name}));
        probeBlock();
        break;
    case CookingModeBake:
    case CookingModeRoast: {
        const QString prefix =
            num(hotWindEnableValue) == 1 ? KOLocalized(QStringLiteral("热风·")) : QString();
        topText = grey(fmt(QStringLiteral("%@%@ %@%@"), {prefix, name, temp, unit}));
        probeBlock();
        break;
    }
    case CookingModeRecipe: {
        // The step has a mode of its own, separate from the recipe's, and it gives the step's name
        // and decides on the hot air prefix. With 0 the name is left empty.
        const qint64 stepMode = num(programsCookModeValue);
        const QString stepName =
            stepMode != 0 ? recipeNameFromRecipeId(stepMode).value_or(QString()) : QString();
        const QString prefix =
            ((stepMode == CookingModeBake || stepMode == CookingModeRoast) && num(hotWindEnableValue) == 1)
                ? KOLocalized(QStringLiteral("热风·"))
                : QString();
        centerText = grey(
            fmt(QStringLiteral("%@%@ %@"), {prefix, stepName, recipeStepValue.value().value_or(QString())}));
        const bool enable = num(probeEnableValue) == 1;
        const qint64 insert = num(probeInsertValue);
        // The centre keeps the step; the probe cases fill the rest as the modes' do.
        if (enable && insert == 1) {
            updateProbeTargetLines(&showMore, unit);
        } else if (enable && insert == 0) {
            updateProbeMissingLines();
        } else {
            bottomText = white(insert == 1 ? foodNowText(unit) : QString());
            updateTimedCountdown();
        }
        break;
    }
    // Toast shows the gear as a number, so gear 3 reads 3档, and needs no catalogue for it. It
    // passes over the probe cases and goes straight to the timed countdown.
    case CookingModeToast:
        topText = grey(fmt(QStringLiteral("模式 %@ 档位 %@"),
                           {name, fmt(QStringLiteral("%ld档"), {num(recipeGearValue)})}));
        centerText = white(foodNowText(unit));
        bottomText = grey(QString());
        updateTimedCountdown();
        break;
    default:
        break;
    }
    // Has to come after the switch: it reads the progress type set there and may replace the ring
    // value.
    startClockIfNeeded(showMore);
}

// ---- End states ----

QString KOCookingViewModel::finishImageName() {
    // Joins the mode's image stem, "_w" and the theme suffix: a stem "x" becomes "x_w_new" with
    // the new set and "x_w" with the other.
    auto catalogue = m_funViewModel.lock();
    const std::optional<QString> stem = catalogue ? catalogue->imageUrl(num(recipeMenuValue)) : std::nullopt;
    // Without a catalogue the finished card falls back to the plain done mark.
    if (!stem || stem->isEmpty())
        return QStringLiteral("menu_icon_done");
    return KTFormat::string(QStringLiteral("%@_w%@"), {*stem, themeSubfix()});
}

void KOCookingViewModel::setpageDataWithCookFinish(const QString& unit) {
    // Seconds, cut down to whole minutes for the text: 150 gives 2.
    const qint64 finished = num(cookFinishedTimeValue);
    const QString minutes =
        KTFormat::string(KOLocalized(QStringLiteral("烹饪已完成%d分钟")), {finished / 60});
    if (num(recipeMenuValue) == CookingModeRecipe) {
        completeImageName = QStringLiteral("menu_icon_done");
        completeText = KOLocalized(QStringLiteral("请享用！"));
        completeTimeText = qint32(finished) > 0 ? minutes : QString(QLatin1String(""));
    } else {
        completeImageName = finishImageName();
        // A mode puts the minutes in the main line, leaving the line below for the food's
        // temperature. Without a finished time the main line names the mode as done. A recipe has
        // its greeting in the main line, so its minutes go below.
        if (finished > 0)
            completeText = minutes;
        else
            showCompleteImageName();
        const bool food = num(probeInsertValue) == 1 && num(probeTemperatureValue) > 0;
        completeTimeText = food ? foodNowText(unit) : QString(QLatin1String(""));
    }
    progressValue = 0.0;
    floatStrDict = KOFloatStrDict{KOLocalized(QStringLiteral("烹饪完成_浮窗")), ballWordFont()};
}

// The countdown is over but the page keeps its cooking layout, with title, ring and clock, instead
// of the finished card's image and texts.
void KOCookingViewModel::setpageDataWithDoneContinueCooking(const QString& unit) {
    const QString name = recipeNameValue.value().value_or(QString());
    switch (num(recipeMenuValue)) {
    case CookingModeBroil:
        topText = grey(fmt(QStringLiteral("档位 %@ 模式 %@"),
                           {gearNameOfType(KOCookingModeCatalogue::GearSetTypePower), name}));
        break;
    case CookingModeSlowCook:
        topText = grey(fmt(QStringLiteral("模式 %@ 档位 %@"),
                           {name, gearNameOfType(KOCookingModeCatalogue::GearSetTypeTemp)}));
        break;
    case CookingModeToast:
        topText = grey(fmt(QStringLiteral("模式 %@ 档位 %@"),
                           {name, gearNameOfType(KOCookingModeCatalogue::GearSetTypePower)}));
        break;
    default:
        topText = grey(fmt(QStringLiteral("%@ %@%@"), {name, dec(num(pipeTempValue)), unit}));
        break;
    }
    progressType = qint64(ProgressTypeCountDown);
    progressValue = 0.0;
    const qint64 pipe = num(pipeTimeValue);
    const QString done = KOLocalized(QStringLiteral("烹饪倒计时已完成"));
    if (pipe == 0) {
        centerText = grey(QString());
        bottomText = white(QString());
    } else if (pipe == kRecalculating) {
        centerText = white(done);
        bottomText = grey(QString());
    } else {
        centerText = grey(stringFromTime(pipe));
        bottomText = white(done);
    }
    // Sets the centre to 0:00. dispatch comes here with the countdown-done status, so the ball
    // shows its finished text.
    updateCenterLabelText(0, false);
}

// Shares the finished card's members, so each one is written again, the time line with an empty
// string; otherwise texts of an earlier finish would show through.
void KOCookingViewModel::setpageDataWithFinishTimeOut(const QString&) {
    completeImageName =
        num(recipeMenuValue) == CookingModeRecipe ? QStringLiteral("menu_icon_done") : finishImageName();
    // With a probe programme the text points to the probe's seating; otherwise it says that
    // cooking went on for too long.
    completeText = num(probeEnableValue) > 0
                       ? KOLocalized(QStringLiteral("烹饪已停止，\r请检查食物探针是否正确插入"))
                       : KOLocalized(QStringLiteral("烹饪已因时间过长而停止"));
    completeTimeText = QString(QLatin1String(""));
    progressValue = 0.0;
    floatStrDict = KOFloatStrDict{KOLocalized(QStringLiteral("烹饪完成_浮窗")), ballWordFont()};
}
