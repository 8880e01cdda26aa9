#pragma once

#include "recipedetail/KOMenuDetailModel.h"
#include "recipedetail/KOMenuDetailViewModel.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class KRVShadow;

// The oven's numbers the recipe start reads, from the oven's latest report as the shadow model
// reads it (a value the oven has not reported reads 0).
struct KOMenuOvenState {
    qint64 device_status_value = 0;
    qint64 errorValue = 0;
    qint64 recipeMenuValue = 0;
    qint64 ovenStatusValue = 0;
    qint64 actionValue = 0;
    qint64 remoteControlValue = 0;
    qint64 doorValue = 0;
    qint64 loadedFoodValue = 0;
    qint64 probeInsertValue = 0;
    qint64 cookingStatusValue = 0;

    // Every value as this report says it. Not the cooking card's values: the card keeps naming
    // the last programme when a report says none, and a self-clean that has ended would still
    // send every start to the oven tab.
    static KOMenuOvenState fromShadow(const KRVShadow& shadow);
};

// What one tap on the start button does: whether the app goes to the oven tab (which ends the
// tap), which refusal it shows, and the start command it sends (control and action 4).
struct KOMenuStartDecision {
    bool redirect = false; // to the oven tab, which shows the oven's state; nothing else happens
    QString tip;           // "烤箱工作中"
    QString alertTitle;    // a status alert's title and message
    QString alertMessage;
    bool readyAlert = false; // "烤箱已就绪": shown once the start went out, never in its place
    bool probePrompt = false;
    bool send = false;
    QJsonObject control;
};

class KOMenuStartFlow {
public:
    static KOMenuStartDecision decide(const KOMenuOvenState& oven, int networkStatus,
                                      const QJsonObject& datasource, const KOMenuProgrammeChoice& programme);
};
