#pragma once

// The oven tab page offscreen in a window, behind a navigation controller, on the manual clock.
// Shadows reach it the way the app's do: as reports the device gateway receives and accepts.
// The page's commands go to a recorder in place of the link.

#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/NotificationName.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlViewController.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"
#include "widgets/KONavigationController.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"

#include "OvenTabSession.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>
#include <KTWindow.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <optional>

class ControlPageFixture : public ::testing::Test {
protected:
    struct Sent {
        QJsonObject control;
        int action = 0;
    };

    void SetUp() override {
        clock = ovenTabSignedInSession();
        gateway = KRVMqttMsgService::share();
    }

    void TearDown() override {
        KOStatusAlert::dismissStatusAlert();
        KONoteAlert::dismissNoteAlert();
        delete window;
        window = nullptr;
        page = nullptr;
        clock->advance(60000);
        flush();
        gateway->disConnectMQTTService();
        KTScheduler::install(nullptr);
    }

    // The page as the tab bar builds it: at the root of a navigation controller in the window.
    void openPage() {
        window = new KTWindow;
        page = new KOControlViewController;
        page->view()->resize(KTPhoneProfile::current().size());
        // The camera's address requests go nowhere: this test is not about the stream.
        page->funViewModel()->setVideoPullTransport([this](const std::shared_ptr<KOQuilVideoPullRequest>&,
                                                           std::function<void(const KPNetworkResponse&)>) {
            ++videoPullRequests;
            return KTDisposable();
        });
        page->sendControl = [this](const QJsonObject& control, int action) {
            sent.append({control, action});
            return linkUp;
        };
        nav = new KONavigationController(page);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        flush();
    }

    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // A message on one of the oven's topics, as the device link hands it to the gateway.
    static void receive(const QString& topic, const QJsonObject& document) {
        const QVariantMap msg{
            {"topic", topic},
            {"string", QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact))}};
        KTNotificationCenter::defaultCenter().post(
            NotificationName::rawValue(NotificationName::MQTT_didReceiveMessage), nullptr, {{"msg", msg}});
        flush();
    }

    // The oven reports; the gateway takes the report up on the main loop. With an action, the
    // report names the oven's last one (a stop, as the oven ends a programme).
    void report(const QJsonObject& device, const QJsonObject& control = {}, std::optional<int> action = {}) {
        QJsonObject reported{{"device", device}, {"control", control}};
        if (action)
            reported.insert("action", *action);
        receive(QStringLiteral("$krv/iot/D1/shadow/sub/reported"),
                QJsonObject{{"state", QJsonObject{{"reported", reported}}}, {"version", ++version}});
    }

    // The oven's answer to a temperature-list query, as the gateway receives it.
    void reportTempList(const QJsonArray& ovenItems, const QJsonArray& probeItems) {
        const QJsonObject lists{{"ovenTempList", ovenItems}, {"probeTempList", probeItems}};
        receive(
            QStringLiteral("$krv/iot/D1/shadow/sub/reported"),
            QJsonObject{{"state", QJsonObject{{"reported", QJsonObject{{"action", 2}, {"tempList", lists}}}}},
                        {"version", version}});
    }

    // The oven's word that it left the link or came back.
    static void reportOnLink(bool online) {
        receive(QStringLiteral("$krv/iot/U7/D1/biz/event"),
                QJsonObject{{"eventType", "onlineType"}, {"body", QJsonObject{{"online", online}}}});
    }

    static QJsonObject device(QJsonObject values = {}) {
        QJsonObject d{{"ovenStatus", 0}, {"door", 0},        {"remoteControl", 0}, {"tempUnit", 0},
                      {"error", 0},      {"probeInsert", 0}, {"loadedFood", 0},    {"cookingStatus", 0}};
        for (auto it = values.begin(); it != values.end(); ++it)
            d.insert(it.key(), it.value());
        return d;
    }

    // An oven running mode menu in cooking status status.
    void reportWorking(int menu, int status, QJsonObject extraDevice = {}, QJsonObject extraControl = {}) {
        extraDevice.insert("ovenStatus", 1);
        extraDevice.insert("cookingStatus", status);
        extraControl.insert("recipeMenu", menu);
        report(device(extraDevice), extraControl);
    }

    void reportIdle(QJsonObject extraDevice = {}) {
        report(device(extraDevice), QJsonObject{{"recipeMenu", 0}});
    }

    // A shadow straight into the page's dispatch, for states the gateway never produces itself
    // (an oven record that is offline).
    void dispatch(const QJsonObject& shadow) { page->updateSmartOvenShadow(KRVShadowSnapshot(shadow)); }

    // What a press at the middle of target meets: the widget its window finds under that point.
    static QWidget* underMiddleOf(const QWidget* target) {
        QWidget* top = target->window();
        return top->childAt(target->mapTo(top, target->rect().center()));
    }

    QList<KOStatusHud*> banners() const {
        QList<KOStatusHud*> out;
        for (QObject* child : page->view()->children())
            if (auto* hud = qobject_cast<KOStatusHud*>(child))
                out << hud;
        return out;
    }

    std::shared_ptr<KTManualScheduler> clock;
    KRVMqttMsgService* gateway = nullptr;
    KTWindow* window = nullptr;
    KONavigationController* nav = nullptr;
    KOControlViewController* page = nullptr;
    QList<Sent> sent;
    bool linkUp = true;
    int videoPullRequests = 0;
    qint64 version = 100;
};
