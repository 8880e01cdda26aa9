#pragma once

#include "shadow/KRVShadowSnapshot.h"

#include <KTObservable.h>

#include <QObject>
#include <optional>

// What the mode pages read of the oven: the reported values they check before a start and the
// ones they follow (fault, unit, working state, oven temperature). Each page keeps its own
// instance and feeds it every shadow the gateway receives. Before the first shadow every value
// is empty, and a page that reads one as a number gets 0.
class KOQuilOvenStateViewModel : public QObject {
    Q_OBJECT
public:
    using Value = std::optional<qint64>;
    explicit KOQuilOvenStateViewModel(QObject* parent = nullptr);

    // Refreshes the values from a reported shadow. While the oven is offline or locked against
    // remote control only the link values are refreshed and the temperatures and running mode
    // are cleared; a reported mode of 0 keeps the previous one.
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot);

    KTObservable<Value> device_status_value;
    KTObservable<Value> actionValue;
    KTObservable<Value> remoteControlValue;
    KTObservable<Value> errorValue;
    KTObservable<Value> recipeMenuValue;
    KTObservable<Value> ovenStatusValue;
    KTObservable<Value> cookingStatusValue;
    KTObservable<Value> probeInsertValue;
    KTObservable<Value> loadedFoodValue;
    KTObservable<Value> doorValue;
    KTObservable<Value> tempUnitValue;
    KTObservable<Value> ovenTemperatureValue;
    KTObservable<Value> probeTemperatureValue;

    static qint64 number(const KTObservable<Value>& value) { return value.value().value_or(0); }
};
