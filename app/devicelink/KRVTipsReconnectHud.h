#pragma once

#include "devicelink/KRVMqttMsgService.h"

#include <functional>

class KOProgressHUD;
class QWidget;

// The reconnect card: the looping "iot_load" animation on a dark rounded card over the root
// screen, taking touches, gone after 3 s or as soon as the broker accepts the connection.
class KRVTipsReconnectHud : public KRVReconnectHud {
public:
    // The view the card covers (the root screen); the main window when unset or null.
    std::function<QWidget*()> hostView;
    // Asked before showing: the tab bar answers false while a tab other than the oven's is
    // chosen, so the card only interrupts the page that needs the link.
    std::function<bool()> shouldShow;

    void showReconnectHud() override;
    void hideHud() override;

    // Gives a tip HUD the card's look (also used by the gallery).
    static void configure(KOProgressHUD* hud);
    static constexpr double kSeconds = 3.0;

private:
    QWidget* host() const;
};
