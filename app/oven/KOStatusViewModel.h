#pragma once

#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowSnapshot.h"

#include "KTCommand.h"
#include "KTObservable.h"
#include "KTScheduler.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// One point of a temperature curve: the reading's time as the list carries it (milliseconds; 0 for
// a point the page adds itself), the temperature in whole degrees of the oven's unit, and the
// point's place on the time axis in seconds since the start of cooking.
struct KOTemperatureModel {
    double timestamp = 0;
    qint64 temp = 0;
    qint64 timeNow = 0;

    // A list item {"timestamp", "temp"} of the oven's reply; timeNow is left for the caller.
    static KOTemperatureModel fromListItem(const QJsonObject& item);
    // The point as the chart takes it: "timestamp", "temp", "timeNow".
    QVariantMap toDictionary() const;
    bool operator==(const KOTemperatureModel&) const = default;
};

// The status page's view model. Takes every shadow the oven tab forwards, republishes what the
// page shows (temperatures, unit, probe, cooking status), counts the cooking run's elapsed seconds
// on a one-second clock seeded from the oven's own start and current times, names the heater
// picture, and asks the oven for its temperature lists over the device link, keeping the last
// reply. Every value is nil (nullopt) until a shadow sets it. Main thread only.
class KOStatusViewModel : public QObject {
    Q_OBJECT
public:
    template <class T> using Value = KTObservable<std::optional<T>>;
    using QueryCommand = KTCommand<QVariant, QVariant>;

    explicit KOStatusViewModel(QObject* parent = nullptr);
    ~KOStatusViewModel() override;

    // Every shadow the oven reports. A null snapshot or an empty dictionary is ignored.
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot);
    void updateSmartOvenShadow(const QJsonObject& shadow);

    // The last shadow handed over (null before the first).
    const std::shared_ptr<const KRVShadow>& ovenShadow() const { return m_ovenShadow; }

    // The oven's reply to a temperature-list query ({"action": 2, ..., "tempList": {...}}). The
    // view model installs this as the gateway's receiver; tests call it directly.
    void receiveTempListMessage(const QJsonObject& message);

    // Sends the temperature-list query through the gateway (dropped there while the link is down).
    QueryCommand& queryTempListCommand();
    // What sending the query does; the gateway unless replaced (tests count the queries).
    void setQuerySender(std::function<void()> sender) { m_querySender = std::move(sender); }

    // Stops the one-second clock; the oven tab calls it when it goes away.
    void disposableCookingAllTimer();
    bool isClockRunning() const { return m_cookingAllTimer.isActive(); }

    // Recomputes stausFileName from the last shadow.
    void updateFileName();

    bool isShowStatusView() const { return m_isShowStatusView; }
    void setIsShowStatusView(bool shown) { m_isShowStatusView = shown; }

    // The heater picture for a shadow: "control_device_pic_{none,up,down,updown}", with ".json"
    // (the looping animation) while the fan runs.
    static QString heaterPictureName(const KRVShadow& shadow);
    // No run in progress by the cooking status alone: idle, quit, waiting for food, inactive.
    static bool isIdleCookingStatus(qint64 status);

    Value<qint64> device_status_value;
    Value<qint64> recipeMenuValue;
    Value<qint64> recipeCookingStatusValue;
    Value<qint64> probeInsertValue;
    Value<qint64> ovenTemperatureValue;
    Value<qint64> probeTemperatureValue;
    Value<qint64> tempUnitValue;
    Value<qint64> startCookingTimeValue;   // ms; the start the running count was taken from
    Value<qint64> currentCookingTimeValue; // ms, as read when the count was seeded
    Value<qint64> timeNow;                 // s; -1 while nothing runs
    Value<QString> stausFileName;
    // Whether the oven runs a programme the page may offer settings for: false once it reports
    // none (an overheat ended it, say). Unset until the first report of a reachable oven.
    Value<bool> runInProgress;
    Value<QJsonObject> tempList;

private:
    void applyShadow(const std::shared_ptr<const KRVShadow>& shadow);
    void clearRun();
    void startClock();

    std::shared_ptr<const KRVShadow> m_ovenShadow;
    bool m_isShowStatusView = false;
    std::unique_ptr<QueryCommand> m_queryTempListCommand;
    std::function<void()> m_querySender;
    KTScopedTimer m_cookingAllTimer;
};
