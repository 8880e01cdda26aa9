// What this phone holds of an oven's camera outlives the run that took it: a run that ended
// without the oven hearing its release (killed, crashed, a broker that took no release) leaves it
// owed, and the next run sends it once the oven still names the account, until the oven names
// another viewer or none.
#include "devicelink/KRVOwedViewerRelease.h"

#include "KTUserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One phone's defaults file, and the store as a run of the app makes it; restart() is the next
// run on the same file.
class Phone {
public:
    Phone() { restart(); }
    void restart() {
        m_store.reset();
        m_defaults = std::make_unique<KTUserDefaults>(m_dir.filePath(QStringLiteral("defaults.dat")));
        m_store = std::make_unique<KRVOwedViewerRelease>([this]() -> KTUserDefaults& { return *m_defaults; });
    }
    KRVOwedViewerRelease& store() { return *m_store; }
    // What a run starting now would read.
    QVariantMap onDisk() const {
        return KTUserDefaults(m_dir.filePath(QStringLiteral("defaults.dat")))
            .dictionary(KRVOwedViewerRelease::DefaultsKey);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KTUserDefaults> m_defaults;
    std::unique_ptr<KRVOwedViewerRelease> m_store;
};

// A step of a run: "register <did> <member>", "report <did> <linked member> <viewer|->",
// "restart", "link". A report's expectation is whether the release goes with it.
struct Step {
    const char* what;
    bool releases = false;
};

struct Story {
    const char* name;
    std::vector<Step> steps;
    // After the last step, in a run starting then: is the hold of U7 on D1 still written down?
    bool heldAtNextStart;
};

void PrintTo(const Story& story, std::ostream* out) {
    *out << story.name;
}

class OwedViewerRelease : public ::testing::TestWithParam<Story> {};

} // namespace

TEST_P(OwedViewerRelease, TheOvensReportsSettleWhatIsHeldAndAnEarlierRunsHoldIsReleased) {
    const Story& story = GetParam();
    Phone phone;
    int index = 0;
    for (const Step& step : story.steps) {
        ++index;
        const QStringList words = QString::fromLatin1(step.what).split(QLatin1Char(' '));
        if (words[0] == QLatin1String("register")) {
            phone.store().registering(words[1], words[2]);
        } else if (words[0] == QLatin1String("report")) {
            const QString viewer = words[3] == QLatin1String("-") ? QString() : words[3];
            EXPECT_EQ(phone.store().reported(words[1], words[2], viewer), step.releases)
                << "step " << index << ": " << step.what;
        } else if (words[0] == QLatin1String("restart")) {
            phone.restart();
        } else if (words[0] == QLatin1String("link")) {
            phone.store().linkUp();
        } else {
            FAIL() << "unknown step " << step.what;
        }
    }
    // As the next run finds it on disk.
    EXPECT_EQ(phone.onDisk().contains(QStringLiteral("D1")), story.heldAtNextStart);
    phone.restart();
    EXPECT_EQ(phone.store().isOwed(QStringLiteral("D1"), QStringLiteral("U7")), story.heldAtNextStart);
}

INSTANTIATE_TEST_SUITE_P(
    Stories, OwedViewerRelease,
    ::testing::Values(
        // Killed while watching: the next run releases at its first report, once per link, until
        // the oven names none.
        Story{"KilledWhileWatching",
              {{"register D1 U7"},
               {"report D1 U7 U7$Chef"},
               {"restart"},
               {"link"},
               {"report D1 U7 U7$Chef", true},
               {"report D1 U7 U7$Chef", false},
               {"link"},
               {"report D1 U7 U7$Chef", true},
               {"report D1 U7 -"}},
              false},
        // Killed right after the registration went out, before the oven named the account.
        Story{"KilledBeforeTheOvenNamedTheAccount",
              {{"register D1 U7"}, {"restart"}, {"link"}, {"report D1 U7 U7$Chef", true}},
              true},
        // A release the oven never heard at all (remote control off): owed again at the next start.
        Story{"OwedAgainAtTheNextStart",
              {{"register D1 U7"},
               {"report D1 U7 U7$Chef"},
               {"restart"},
               {"link"},
               {"report D1 U7 U7$Chef", true},
               {"restart"},
               {"link"},
               {"report D1 U7 U7$Chef", true}},
              true},
        // The quit's release reached the oven after the app had gone: nothing is sent again.
        Story{"TheOvenHeardTheQuit",
              {{"register D1 U7"}, {"report D1 U7 U7$Chef"}, {"restart"}, {"link"}, {"report D1 U7 -"}},
              false},
        Story{"AnotherAccountWatchesNow",
              {{"register D1 U7"},
               {"report D1 U7 U7$Chef"},
               {"restart"},
               {"link"},
               {"report D1 U7 U8$Li"},
               {"report D1 U7 U7$Chef"}},
              false},
        // The id is matched whole: "U77" is another viewer.
        Story{"AViewerWhoseIdStartsTheSame",
              {{"register D1 U7"}, {"report D1 U7 U7$Chef"}, {"restart"}, {"report D1 U7 U77$Li"}},
              false},
        // Within a run the oven tab ends its own viewing; a report that names none before the oven
        // took the registration is the oven not having caught up.
        Story{"ThisRunsViewingIsNotReleasedHere",
              {{"register D1 U7"},
               {"report D1 U7 -"},
               {"report D1 U7 U8$Li"},
               {"report D1 U7 U7$Chef"},
               {"link"},
               {"report D1 U7 U7$Chef"}},
              true},
        Story{
            "ThisRunsViewingEnds", {{"register D1 U7"}, {"report D1 U7 U7$Chef"}, {"report D1 U7 -"}}, false},
        // Watching again in the next run makes the hold that run's own: nothing is sent for it.
        Story{"WatchingAgainBeforeTheFirstReport",
              {{"register D1 U7"},
               {"report D1 U7 U7$Chef"},
               {"restart"},
               {"register D1 U7"},
               {"link"},
               {"report D1 U7 U7$Chef"}},
              true},
        // Another account signed in on this phone does not speak for the one that held the camera
        // (who may be watching on a phone of their own); the oven's word that nobody watches
        // still ends the hold.
        Story{"AnotherAccountSignedInHere",
              {{"register D1 U7"},
               {"report D1 U7 U7$Chef"},
               {"restart"},
               {"link"},
               {"report D1 U8 U7$Chef"},
               {"report D2 U7 -"}},
              true},
        Story{"AnotherAccountSignedInHereHearsTheOvenFree",
              {{"register D1 U7"}, {"report D1 U7 U7$Chef"}, {"restart"}, {"report D1 U8 -"}},
              false},
        // Two ovens: each is settled by its own reports.
        Story{"EachOvenByItsOwnReports",
              {{"register D2 U7"},
               {"report D2 U7 U7$Chef"},
               {"register D1 U7"},
               {"report D1 U7 U7$Chef"},
               {"restart"},
               {"report D2 U7 -"},
               {"report D1 U7 U7$Chef", true}},
              true}),
    [](const ::testing::TestParamInfo<Story>& info) { return std::string(info.param.name); });

// What is written is the oven's id and the account, nothing the oven does not need to hear.
TEST(OwedViewerReleaseStore, KeepsOnlyTheOvenAndTheAccount) {
    Phone phone;
    phone.store().registering(QStringLiteral("D1"), QStringLiteral("U7"));
    const QVariantMap held = phone.onDisk();
    ASSERT_EQ(held.keys(), QStringList{QStringLiteral("D1")});
    EXPECT_EQ(held.value(QStringLiteral("D1")).toMap().value(QStringLiteral("member")).toString(),
              QStringLiteral("U7"));
    // Nothing without an oven or an account.
    phone.store().registering(QString(), QStringLiteral("U7"));
    phone.store().registering(QStringLiteral("D3"), QString());
    EXPECT_EQ(phone.onDisk().keys(), QStringList{QStringLiteral("D1")});
}
