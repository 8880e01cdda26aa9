#pragma once

#include "recipedetail/KOMenuDetailModel.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The oven's numbers the recipe start reads from the gateway's shadow (absent counts as 0).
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

    static KOMenuOvenState fromShadow(const QJsonObject& shadow);
};

// What one tap on the start button does: how often the app goes to the oven tab, which refusal
// it shows, and the start command it sends (control and action 4).
struct KOMenuStartDecision {
    int redirects = 0;  // switches to the oven tab (each true redirect check counts)
    QString tip;        // "烤箱工作中"
    QString alertTitle; // a status alert's title and message
    QString alertMessage;
    bool readyAlert = false; // "烤箱已就绪": informs, the start goes on
    bool probePrompt = false;
    bool send = false;
    QJsonObject control;
};

class KOMenuStartFlow {
public:
    // A start was accepted: the oven works, or it is idle with start as its last action.
    static bool checkDeviceIsWorkingWithActionType(qint64 action, qint64 ovenStatus);
    // A shadow after a start confirms it when the oven reports a running status.
    static bool confirmsStart(qint64 cookingStatus);

    static KOMenuStartDecision decide(const KOMenuOvenState& oven, int networkStatus,
                                      const QJsonObject& datasource,
                                      const std::optional<KOMenuOptsModel>& opts, qint32 preferenceIndex);
};
