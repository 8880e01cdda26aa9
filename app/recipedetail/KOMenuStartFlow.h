#pragma once

#include "cooking/KOCookingStart.h"
#include "recipedetail/KOMenuDetailModel.h"
#include "recipedetail/KOMenuDetailViewModel.h"

#include <QJsonObject>
#include <QString>
#include <optional>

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
