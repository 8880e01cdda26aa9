// How the HTTP backend reads and follows the platform's network information, with a stand-in
// source that changes when told.
#include "KTNetworkWatch.h"

#include <QNetworkInformation>
#include <QObject>
#include <gtest/gtest.h>

namespace {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Supplies the two getters and two signals that statusOf and follow are exercised with here, so no
// platform backend has to be loaded. It starts Online on Wi-Fi.
class FakeNetworkInformation : public QObject {
    Q_OBJECT
public:
    Reachability reachability() const { return m_reachability; }
    Medium transportMedium() const { return m_medium; }
    // Stores the value before emitting, so a slot that calls reachability() during the signal
    // reads the new state. It emits even when the value is unchanged.
    void setReachability(Reachability r) {
        m_reachability = r;
        emit reachabilityChanged(r);
    }
    void setTransportMedium(Medium m) {
        m_medium = m;
        emit transportMediumChanged(m);
    }

signals:
    void reachabilityChanged(QNetworkInformation::Reachability reachability);
    void transportMediumChanged(QNetworkInformation::TransportMedium medium);

private:
    Reachability m_reachability = Reachability::Online;
    Medium m_medium = Medium::WiFi;
};

} // namespace

TEST(NetworkWatch, StatusFromReachabilityAndMedium) {
    // Unknown on cellular still expects StatusViaWiFi: in this table the medium makes a difference
    // only once the reachability is Online or Site.
    struct Case {
        Reachability reachability;
        Medium medium;
        KTReachability::Status status;
    } cases[] = {
        {Reachability::Disconnected, Medium::Cellular, KTReachability::StatusNotReachable},
        {Reachability::Unknown, Medium::Cellular, KTReachability::StatusViaWiFi},
        {Reachability::Online, Medium::Cellular, KTReachability::StatusViaWWAN},
        {Reachability::Site, Medium::Cellular, KTReachability::StatusViaWWAN},
        {Reachability::Online, Medium::WiFi, KTReachability::StatusViaWiFi},
        {Reachability::Online, Medium::Ethernet, KTReachability::StatusViaWiFi},
    };
    FakeNetworkInformation info;
    for (const Case& c : cases) {
        // Both properties are set for every row, so no row depends on what the one before it left
        // behind.
        info.setReachability(c.reachability);
        info.setTransportMedium(c.medium);
        EXPECT_EQ(KTNetworkWatch::statusOf(&info), c.status) << int(c.reachability) << " " << int(c.medium);
    }
    // The template argument is spelled out because a bare nullptr gives the compiler no type to
    // deduce. A missing source counts as Wi-Fi.
    EXPECT_EQ(KTNetworkWatch::statusOf<FakeNetworkInformation>(nullptr), KTReachability::StatusViaWiFi);
}

// A move from Wi-Fi to mobile data and back that stays online is reported each time, as is a
// change of reachability; nothing is reported once the context has gone.
TEST(NetworkWatch, FollowsTheMediumAsWellAsTheReachability) {
    FakeNetworkInformation info;
    QList<int> reported;
    auto context = std::make_unique<QObject>();
    // The list must hold exactly three entries after three changes, so follow must not report the
    // Wi-Fi state it finds when it is called.
    KTNetworkWatch::follow(&info, context.get(), [&](int status) { reported.append(status); });
    info.setTransportMedium(Medium::Cellular);
    info.setTransportMedium(Medium::WiFi);
    info.setReachability(Reachability::Disconnected);
    EXPECT_EQ(reported, (QList<int>{KTReachability::StatusViaWWAN, KTReachability::StatusViaWiFi,
                                    KTReachability::StatusNotReachable}));
    context.reset();
    info.setReachability(Reachability::Online);
    EXPECT_EQ(reported.size(), 3);
}

#include "KTNetworkWatchTest.moc"
