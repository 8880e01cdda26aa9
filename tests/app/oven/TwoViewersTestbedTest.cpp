// Two accounts on one oven and its camera, against the testbed cloud, broker and simulator: this
// app (account A, the oven's owner) beside a second phone (account B, bound through A's sharing
// code) that speaks to the same cloud and the same oven as any phone does. Each app changes only
// what is its own: A's language change or unbinding never ends B's viewing, and A's own viewing is
// ended while the oven still takes A's word, never after the cloud has let A go.
#include "OvenTabTestbed.h"

#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceShareModel.h"
#include "binding/KOQrDecoder.h"
#include "shadow/KRVControl.h"
#include "shadow/KRVShadow.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace {

// A phone of its own on the testbed cloud: its own session, its own requests.
class CloudPhone {
public:
    CloudPhone() {
        QFile entry(qEnvironmentVariable("KORVEL_ENV_FILE"));
        if (entry.open(QIODevice::ReadOnly)) {
            const QJsonObject env = QJsonDocument::fromJson(entry.readAll()).object();
            m_base = env.value("value").toString();
            m_base.chop(4); // "/app"
            m_ssl = QSslConfiguration::defaultConfiguration();
            m_ssl.setCaCertificates(QSslCertificate::fromPath(env.value("serverCertificate").toString()));
        }
    }
    QJsonObject call(const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
        QNetworkRequest request(QUrl(m_base + path));
        request.setSslConfiguration(m_ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("platform", "iOS");
        request.setRawHeader("version", "1.0.0");
        request.setRawHeader("lang", "zh_CN");
        if (!token.isEmpty())
            request.setRawHeader("token", token.toUtf8());
        QNetworkReply* reply = m_manager.sendCustomRequest(
            request, method,
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
        const bool done = KTTestSupport::waitUntil([&] { return reply->isFinished(); });
        const QByteArray header = reply->rawHeader("token");
        if (!header.isEmpty())
            token = QString::fromUtf8(header);
        const QJsonObject answer = done ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
        delete reply;
        return answer;
    }
    // Signs in by text-message code; true when the cloud took it.
    bool signIn(const QString& phone) {
        if (call("POST", "/app/v1.0/users/code/send-mobile-code",
                 {{"phone", phone}, {"flag", 1}, {"third_type", 0}})
                .value("code")
                .toInt(-1) != 0)
            return false;
        const QString code =
            call("GET", "/testbed/outbox?phone=" + phone).value("data").toObject().value("code").toString();
        const QJsonObject answer = call("POST", "/app/v1.0/users/login-by-code",
                                        {{"phone", phone},
                                         {"mobile_code", code},
                                         {"login_confirm_flag", true},
                                         {"mobile_id", "phone-B"}});
        memberId = answer.value("data").toObject().value("id").toString();
        return answer.value("code").toInt(-1) == 0 && !memberId.isEmpty();
    }

    QString token;
    QString memberId;

private:
    QNetworkAccessManager m_manager;
    QString m_base;
    QSslConfiguration m_ssl;
};

QString viewerOf(const KRVShadowSnapshot& snapshot) {
    return snapshot.isNull() ? QString() : snapshot.shadow().control().pullLiveUser();
}

} // namespace

class TwoViewers : public OvenTabTestbed {
protected:
    void SetUp() override {
        OvenTabTestbed::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(person->subscribe(QStringLiteral("$krv/testbed/%1/users").arg(kOvenTabDid)));
        // A binds the oven with the code on its screen, then shares it with B.
        ASSERT_NO_FATAL_FAILURE(bindOven(&tabs, &page));
        memberA = KOUserInfo::userInfo()->member_id();
        phoneB = std::make_unique<CloudPhone>();
        static int phones = 0;
        ASSERT_TRUE(phoneB->signIn(QStringLiteral("1390000%1").arg(9100 + (++phones))));
        CloudPhone asA;
        asA.token = KOUserInfo::userInfo()->token();
        const QJsonObject share =
            asA.call("GET", QStringLiteral("/app/v1.0/users/user-bind/bind-qr-code?did=%1").arg(kOvenTabDid));
        const QStringList codes = KOQrDecoder::decode(
            KODeviceShareModel::decodeBinary(share.value("data").toObject().value("binary").toString()));
        ASSERT_EQ(codes.size(), 1) << QJsonDocument(share).toJson().toStdString();
        const QJsonObject code = QJsonDocument::fromJson(codes.first().toUtf8()).object();
        ASSERT_EQ(phoneB->call("POST", "/app/v1.0/users/user-bind/bind-device", {{"key", code.value("key")}})
                      .value("code")
                      .toInt(-1),
                  0);
        ASSERT_TRUE(until([&] { return boundAccounts() == QStringList{memberA, phoneB->memberId}; }));
        bothBoundAt = int(person->messages().size());
        linkB = std::make_unique<TestMqttPeer>(s_broker->port(), QStringLiteral("phone-B"));
        ASSERT_TRUE(linkB->subscribe(QStringLiteral("$krv/iot/%1/shadow/sub/reported").arg(kOvenTabDid)));
    }
    void TearDown() override {
        if (phoneB && !phoneB->token.isEmpty())
            phoneB->call("DELETE",
                         QStringLiteral("/app/v1.0/users/user-bind/unbind?did=%1").arg(kOvenTabDid));
        linkB.reset();
        phoneB.reset();
        OvenTabTestbed::TearDown();
    }

    // The accounts the cloud last told the oven are bound to it.
    QStringList boundAccounts() const {
        QStringList out;
        for (const auto& m : person->messages())
            if (m.topic.endsWith(QLatin1String("/users"))) {
                out.clear();
                for (const QJsonValue& id : QJsonDocument::fromJson(m.payload).array())
                    out << id.toString();
            }
        return out;
    }

    // B's app registers B as the camera's viewer, as any phone does, and A's link hears the oven
    // name it.
    void bWatches() {
        const QString viewer = phoneB->memberId + QStringLiteral("$Bo");
        const QJsonObject command{
            {"state", QJsonObject{{"desired", QJsonObject{{"control", QJsonObject{{"pullLiveUser", viewer}}},
                                                          {"action", ActionTypeModify}}}}},
            {"version", 0}};
        ASSERT_TRUE(linkB->publish(
            QStringLiteral("$krv/iot/%1/%2/shadow/pub/desired").arg(phoneB->memberId, kOvenTabDid),
            QJsonDocument(command).toJson(QJsonDocument::Compact)));
        ASSERT_TRUE(
            until([&] { return viewerOf(KRVMqttMsgService::share()->smartOvenShadow().value()) == viewer; }));
    }

    // The camera viewer the oven last reported, as B's phone hears it.
    QString viewerHeardByB() const {
        QString viewer;
        for (const auto& m : linkB->messages()) {
            const QJsonObject control = QJsonDocument::fromJson(m.payload)
                                            .object()
                                            .value("state")
                                            .toObject()
                                            .value("reported")
                                            .toObject()
                                            .value("control")
                                            .toObject();
            if (control.contains("pullLiveUser"))
                viewer = control.value("pullLiveUser").toString();
        }
        return viewer;
    }

    // B asks the oven for its state and hears the answer: what the oven did before, it has done.
    bool bHearsTheOven() {
        const qsizetype before = linkB->messages().size();
        const QJsonObject query{{"state", QJsonObject{{"desired", QJsonObject{{"action", ActionTypeGet}}}}},
                                {"uid", phoneB->memberId},
                                {"did", kOvenTabDid}};
        linkB->publish(QStringLiteral("$krv/iot/%1/%2/shadow/pub/desired").arg(phoneB->memberId, kOvenTabDid),
                       QJsonDocument(query).toJson(QJsonDocument::Compact));
        return until([&] { return linkB->messages().size() > before; });
    }

    // Where in the broker's order A's camera viewer clears went (index into person's messages),
    // and where the cloud told the oven that A is no longer bound (-1: not yet).
    QList<int> clearsFromA() const {
        QList<int> at;
        const QList<TestMqttPeer::Message> all = person->messages();
        for (int i = 0; i < all.size(); ++i) {
            if (!all[i].topic.startsWith(QStringLiteral("$krv/iot/%1/").arg(memberA)))
                continue;
            const QJsonObject control = QJsonDocument::fromJson(all[i].payload)
                                            .object()
                                            .value("state")
                                            .toObject()
                                            .value("desired")
                                            .toObject()
                                            .value("control")
                                            .toObject();
            if (control.contains("pullLiveUser") && control.value("pullLiveUser").toString().isEmpty())
                at << i;
        }
        return at;
    }
    int aLeftAt() const {
        const QList<TestMqttPeer::Message> all = person->messages();
        for (int i = bothBoundAt; i < all.size(); ++i)
            if (all[i].topic.endsWith(QLatin1String("/users")) &&
                !QJsonDocument::fromJson(all[i].payload).array().contains(memberA))
                return i;
        return -1;
    }

    // A's unbinding, as the device pages run it: the oven goes from the session on success.
    void aUnbinds() {
        KODeviceMenuViewModel viewModel;
        int outcome = 0;
        KTDisposable values = viewModel.unbindCommand().values().subscribe([&](const QVariant&) {
            outcome = 1;
            KOUserInfo::userInfo()->clearDeviceModel();
        });
        KTDisposable errors =
            viewModel.unbindCommand().errors().subscribe([&](const KTError&) { outcome = -1; });
        ASSERT_TRUE(viewModel.unbindCommand().execute({QString::fromLatin1(kOvenTabDid), memberA}));
        ASSERT_TRUE(until([&] { return outcome != 0; }));
        ASSERT_EQ(outcome, 1);
        // The link's teardown follows the oven's leaving the session.
        ASSERT_TRUE(until([&] { return !KRVMqttMsgService::share()->deviceModel(); }));
        values.dispose();
        errors.dispose();
    }

    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    QString memberA;
    // The broker's messages up to the one that told the oven both accounts are bound.
    int bothBoundAt = 0;
    std::unique_ptr<CloudPhone> phoneB;
    std::unique_ptr<TestMqttPeer> linkB;
};

// B watches; A's app goes off the link for a language change and comes back, then A unbinds the
// oven. Neither sends a viewer clear, and the oven goes on naming B, as B's phone hears it.
TEST_F(TwoViewers, ALanguageChangeOrUnbindingLeavesTheViewingOfTheOtherAccount) {
    ASSERT_NO_FATAL_FAILURE(bWatches());
    const QString viewerB = phoneB->memberId + QStringLiteral("$Bo");

    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    const qsizetype queriesBefore = desired(ActionTypeGet).size();
    gateway->updateLanguage();
    // Back on the link: A asks for the oven's state again, after anything its teardown sent.
    ASSERT_TRUE(
        until([&] { return gateway->isConnectedSucc() && desired(ActionTypeGet).size() > queriesBefore; }));
    EXPECT_TRUE(clearsFromA().isEmpty()) << "a language change here ends no one's viewing";
    ASSERT_TRUE(bHearsTheOven());
    EXPECT_EQ(viewerHeardByB().toStdString(), viewerB.toStdString());

    ASSERT_NO_FATAL_FAILURE(aUnbinds());
    ASSERT_TRUE(until([&] { return aLeftAt() >= 0; }));
    ASSERT_TRUE(bHearsTheOven());
    EXPECT_TRUE(clearsFromA().isEmpty()) << "A's unbinding ends no one's viewing";
    EXPECT_EQ(viewerHeardByB().toStdString(), viewerB.toStdString());
}

// A watches and unbinds the oven: A's viewing ends while A is still bound (its clear is on the
// broker before the cloud tells the oven A has gone), and nothing of A's reaches the oven after.
// The oven names no viewer any more.
TEST_F(TwoViewers, AnUnbindingEndsItsOwnViewingBeforeTheCloudLetsTheAccountGo) {
    const KOUserInfo* user = KOUserInfo::userInfo();
    const QString viewerA =
        memberA + QLatin1Char('$') + (user->nick_name().isEmpty() ? user->phone() : user->nick_name());
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    ASSERT_TRUE(gateway->controlSmartOven({{"pullLiveUser", viewerA}}, ActionTypeModify));
    ASSERT_TRUE(until([&] { return viewerOf(gateway->smartOvenShadow().value()) == viewerA; }));

    ASSERT_NO_FATAL_FAILURE(aUnbinds());
    ASSERT_TRUE(until([&] { return aLeftAt() >= 0; }));
    // Anything the teardown sent is on the broker before B's query is answered.
    ASSERT_TRUE(bHearsTheOven());
    const QList<int> clears = clearsFromA();
    ASSERT_EQ(clears.size(), 1) << "one clear, before the unbinding";
    EXPECT_LT(clears.first(), aLeftAt()) << "the clear went after the cloud had let A go";
    EXPECT_EQ(viewerHeardByB().toStdString(), "") << "the oven took A's clear";
}
