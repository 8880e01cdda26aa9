// Two whole apps of two accounts on one oven and its camera, each a program of its own with its
// own settings (oven_app_driver), against the testbed cloud, broker, oven simulator and camera.
// What each screen shows is what its person meets: one camera picture at a time, the other phone
// waiting under the in-use tip with no picture of any stream, and one app's leaving (a language
// change, an unbinding) never ending the other's viewing.
#include "OvenTabTestbed.h"

#include <TestCamera.h>

#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>

namespace {

const QString kInUseTip = QStringLiteral("其他用户正在观看直播，请稍后再试");

// One screen line of a driven app: "screen page=2 playing=1 ... viewer=<id>$<name>".
struct AppScreen {
    QHash<QString, QString> values;
    int number(const char* key) const { return values.value(QString::fromLatin1(key)).toInt(); }
    QString viewer() const { return values.value(QStringLiteral("viewer")); }
    bool picture() const { return number("picture") == 1; }
};

// An app as a program of its own, with a home of its own, driven over its standard input.
class DrivenApp {
public:
    explicit DrivenApp(const QString& name) : m_name(name) {}
    ~DrivenApp() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(KTTestSupport::realPartDeadlineMs)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    bool start() {
        if (!m_home.isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No keyring: each phone keeps its secrets in its own home.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        KTTestSupport::endWithTest(m_process);
        m_process.start(QStringLiteral(KORVEL_OVEN_APP_DRIVER));
        return m_process.waitForStarted(KTTestSupport::realPartDeadlineMs) &&
               KTTestSupport::waitUntil([&] { return m_lines.contains(QStringLiteral("ready")); });
    }

    // Sends a command without waiting for its answer.
    void send(const QString& command) {
        m_process.write(command.toUtf8() + '\n');
        m_sent << command.section(QLatin1Char(' '), 0, 0);
    }
    // The answer to the last command sent: its value after "ok <command>", or nullopt (the
    // reason goes to the test's output).
    std::optional<QString> answer() {
        const QString name = m_sent.last();
        qsizetype at = -1;
        KTTestSupport::waitUntil([&] {
            for (qsizetype i = m_answered; i < m_lines.size(); ++i)
                if (m_lines[i].startsWith(QStringLiteral("ok ") + name) ||
                    m_lines[i].startsWith(QStringLiteral("fail ") + name)) {
                    at = i;
                    return true;
                }
            return false;
        });
        if (at < 0) {
            ADD_FAILURE() << m_name.toStdString() << ": no answer to " << name.toStdString();
            return std::nullopt;
        }
        m_answered = at + 1;
        const QString line = m_lines[at];
        if (line.startsWith(QStringLiteral("fail "))) {
            ADD_FAILURE() << m_name.toStdString() << ": " << line.toStdString();
            return std::nullopt;
        }
        return line.mid(QStringLiteral("ok ").size() + name.size()).trimmed();
    }
    // Gives the oven up, if this account still holds it, and ends the program.
    void finish() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send(QStringLiteral("unbind"));
        KTTestSupport::waitUntil([&] {
            return std::any_of(m_lines.cbegin() + m_answered, m_lines.cend(), [](const QString& line) {
                return line.startsWith(QLatin1String("ok unbind")) ||
                       line.startsWith(QLatin1String("fail unbind"));
            });
        });
        m_process.write("quit\n");
        if (!m_process.waitForFinished(KTTestSupport::realPartDeadlineMs))
            ADD_FAILURE() << m_name.toStdString() << " did not end";
        else if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            ADD_FAILURE() << m_name.toStdString() << " ended with " << m_process.exitCode();
    }
    std::optional<QString> command(const QString& line) {
        send(line);
        return answer();
    }

    // Where the output stands now, to look at what came after.
    qsizetype mark() const { return m_lines.size(); }
    QList<AppScreen> screensSince(qsizetype mark) const {
        QList<AppScreen> out;
        for (qsizetype i = mark; i < m_lines.size(); ++i) {
            if (!m_lines[i].startsWith(QStringLiteral("screen ")))
                continue;
            AppScreen screen;
            for (const QString& pair : m_lines[i].mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                screen.values.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
            out << screen;
        }
        return out;
    }
    AppScreen screen() const {
        const QList<AppScreen> all = screensSince(0);
        return all.isEmpty() ? AppScreen() : all.last();
    }
    QStringList toastsSince(qsizetype mark) const {
        QStringList out;
        for (qsizetype i = mark; i < m_lines.size(); ++i)
            if (m_lines[i].startsWith(QStringLiteral("toast ")))
                out << m_lines[i].mid(6);
        return out;
    }
    QString transcriptSince(qsizetype mark) const { return m_lines.mid(mark).join(QLatin1Char('\n')); }

    QString memberId;

private:
    QString m_name;
    QTemporaryDir m_home;
    QProcess m_process;
    QStringList m_lines;
    QStringList m_sent;
    qsizetype m_answered = 0;
};

} // namespace

class TwoApps : public OvenTabTestbed {
protected:
    // At the oven's own pace: a bake preheats for minutes, during which the camera may be watched.
    static void SetUpTestSuite() { startTestbed("1"); }

    void SetUp() override {
        OvenTabTestbed::SetUp();
        if (HasFatalFailure())
            return;
        QFile::remove(cameraAddressFile());
        QString why;
        ASSERT_TRUE(camera.start(QString::fromLatin1(kOvenTabDid), &why)) << why.toStdString();
        QSaveFile address(cameraAddressFile());
        ASSERT_TRUE(address.open(QIODevice::WriteOnly));
        address.write(camera.url().toUtf8());
        ASSERT_TRUE(address.commit());

        static int phones = 0;
        ASSERT_TRUE(a.start());
        ASSERT_TRUE(b.start());
        const auto idA = a.command(QStringLiteral("signin 1390000%1").arg(9300 + (++phones)));
        const auto idB = b.command(QStringLiteral("signin 1390000%1").arg(9300 + (++phones)));
        ASSERT_TRUE(idA && idB);
        a.memberId = *idA;
        b.memberId = *idB;
        // A binds the oven by the code on its display and shares it; B binds by A's sharing code.
        QFile qr(s_state->filePath(QStringLiteral("qr/%1-json.txt").arg(kOvenTabDid)));
        ASSERT_TRUE(qr.open(QIODevice::ReadOnly));
        ASSERT_TRUE(a.command(QStringLiteral("bind ") + QString::fromUtf8(qr.readAll()).trimmed()));
        const auto shared = a.command(QStringLiteral("share ") + QString::fromLatin1(kOvenTabDid));
        ASSERT_TRUE(shared);
        ASSERT_TRUE(b.command(QStringLiteral("bind ") + *shared));
        ASSERT_TRUE(a.command(QStringLiteral("oven")));
        ASSERT_TRUE(b.command(QStringLiteral("oven")));
        // A bakes; the camera is there while the oven works.
        ASSERT_TRUE(a.command(QStringLiteral("bake")));
    }
    void TearDown() override {
        // Each account gives the oven up for the next case: the sharer first, then the owner.
        b.finish();
        a.finish();
        QFile::remove(cameraAddressFile());
        OvenTabTestbed::TearDown();
    }

    static QString viewerName(const DrivenApp& app) { return app.memberId + QLatin1Char('$'); }

    // The app plays the oven's camera and the oven names it as the viewer.
    static bool watches(const DrivenApp& app) {
        const AppScreen s = app.screen();
        return s.picture() && s.viewer().startsWith(viewerName(app));
    }

    // The app was refused the camera as its person meets it, since mark: the in-use tip, the
    // waiting look, and at no moment a picture or a stream's frame, playing or paused. In a race
    // (both asked in the same moment) the loser's player may have begun to open the stream before
    // the oven named the winner; it shows nothing of it and ends stopped.
    enum class Asked { Alone, InARace };
    static void refusedSince(const DrivenApp& app, qsizetype mark, Asked asked = Asked::Alone) {
        EXPECT_TRUE(app.toastsSince(mark).contains(kInUseTip)) << app.transcriptSince(mark).toStdString();
        for (const AppScreen& s : app.screensSince(mark)) {
            EXPECT_FALSE(s.picture()) << "a picture on the refused phone\n"
                                      << app.transcriptSince(mark).toStdString();
            EXPECT_EQ(s.number("frame"), 0) << "a frame of a stream on the refused phone\n"
                                            << app.transcriptSince(mark).toStdString();
            if (asked == Asked::Alone) {
                EXPECT_EQ(s.number("playing"), 0) << app.transcriptSince(mark).toStdString();
            }
        }
        const AppScreen now = app.screen();
        EXPECT_EQ(now.number("playing"), 0) << app.transcriptSince(mark).toStdString();
        EXPECT_EQ(now.number("page"), 2);
        EXPECT_EQ(now.number("waiting"), 1) << "the waiting look";
        EXPECT_EQ(now.number("playbutton"), 0) << "a paused play button";
    }

    TestCamera camera;
    DrivenApp a{QStringLiteral("A")};
    DrivenApp b{QStringLiteral("B")};
};

// Both open the camera in the same moment: one plays, the other waits under the tip and never
// shows a picture, however long it stays.
TEST_F(TwoApps, BothOpenTheCameraAtOnceOnePlaysTheOtherWaits) {
    const qsizetype markA = a.mark(), markB = b.mark();
    a.send(QStringLiteral("open video"));
    b.send(QStringLiteral("open video"));
    ASSERT_TRUE(a.answer() && b.answer());
    ASSERT_TRUE(until([&] { return watches(a) || watches(b); }))
        << "A:\n"
        << a.transcriptSince(markA).toStdString() << "\nB:\n"
        << b.transcriptSince(markB).toStdString();
    DrivenApp& player = watches(a) ? a : b;
    DrivenApp& other = watches(a) ? b : a;
    const qsizetype markOther = &other == &a ? markA : markB;
    ASSERT_TRUE(until([&] { return other.toastsSince(markOther).contains(kInUseTip); }))
        << other.transcriptSince(markOther).toStdString();
    // A while longer: the other phone does not start after all.
    until([] { return false; }, 3000);
    refusedSince(other, markOther, Asked::InARace);
    EXPECT_TRUE(watches(player)) << player.transcriptSince(0).toStdString();
}

// B watched first and left; A now watches. B opening the camera again meets the tip over the
// waiting look, never the frame of its earlier visit.
TEST_F(TwoApps, OneAfterTheOtherTheSecondNeverShowsAnOldFrame) {
    ASSERT_TRUE(b.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return watches(b); })) << b.transcriptSince(0).toStdString();
    ASSERT_TRUE(b.command(QStringLiteral("close video")));
    // B's viewing ends 1 s after it left the page and the oven is told 10 s later.
    ASSERT_TRUE(until([&] { return a.screen().viewer().isEmpty(); }, 20000))
        << a.transcriptSince(0).toStdString();
    ASSERT_TRUE(a.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return watches(a); })) << a.transcriptSince(0).toStdString();
    ASSERT_TRUE(until([&] { return b.screen().viewer().startsWith(viewerName(a)); }));

    const qsizetype mark = b.mark();
    ASSERT_TRUE(b.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return b.toastsSince(mark).contains(kInUseTip); }))
        << b.transcriptSince(mark).toStdString();
    until([] { return false; }, 2000);
    refusedSince(b, mark);
    EXPECT_TRUE(watches(a));
}

// B watches while A changes its language and then unbinds the oven: B's picture never stops and
// the oven goes on naming B.
TEST_F(TwoApps, TheOtherAppsLanguageChangeOrUnbindingLeavesTheViewing) {
    ASSERT_TRUE(b.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return watches(b); })) << b.transcriptSince(0).toStdString();
    const qsizetype mark = b.mark();

    ASSERT_TRUE(a.command(QStringLiteral("language en_US")));
    // A back on the link, its rebuilt oven tab showing the oven's state.
    ASSERT_TRUE(a.command(QStringLiteral("oven")));
    ASSERT_TRUE(until([&] { return a.screen().viewer().startsWith(viewerName(b)); }))
        << a.transcriptSince(0).toStdString();
    ASSERT_TRUE(a.command(QStringLiteral("unbind")));
    // Long enough for a clear A sent on its way out to have reached the oven and come back.
    until([] { return false; }, 3000);

    for (const AppScreen& s : b.screensSince(mark)) {
        EXPECT_TRUE(s.picture()) << "B's picture stopped\n" << b.transcriptSince(mark).toStdString();
        EXPECT_TRUE(s.viewer().startsWith(viewerName(b))) << b.transcriptSince(mark).toStdString();
    }
    EXPECT_TRUE(watches(b)) << b.transcriptSince(mark).toStdString();
}
