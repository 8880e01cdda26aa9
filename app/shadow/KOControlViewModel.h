#pragma once

#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowSnapshot.h"

#include "KTDisposable.h"
#include "KTObservable.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// Which card covers the oven tab (numbers as the app has always used them).
enum ShowWaitingType : int {
    ShowWaitingTypeReady = 0,
    ShowWaitingTypeOffline = 1,
    ShowWaitingTypeRemoteDisabled = 2,
    ShowWaitingTypeFault = 3,
    ShowWaitingTypeUpgrading = 4,
    ShowWaitingTypeFirstBootSetup = 5,
    ShowWaitingTypeUnavailable = 6,
    ShowWaitingTypeCleaning = 7,
    ShowWaitingTypeHidden = 8, // no card: the cooking pages are visible
};

// The oven tab's overall state from each reported shadow: which waiting card covers the tab
// (showWaitingType) and the raw oven values the oven tab and the tab bar test before they act.
// The oven tab and the tab bar each own one and feed it every shadow.
//
// Every value is nil (nullopt) until the first shadow; a cleared value is nil again, not 0.
// Every shadow assigns every value it carries, so observers hear about a shadow even when a
// value did not change (use signal().distinct() to see changes only). Values are published in a
// fixed order: device status, waiting card, remote control, then the rest. Main thread only;
// observers run before updateSmartOvenShadow returns.
class KOControlViewModel : public QObject {
    Q_OBJECT
public:
    template <class T> using Value = KTObservable<std::optional<T>>;

    explicit KOControlViewModel(QObject* parent = nullptr);
    ~KOControlViewModel() override;

    // Every shadow the oven reports. Each call builds a new model and runs the handling again,
    // even for an unchanged dictionary.
    void updateSmartOvenShadow(const QJsonObject& shadow);
    // The same with the model the gateway has already read; a null snapshot (nothing reported
    // yet) is ignored.
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot);

    // Sets ovenStatusValue, recipeMenuValue, errorValue, recipeCookingStatusValue,
    // probeInsertValue, tempUnitValue, loadedFoodValue, pullLiveUrlValue and hotWindEnableValue to
    // nil, in that order. The other values keep theirs.
    void clearControlViewModelData();

    // The model of the last shadow (nullptr before the first).
    KTObservable<std::shared_ptr<const KRVShadow>> ovenShadow;

    Value<qint64> device_status_value;      // DeviceStatus
    Value<qint64> showWaitingType;          // ShowWaitingType
    Value<qint64> remoteControlValue;       // RemoteControlState
    Value<qint64> tempUnitValue;            // OvenTempUnit
    Value<QString> pullLiveUserValue;       // control "pullLiveUser": who watches the live video
    Value<qint64> errorValue;               // OvenDeviceError
    Value<qint64> ovenStatusValue;          // OvenStatus
    Value<qint64> recipeCookingStatusValue; // CookingStatus
    Value<qint64> recipeMenuValue;          // CookingMode
    Value<qint64> probeInsertValue;         // OvenProbeState
    Value<qint64> probeEnableValue;         // 1 = cooking to a probe target
    Value<qint64> loadedFoodValue;          // OvenLoadedFood
    Value<QString> pullLiveUrlValue;        // device "pullLiveUrl": the oven's live-video address
    Value<qint64> doorValue;                // OvenDoorState
    Value<qint64> hotWindEnableValue;       // OvenHotWindEnable

    // The waiting card a shadow asks for; a programme that has ended while the oven still
    // reports working gives Hidden followed by Ready (both are published, in that order).
    static QList<ShowWaitingType> waitingTypesForShadow(const KRVShadow& shadow);

private:
    void handleShadow(const KRVShadow& shadow);

    KTDisposable m_shadowSubscription;
};
