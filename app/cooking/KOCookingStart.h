#pragma once

#include <QJsonObject>

// A start (action 4) sent from one of the start pages, the mode page or a recipe's page, so that
// both treat the gateway's answer alike: with the link down nothing went out, the user is told,
// and the page must not wait for an oven that never got the start.
class KOCookingStart {
public:
    KOCookingStart() = delete;

    // Whether the start went out.
    static bool send(const QJsonObject& control);
};
