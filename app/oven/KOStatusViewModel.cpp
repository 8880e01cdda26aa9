#include "oven/KOStatusViewModel.h"

#include "devicelink/KRVMqttMsgService.h"
#include "shadow/KOShadowStatus.h"

#include "KTJson.h"
#include "KTLog.h"

#include <QPointer>

namespace {
const QString kStatusViewModelLog = QStringLiteral("status");
} // namespace

// ---- KOTemperatureModel ----

KOTemperatureModel KOTemperatureModel::fromListItem(const QJsonObject& item) {
    KOTemperatureModel model;
    model.timestamp = double(KTJson::integer(item.value(QLatin1String("timestamp")), 0));
    model.temp = KTJson::integer(item.value(QLatin1String("temp")), 0);
    return model;
}

QVariantMap KOTemperatureModel::toDictionary() const {
    return QVariantMap{{QStringLiteral("timestamp"), timestamp},
                       {QStringLiteral("temp"), temp},
                       {QStringLiteral("timeNow"), timeNow}};
}

// ---- KOStatusViewModel ----

KOStatusViewModel::KOStatusViewModel(QObject* parent) : QObject(parent) {
    // The gateway keeps one receiver: the view model made last is the one that hears the lists.
    QPointer<KOStatusViewModel> weak(this);
    KRVMqttMsgService::share()->updateSmartOvenTempList = [weak](const QJsonObject& message) {
        if (weak)
            weak->receiveTempListMessage(message);
    };
}

KOStatusViewModel::~KOStatusViewModel() {
    disposableCookingAllTimer();
}

void KOStatusViewModel::updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
    if (snapshot.isNull())
        return;
    applyShadow(snapshot.sharedShadow());
}

void KOStatusViewModel::updateSmartOvenShadow(const QJsonObject& shadow) {
    if (shadow.isEmpty())
        return;
    applyShadow(std::make_shared<const KRVShadow>(KRVShadow().upDateShadowWithDict(shadow)));
}

void KOStatusViewModel::clearRun() {
    startCookingTimeValue = std::nullopt;
    currentCookingTimeValue = std::nullopt;
    disposableCookingAllTimer();
    timeNow = qint64(-1);
}

void KOStatusViewModel::applyShadow(const std::shared_ptr<const KRVShadow>& shadow) {
    if (!shadow)
        return;
    m_ovenShadow = shadow;
    const KRVShadow& s = *shadow;
    const KRVDevice& d = s.device();
    const KRVControl& c = s.control();

    device_status_value = s.device_status();

    // An oven we cannot reach (or that refuses the phone) ends the count; the unit is taken
    // afresh when it comes back.
    if (s.device_status() == DeviceStatusOffline || d.remoteControl() == RemoteControlStateDisabled) {
        probeInsertValue = std::nullopt;
        tempUnitValue = std::nullopt;
        clearRun();
        return;
    }

    recipeMenuValue = qint64(c.recipeMenu());
    recipeCookingStatusValue = qint64(d.cookingStatus());
    // A programme waiting for its food has not begun to cook: no cooking clock runs for it.
    const bool idle = KOShadowStatus::isShowWhiteTabBar(qint64(c.recipeMenu()), qint64(d.cookingStatus())) ||
                      KOShadowStatus::isWaitingForFood(qint64(c.recipeMenu()), qint64(d.cookingStatus()));

    runInProgress = !idle;
    // An overheat has ended the programme, and the user watches the oven (and the probe) cool on
    // this page.
    const bool overheated =
        d.ovenStatus() == OvenStatusOvenOverheat || d.ovenStatus() == OvenStatusProbeOverheat;

    // The probe follows the oven while the page is on screen and a run is on, so a probe pulled
    // out mid-run takes the probe half away; so it does while an overheated oven cools, so the
    // probe half shows only with a probe in. Any other idle oven has no probe to show: the value
    // is cleared once, not set and cleared with every report (each would look like a probe put in).
    if (m_isShowStatusView && (!idle || overheated))
        probeInsertValue = qint64(d.probeInsert());
    else if (idle && probeInsertValue.value())
        probeInsertValue = std::nullopt;

    // The oven's unit can be switched on the oven at any time: every reachable report carries it.
    tempUnitValue = qint64(d.tempUnit());

    if (idle) {
        clearRun();
        if (overheated) {
            // The oven has stopped: no element heats and the fan is still, whatever the ended
            // programme had on.
            stausFileName = QStringLiteral("control_device_pic_none");
            // The temperatures go on falling on the page.
            if (m_isShowStatusView) {
                ovenTemperatureValue = d.ovenTemperature();
                if (d.probeInsert() != OvenProbeStateOut)
                    probeTemperatureValue = d.probeTemperature();
            }
        }
        return;
    }

    if (m_isShowStatusView) {
        ovenTemperatureValue = d.ovenTemperature();
        probeTemperatureValue = d.probeTemperature();
    }

    updateFileName();

    // Once counting, the run keeps the start it was counted from: the oven restarts its clock
    // when a preheat turns into cooking or a new time is set, and the curves' time axis (the
    // count, and the lists measured from this start) must not jump back with it.
    if (!currentCookingTimeValue.value()) {
        const qint64 start = c.startCookingTime();
        startCookingTimeValue = start;
        if (start == 0)
            return;
        const qint64 current = c.currentCookingTime();
        // A report without the oven's current time cannot seed the count; the next one will.
        if (current == 0)
            return;
        disposableCookingAllTimer();
        timeNow = qMax<qint64>(0, current / 1000 - start / 1000);
        currentCookingTimeValue = current;
    }

    if (!m_cookingAllTimer.isActive())
        startClock();
}

bool KOStatusViewModel::isIdleCookingStatus(qint64 status) {
    // The status alone, whatever mode would be running.
    return KOShadowStatus::isShowWhiteTabBar(qint64(CookingModeBake), status) ||
           KOShadowStatus::isWaitingForFood(qint64(CookingModeBake), status);
}

void KOStatusViewModel::startClock() {
    QPointer<KOStatusViewModel> weak(this);
    m_cookingAllTimer = KTScheduler::shared().every(
        1000,
        [weak] {
            if (weak)
                weak->timeNow = weak->timeNow.value().value_or(0) + 1;
        },
        this);
}

void KOStatusViewModel::disposableCookingAllTimer() {
    m_cookingAllTimer.cancel();
}

QString KOStatusViewModel::heaterPictureName(const KRVShadow& shadow) {
    const KRVDevice& d = shadow.device();
    const KRVControl& c = shadow.control();
    bool up = true;
    bool down = true;
    if (c.recipeMenu() == CookingModeRecipe) {
        up = c.upPipeEnable() == 1;
        down = c.downPipeEnable() == 1;
    } else if (c.recipeMenu() == CookingModeBroil) {
        down = false;
    }
    const bool preheating =
        d.cookingStatus() == CookingStatusPreheating || d.cookingStatus() == CookingStatusPreheatingAlt;
    // Past the target during a preheat the elements rest while the oven cools down to it.
    if (preheating && c.upPipeTemp() < d.ovenTemperature())
        up = down = false;
    QString name = up && down ? QStringLiteral("control_device_pic_updown")
                   : up       ? QStringLiteral("control_device_pic_up")
                   : down     ? QStringLiteral("control_device_pic_down")
                              : QStringLiteral("control_device_pic_none");
    if (c.hotWindEnable() == OvenHotWindEnableOn)
        name += QStringLiteral(".json");
    return name;
}

void KOStatusViewModel::updateFileName() {
    if (m_ovenShadow)
        stausFileName = heaterPictureName(*m_ovenShadow);
}

KOStatusViewModel::QueryCommand& KOStatusViewModel::queryTempListCommand() {
    if (!m_queryTempListCommand) {
        QPointer<KOStatusViewModel> weak(this);
        m_queryTempListCommand =
            std::make_unique<QueryCommand>([weak](const QVariant&, KTCommandSink<QVariant> sink) {
                if (weak) {
                    if (weak->m_querySender)
                        weak->m_querySender();
                    else
                        KRVMqttMsgService::share()->controlSmartOven(QJsonObject(), ActionTypeTempList);
                }
                // The answer comes later through the gateway's receiver.
                sink.sendValue(QVariant());
                sink.sendCompleted();
                KTLog::debug(kStatusViewModelLog, QStringLiteral("请求结束"));
                return KTDisposable();
            });
    }
    return *m_queryTempListCommand;
}

void KOStatusViewModel::receiveTempListMessage(const QJsonObject& message) {
    const QJsonValue list = message.value(QLatin1String("tempList"));
    if (list.isObject())
        tempList = list.toObject();
    else
        tempList = std::nullopt;
}
