/*
 * Pictures two overlays above the same plain oven page: the reconnect card and the debug views of
 * the message gateway. ovenPage builds the page and registers its window as the main one, and each
 * item adds its overlay in the prepare step, when the window is already shown. Only the reconnect
 * item needs the manual clock, which it installs and removes itself.
 */
#include <QJsonObject>
#include <QLabel>

#include "Gallery.h"
#include "KTFont.h"
#include "KTManualScheduler.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "widgets/KOWindowCate.h"

namespace {

QWidget* ovenPage() {
    auto* window = new KTWindow;
    auto* page = new KTViewController;
    auto* content = new QLabel(QStringLiteral("烤箱\n\n上下管 180℃ · 剩余 25:00"), page->view());
    content->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 18));
    content->setAlignment(Qt::AlignCenter);
    content->setGeometry(0, 200, 375, 200);
    KTView::setBackgroundColor(page->view(), QColor(0xF7, 0xF7, 0xF7));
    window->setRootViewController(page);
    window->makeKey();
    KOWindowCate::setMainWindow(window);
    return window;
}

} // namespace

// The card the gateway shows while the link comes back.
KORVEL_GALLERY_ITEM(QStringLiteral("devicelink-reconnect-card"), ovenPage, [](QWidget* window) {
    // The clock is installed before the card is shown, so the 700 below runs its opening to the
    // end without waiting.
    auto clock = KTManualScheduler::installNew();
    KRVTipsReconnectHud hud;
    hud.hostView = [window] { return window; };
    hud.showReconnectHud();
    clock->advance(700);
    KTScheduler::install(nullptr);
});

// The debug overlay: the last accepted shadow's summary at the top, the last command below.
KORVEL_GALLERY_ITEM(QStringLiteral("devicelink-debug-overlay"), ovenPage, [](QWidget* window) {
    // The gateway is one shared object, so its debug views are first laid out in this item's
    // window, then made visible, and only then filled.
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    gateway->debugViewsLayoutWithView(window);
    gateway->debugViewsHidden(DebugViewsModeShow);
    gateway->showUpdataShadow(QJsonObject{
        {"device_status", 1},
        {"version", 128},
        {"action", 4},
        {"control",
         QJsonObject{{"recipeMenu", 1}, {"upPipeTemp", 180}, {"upPipeTime", 1500}, {"preheatEnable", 0}}},
        {"device", QJsonObject{{"ovenTemperature", 176}, {"ovenStatus", 1}, {"cookingStatus", 3}}}});
    gateway->showControlShadow(QJsonObject{{"upPipeTemp", 180}, {"action", 5}});
});
