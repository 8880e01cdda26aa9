#pragma once

#include <QJsonObject>
#include <QtGlobal>

class KRVShadow;

// The oven's numbers a start page (the mode page or a recipe's page) checks before it starts,
// from the oven's latest report as the shadow model reads it (a value the oven has not reported
// reads 0).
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

    // Whether the session's oven record says the oven is off the link, read when a start is
    // checked (withCurrentRecord). An oven that drops off says so only on its link, which the
    // record follows (it is what the oven tab shows); its last report still reads online.
    bool recordOffLink = false;

    // This state with the record's answer as the session has it now.
    KOMenuOvenState withCurrentRecord() const;

    // Whether the oven is online as the app knows it: its report says so, and the record does
    // not say otherwise.
    bool isOnline() const;
};

// A start (action 4) sent from one of the start pages, the mode page or a recipe's page, so that
// both treat the gateway's answer alike: with the link down nothing went out, the user is told,
// and the page must not wait for an oven that never got the start.
class KOCookingStart {
public:
    KOCookingStart() = delete;

    // Whether the start went out.
    static bool send(const QJsonObject& control);
};
