#pragma once

// The oven tab page for the benchmarks, built as the app's tab bar builds it: offscreen in a
// window, at the root of a navigation controller, on the manual clock, signed in with one oven.
// The oven's reports reach it the way the app's do: as MQTT messages the device gateway takes up
// on the main loop. The reports are the oven simulator's, one a second, from OvenStatusSequence.
// Commands go nowhere; the temperature-list query is answered as the oven answers it.
// With the real clock (RealClock) the page's animations run in real time, for the figures that
// watch the page as a person does (CPU time, frames).

#include "OvenStatusSequence.h"

#include "cooking/KOCookingView.h"
#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/NotificationName.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlViewController.h"
#include "oven/KOStatusView.h"
#include "oven/KOStatusViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"
#include "widgets/KONavigationController.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>
#include <KTWindow.h>

#include "OvenTabSession.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>
#include <functional>
#include <memory>

class OvenTabBenchPage {
public:
    enum ClockKind { ManualClock, RealClock };

    // wrap, when given, makes the window's root around the oven tab's navigation controller (a tab
    // bar with the app's other tabs beside it).
    explicit OvenTabBenchPage(ClockKind kind = ManualClock,
                              const std::function<KTViewController*(KONavigationController*)>& wrap = {}) {
        clock = ovenTabSignedInSession();
        if (kind == RealClock) {
            KTScheduler::install(nullptr);
            clock.reset();
        }
        gateway = KRVMqttMsgService::share();

        window = new KTWindow;
        page = new KOControlViewController;
        page->view()->resize(KTPhoneProfile::current().size());
        page->funViewModel()->setVideoPullTransport(
            [](const std::shared_ptr<KOQuilVideoPullRequest>&,
               std::function<void(const KPNetworkResponse&)>) { return KTDisposable(); });
        page->sendControl = [](const QJsonObject&, int) { return true; };
        nav = new KONavigationController(page);
        window->setRootViewController(wrap ? wrap(nav) : nav);
        window->makeKeyAndVisible();
        // The status page asks the oven for its temperature lists; the answer comes back as a
        // report of its own (see answerTempListQuery).
        page->statusView()->viewModel()->setQuerySender([this] { ++tempListQueries; });
        flush();
    }

    ~OvenTabBenchPage() {
        delete window;
        if (clock)
            clock->advance(60000);
        flush();
        gateway->disConnectMQTTService();
        KTScheduler::install(nullptr);
    }

    OvenTabBenchPage(const OvenTabBenchPage&) = delete;
    OvenTabBenchPage& operator=(const OvenTabBenchPage&) = delete;

    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The message the MQTT client hands over for one document the oven publishes on its
    // reported topic.
    static QVariantMap wireMessage(const QJsonObject& reported, qint64 version, qint64 clockMs) {
        const QJsonObject doc{
            {"state", QJsonObject{{"reported", reported}}}, {"version", version}, {"timestamp", clockMs}};
        return QVariantMap{{"topic", QStringLiteral("$krv/iot/D1/shadow/sub/reported")},
                           {"string", QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact))}};
    }

    // The oven's report of this second, on the wire: the control document as the simulator keeps
    // it (the sequence's fields and the simulator's others).
    static QVariantMap reportMessage(const OvenStatusSequence& oven) {
        QJsonObject control = oven.control();
        control.insert("preheatEnable", 0);
        control.insert("userMemberId", "U7");
        control.insert("userMemberNickname", "Chef");
        control.insert("pullLiveIp", "");
        control.insert("pullLiveUser", "");
        control.insert("recipeId", 0);
        control.insert("cookParamsIndex", 0);
        const QJsonObject reported{
            {"action", 4}, {"control", control}, {"device", oven.device()}, {"bizErrorCode", 0}};
        return wireMessage(reported, oven.second() + 2, oven.clockMs());
    }

    static QVariantMap tempListMessage(const OvenStatusSequence& oven) {
        const QJsonObject reported{{"action", 2},
                                   {"tempList", QJsonObject{{"ovenTempList", oven.ovenList()},
                                                            {"probeTempList", oven.probeList()}}}};
        return wireMessage(reported, oven.second() + 2, oven.clockMs());
    }

    // The MQTT client's thread hands a message to the gateway, which takes it up on the main loop.
    static void post(const QVariantMap& msg) {
        KTNotificationCenter::defaultCenter().post(
            NotificationName::rawValue(NotificationName::MQTT_didReceiveMessage), nullptr, {{"msg", msg}});
    }
    // Only the gateway's queued hand-over: no painting, no other posted events.
    static void takeUp() {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }

    void receive(const QVariantMap& msg) {
        post(msg);
        flush();
    }

    // The oven answers each query the page has sent with its lists as they stand.
    void answerTempListQuery(const OvenStatusSequence& oven) {
        while (answeredQueries < tempListQueries) {
            ++answeredQueries;
            receive(tempListMessage(oven));
        }
    }

    // Whether the control, cooking and status view models all hold the shadow the gateway holds.
    bool allTookTheGatewaysShadow() const {
        const KRVShadow* held = gateway->smartOvenShadow().value().sharedShadow().get();
        return held && page->controlViewModel()->ovenShadow.value().get() == held &&
               page->cookingView()->viewModel()->ovenShadow().get() == held &&
               page->statusView()->viewModel()->ovenShadow().get() == held;
    }

    std::shared_ptr<KTManualScheduler> clock;
    KRVMqttMsgService* gateway = nullptr;
    KTWindow* window = nullptr;
    KONavigationController* nav = nullptr;
    KOControlViewController* page = nullptr;
    int tempListQueries = 0;
    int answeredQueries = 0;
};
