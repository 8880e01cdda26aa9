// The oven's reminders end to end: the testbed cloud hears the simulated oven on the broker,
// records each reminder for the accounts bound to it, and pushes it to the signed-in app, which
// shows it through the desktop's notification service (here one of the test's own, on a private
// session bus) and lists it in the message centre.
#include "OvenTabTestbed.h"

#include "binding/KODeviceMenuModel.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsViewModel.h"
#include "session/KOLanguageViewModel.h"
#include "session/KOUserInfo.h"
#include "shell/KOPushClient.h"

#include <TestSessionBus.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The desktop's notification service as far as the app uses it: it records every notification
// it is asked to show, with whether the picture it names could be read at that moment.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary;
        QString body;
        QString picture;
        QByteArray pictureFormat; // empty when the picture could not be read as one
    };
    QList<Shown> shown;

    QStringList summaries() const {
        QStringList out;
        for (const Shown& s : shown)
            out << s.summary;
        return out;
    }

public slots:
    uint Notify(const QString&, uint, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        Shown s{summary, body, hints.value(QStringLiteral("image-path")).toString(), {}};
        if (!s.picture.isEmpty()) {
            const QByteArray format = QImageReader::imageFormat(s.picture);
            if (!QImage(s.picture).isNull())
                s.pictureFormat = format;
        }
        EXPECT_EQ(appIcon, s.picture);
        shown << s;
        return uint(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-images")}; }
};

constexpr const char* kBusName = "reminders-notifier";

} // namespace

class OvenReminders : public OvenTabTestbed {
protected:
    static void SetUpTestSuite() {
        // A session bus of this program's own, before anything here opens the session bus.
        ASSERT_NO_FATAL_FAILURE(s_bus.start());
        startTestbed("200", true);
    }
    static void TearDownTestSuite() {
        OvenTabTestbed::TearDownTestSuite();
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kBusName));
        s_bus.stop();
    }

    void SetUp() override {
        OvenTabTestbed::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(KTTestSupport::serveNotifications(QString::fromLatin1(kBusName), &recorder));
    }
    void TearDown() override {
        KTTestSupport::withdrawNotifications(QString::fromLatin1(kBusName));
        OvenTabTestbed::TearDown();
    }

    // The app listening for its pushes, with the oven bound (whose binding is the first reminder).
    void listenAndBind() {
        ASSERT_TRUE(until([] { return KOPushClient::shared().isListening(); }));
        KOTabBarController* tabs = nullptr;
        KOControlViewController* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(bindOven(&tabs, &page));
    }

    // Starts a programme on the oven as the app's start command does.
    void startCook(bool preheat, int seconds) {
        const QJsonObject control{{"recipeMenu", 8},
                                  {"upPipeTemp", 180},
                                  {"upPipeTime", seconds},
                                  {"preheatEnable", preheat ? 1 : 0}};
        // In the name of the signed-in account: the oven takes changes only from accounts bound to it.
        const QJsonObject doc{
            {"state", QJsonObject{{"desired", QJsonObject{{"control", control}, {"action", 4}}}}},
            {"uid", KOUserInfo::userInfo()->member_id()},
            {"version", 1}};
        person->publish(QStringLiteral("$krv/iot/%1/shadow/pub/desired").arg(QLatin1String(kOvenTabDid)),
                        QJsonDocument(doc).toJson(QJsonDocument::Compact));
    }

    bool shownWith(const QString& summary) {
        return until([&] { return recorder.summaries().contains(summary); });
    }

    // The device reminders the message centre lists, newest first.
    KOMessageList deviceMessages() {
        KOMessageListsViewModel vm(MessageTypeDevice);
        std::optional<KOMessagePage> page;
        EXPECT_TRUE(run(vm.messageListCommand(), true, &page));
        return vm.messageList();
    }

    NotificationRecorder recorder;
    static inline KTTestSupport::TestSessionBus s_bus;
};

TEST_F(OvenReminders, ACooksRemindersArriveInTheAccountsLanguageWithTheOvensPicture) {
    auto language = std::make_shared<KOModifyLanguageRequset>(QStringLiteral("en_US"));
    ASSERT_TRUE(send(language).isSuccess());
    ASSERT_NO_FATAL_FAILURE(listenAndBind());
    ASSERT_TRUE(shownWith(QStringLiteral("Oven added")));

    startCook(true, 600);
    ASSERT_TRUE(shownWith(QStringLiteral("Preheating complete")));
    simulator(QStringLiteral("food load"));
    ASSERT_TRUE(shownWith(QStringLiteral("Cooking complete")));

    const QStringList expected{QStringLiteral("Oven added"), QStringLiteral("Preheating complete"),
                               QStringLiteral("Cooking complete")};
    // At this pace the oven's minute left may fall between two of its reports; it is no part of
    // this case.
    QStringList summaries = recorder.summaries();
    summaries.removeAll(QStringLiteral("Cooking almost done"));
    EXPECT_EQ(summaries, expected);
    for (const auto& s : recorder.shown) {
        SCOPED_TRACE(s.summary.toStdString());
        EXPECT_FALSE(s.body.isEmpty());
        EXPECT_FALSE(s.body.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
        // The oven's picture, fetched and judged by the notification service, readable when shown.
        EXPECT_FALSE(s.picture.isEmpty());
        EXPECT_EQ(s.pictureFormat, QByteArray("png")) << s.picture.toStdString();
    }
    const auto finished = std::find_if(recorder.shown.begin(), recorder.shown.end(), [](const auto& s) {
        return s.summary == QStringLiteral("Cooking complete");
    });
    ASSERT_NE(finished, recorder.shown.end());
    EXPECT_EQ(finished->body, QStringLiteral("Your food is ready"));

    // The message centre lists them, newest first, in the language the app reads it in.
    const KOMessageList messages = deviceMessages();
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages[0]->event_code, QStringLiteral("cook_finish"));
    EXPECT_EQ(messages[0]->alert, QStringLiteral("烹饪完成"));
    EXPECT_EQ(messages[0]->did, QLatin1String(kOvenTabDid));
    EXPECT_EQ(messages[0]->read_flag, QStringLiteral("0"));
    QStringList codes;
    for (const auto& m : messages)
        codes << m->event_code;
    EXPECT_TRUE(codes.contains(QStringLiteral("warm_up_finish")));
    EXPECT_TRUE(codes.contains(QStringLiteral("device_bind")));
}

TEST_F(OvenReminders, AReminderSwitchedOffIsNeitherShownNorKept) {
    ASSERT_NO_FATAL_FAILURE(listenAndBind());
    ASSERT_TRUE(shownWith(QStringLiteral("设备绑定")));
    auto off = std::make_shared<KODeviceMenuModel>(DeviceMenuOptionUpdateSwitch);
    off->setDid(QString::fromLatin1(kOvenTabDid));
    off->setSwitchType(QStringLiteral("cook_finish_switch"));
    off->setValue(0);
    ASSERT_TRUE(send(off).isSuccess());

    ASSERT_TRUE(person->subscribe(QStringLiteral("$krv/iot/%1/shadow/sub/reported").arg(kOvenTabDid)));
    startCook(false, 120);
    // The oven reports its cook done...
    ASSERT_TRUE(until([&] {
        for (const auto& m : person->messages()) {
            const QJsonObject device = QJsonDocument::fromJson(m.payload)
                                           .object()
                                           .value("state")
                                           .toObject()
                                           .value("reported")
                                           .toObject()
                                           .value("device")
                                           .toObject();
            if (device.value("cookingStatus").toInt() == 7)
                return true;
        }
        return false;
    }));
    // ...and a reminder that is switched on, sent after it on the same line, arrives: the one
    // switched off would have come first.
    ASSERT_TRUE(simulatorObeys(QByteArray(kOvenTabDid) + " upgrade on"));
    ASSERT_TRUE(shownWith(QStringLiteral("系统升级")));
    EXPECT_FALSE(recorder.summaries().contains(QStringLiteral("烹饪完成")))
        << recorder.summaries().join(", ").toStdString();

    QStringList codes;
    for (const auto& m : deviceMessages())
        codes << m->event_code;
    EXPECT_TRUE(codes.contains(QStringLiteral("system_upgrade")));
    EXPECT_TRUE(codes.contains(QStringLiteral("device_bind")));
    // The seeded history holds finished cooks of its own, with no oven.
    for (const auto& m : deviceMessages())
        EXPECT_FALSE(m->event_code == QStringLiteral("cook_finish") && m->did == QLatin1String(kOvenTabDid));
}

#include "OvenRemindersTestbedTest.moc"
