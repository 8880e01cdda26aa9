// The start script: everything comes up on loopback, the environment entry is written, and nothing
// is left running afterwards.
#include "TBTestKit.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <memory>

#include <sys/stat.h>

using nlohmann::json;

namespace {

class StartScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_TESTBED_STATE"), m_state.path());
        env.insert(QStringLiteral("KORVEL_TESTBED_BIN"), QStringLiteral(TB_BIN_DIR));
        env.insert(QStringLiteral("KORVEL_TESTBED_SPEED"), QStringLiteral("60"));
        m_script.setProcessEnvironment(env);
        m_script.setProcessChannelMode(QProcess::MergedChannels);
        // The script stops everything it started when it gets SIGTERM.
        KTTestSupport::endWithTest(m_script);
    }
    void TearDown() override {
        if (m_script.state() != QProcess::NotRunning) {
            // SIGTERM lets the script stop what it started; SIGKILL would leave all of it running.
            m_script.terminate();
            if (!m_script.waitForFinished(20000))
                m_script.kill();
            m_script.waitForFinished(3000);
        }
    }

    QString script() const { return KTTestSupport::sourceDir() + QStringLiteral("/testbed/start.sh"); }
    QString envPath() const { return m_state.filePath(QStringLiteral("env.json")); }

    // Starts the testbed and returns its environment entry once it is up (null when it did not come up).
    json startAndReadEntry() {
        m_script.start(QStringLiteral("bash"), {script()});
        if (!KTTestSupport::waitUntil([&] { return QFile::exists(envPath()); })) {
            ADD_FAILURE() << m_script.readAll().toStdString();
            return json();
        }
        QFile f(envPath());
        return f.open(QIODevice::ReadOnly) ? json::parse(f.readAll().toStdString(), nullptr, false) : json();
    }
    // A client of the cloud the entry names, trusting the testbed's certificate.
    static std::unique_ptr<httplib::SSLClient> cloudOf(const json& entry) {
        auto cloud = std::make_unique<httplib::SSLClient>("127.0.0.1", entry["serverPort"].get<int>());
        cloud->set_ca_cert_path(entry["serverCertificate"].get<std::string>().c_str());
        cloud->enable_server_certificate_verification(true);
        return cloud;
    }
    // The document of an answer, or an empty object (and a failure) where it holds none.
    static json answerOf(const httplib::Result& r) {
        const json j = r ? json::parse(r->body, nullptr, false) : json();
        EXPECT_TRUE(j.is_object()) << (r ? r->body : "no answer");
        return j.is_object() ? j : json::object();
    }
    // A reported shadow in which the oven names its stream address.
    static bool isStreamingReport(const TBTestKit::Message& m) {
        const json j = m.json();
        return j.is_object() && j["state"]["reported"]["device"]["pullLiveUrl"] != "";
    }

    // Processes whose command line names this test's state folder: the testbed's own pieces.
    int leftovers() const {
        int n = 0;
        const QByteArray marker = m_state.path().toUtf8();
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString dir = it.next();
            bool numeric = false;
            const qint64 pid = QFileInfo(dir).fileName().toLongLong(&numeric);
            if (!numeric || pid == m_script.processId())
                continue;
            QFile cmd(dir + QStringLiteral("/cmdline"));
            if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(marker))
                ++n;
        }
        return n;
    }

    QTemporaryDir m_state;
    QProcess m_script;
};

} // namespace

TEST_F(StartScriptFixture, BringsEverythingUpAndDownLeavingNothingBehind) {
    // Started the way a shell usually starts it: what it makes is open to all unless it says not.
    struct Umask {
        mode_t saved = ::umask(022);
        ~Umask() { ::umask(saved); }
    } umask022;
    m_script.start(QStringLiteral("bash"), {script()});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return QFile::exists(envPath()); }))
        << m_script.readAll().toStdString();
    QFile f(envPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const json entry = json::parse(f.readAll().toStdString());
    const std::string base = entry["value"];
    EXPECT_EQ(base.rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_EQ(base.substr(base.size() - 4), "/app");
    EXPECT_EQ(entry["rsaPublicKey"].get<std::string>().size(), 392u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(entry["serverCertificate"])));
    EXPECT_EQ(entry["broker"]["host"], "127.0.0.1");
    EXPECT_TRUE(QFile::exists(m_state.filePath(QStringLiteral("qr/KRV8A1C2E0001-json.png"))));
    // What a stand-in camera films: the first oven's display. The text says how to show it the
    // other oven or a sharing code, and nothing needs pasting.
    EXPECT_EQ(QFileInfo(m_state.filePath(QStringLiteral("camera.png"))).canonicalFilePath(),
              QFileInfo(m_state.filePath(QStringLiteral("qr/KRV8A1C2E0001-screen.png"))).canonicalFilePath());
    EXPECT_GT(QFileInfo(m_state.filePath(QStringLiteral("qr/KRV8A1C2E0002-screen.png"))).size(), 0);
    // The accounts' data and the codes that bind the ovens are the user's alone.
    for (const char* folder : {"data", "qr"}) {
        const QFileDevice::Permissions mode =
            QFile::permissions(m_state.filePath(QString::fromLatin1(folder)));
        EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
            << folder << " " << std::hex << int(mode);
    }
    QString text;
    EXPECT_TRUE(KTTestSupport::waitUntil([&] {
        text += QString::fromUtf8(m_script.readAll());
        return text.contains(QStringLiteral("Control the ovens"));
    }));
    EXPECT_TRUE(text.contains(QStringLiteral("扫码绑定")));
    EXPECT_TRUE(text.contains(m_state.filePath(QStringLiteral("qr/KRV8A1C2E0001-screen.png"))));
    EXPECT_TRUE(text.contains(QStringLiteral("ln -sfn qr/KRV8A1C2E0002-screen.png ") +
                              m_state.filePath(QStringLiteral("camera.png"))));
    EXPECT_TRUE(text.contains(QStringLiteral("ln -sfn qr/share-KRV8A1C2E0001.png ") +
                              m_state.filePath(QStringLiteral("camera.png"))));
    EXPECT_FALSE(text.contains(QStringLiteral("paste"))) << text.toStdString();

    // The cloud answers over HTTPS with its own certificate, and hands out the broker it runs with.
    httplib::SSLClient cloud("127.0.0.1", entry["serverPort"].get<int>());
    cloud.set_ca_cert_path(entry["serverCertificate"].get<std::string>().c_str());
    cloud.enable_server_certificate_verification(true);
    auto r = cloud.Get("/app/v1.0/sys/config/infos?type=APP");
    ASSERT_TRUE(r);
    const json config = json::parse(r->body);
    const json broker = json::parse(config["data"][0]["param_value"].get<std::string>());
    EXPECT_EQ(broker["port"], std::to_string(entry["broker"]["port"].get<int>()));

    // The simulator answers on that broker.
    TBTestKit::Client client;
    ASSERT_TRUE(client.connect(entry["broker"]["port"]));
    client.subscribe("$krv/iot/KRV8A1C2E0001/shadow/sub/reported");
    client.publish("$krv/iot/KRV8A1C2E0001/shadow/pub/desired",
                   R"({"state":{"desired":{"action":1}},"uid":"1"})");
    EXPECT_TRUE(
        client.waitFor([](const auto& m) { return m.topic.find("/sub/reported") != std::string::npos; }));
    EXPECT_EQ(leftovers(), 4) << "broker, cloud, camera relay and simulator";

    ::kill(static_cast<pid_t>(m_script.processId()), SIGTERM);
    ASSERT_TRUE(m_script.waitForFinished(KTTestSupport::realPartDeadlineMs));
    EXPECT_FALSE(QFile::exists(envPath())) << "a stopped testbed leaves no entry pointing at it";
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return leftovers() == 0; }));
}

// A link planted where the private folders go (another folder, or one that leads nowhere), the
// logs' folder and the state folder itself among them, is refused before anything is changed: the
// folder it points at keeps its mode, nothing is made or written through it, and nothing starts.
// The state folder is refused however its path is written, also where a trailing "/.", "/" or "//"
// or a relative path would have the link followed before it is looked at.
TEST_F(StartScriptFixture, RefusesALinkInPlaceOfItsPrivateFoldersAndChangesNothingThroughIt) {
    struct Case {
        const char* folder; // in the state folder, or null for the state folder itself ("state")
        bool targetExists;
        // KORVEL_TESTBED_STATE, %1 standing for the test's folder; a relative path starts there.
        const char* statePath = "%1";
        // What the script says, %1 standing for the test's folder.
        const char* said = nullptr;
    };
    const Case cases[] = {
        {"qr", true},
        {"data", true},
        {"qr", false},
        {"logs", true},
        {"logs", false},
        {nullptr, true, "%1/state"},
        {nullptr, false, "%1/state"},
        {nullptr, true, "%1/state/."},
        {nullptr, false, "%1/state/."},
        {nullptr, true, "%1/state/"},
        {nullptr, true, "%1//state//"},
        {nullptr, true, "%1/./state/./."},
        {nullptr, true, "./state/."},
        {nullptr, false, "state//."},
        // The folder before the link's target, named through the link.
        {nullptr, true, "%1/state/..", "%1/state/.. names no folder of its own"},
    };
    // The test's folder as the system names it, as a relative path is resolved against it.
    const QString home = QFileInfo(m_state.path()).canonicalFilePath();
    m_script.setWorkingDirectory(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder ? c.folder : c.statePath) +
                     (c.targetExists ? " -> open folder" : " -> nowhere"));
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QString target = elsewhere.filePath(QStringLiteral("someone-elses"));
        if (c.targetExists) {
            ASSERT_TRUE(QDir().mkdir(target));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
        }
        // What an earlier case's start made goes first.
        for (const char* folder : {"data", "qr", "logs", "run", "state"}) {
            const QString path = m_state.filePath(QString::fromLatin1(folder));
            if (!QFileInfo(path).isSymLink())
                QDir(path).removeRecursively();
            QFile::remove(path);
        }
        const QString link = home + QLatin1Char('/') + QString::fromLatin1(c.folder ? c.folder : "state");
        ASSERT_TRUE(QFile::link(target, link));
        QProcessEnvironment env = m_script.processEnvironment();
        env.insert(QStringLiteral("KORVEL_TESTBED_STATE"),
                   QString::fromLatin1(c.statePath).replace(QLatin1String("%1"), home));
        m_script.setProcessEnvironment(env);

        // A start that is not refused ends after its command instead of running on.
        m_script.start(QStringLiteral("bash"), {script(), QStringLiteral("--"), QStringLiteral("true")});
        ASSERT_TRUE(m_script.waitForFinished(KTTestSupport::realPartDeadlineMs));
        const QString said = QString::fromUtf8(m_script.readAll());
        EXPECT_NE(m_script.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said ? QString::fromLatin1(c.said).replace(QLatin1String("%1"), home)
                                         : link + QStringLiteral(" is a link")))
            << said.toStdString();
        EXPECT_FALSE(QFile::exists(envPath()));
        EXPECT_EQ(leftovers(), 0);
        if (c.targetExists) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0755u);
            EXPECT_TRUE(QDir(target).isEmpty()) << "nothing made or written through the link";
        } else {
            EXPECT_FALSE(QFileInfo::exists(target)) << "no folder made through the link";
        }
        EXPECT_EQ(
            QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
            c.targetExists ? 1 : 0)
            << "nothing made beside the link's target";
        QFile::remove(link);
    }
}

// A link planted at a log file in logs/ (to someone's file, or to nowhere) is not written through:
// the testbed starts, writes that log as a file of its own where the link stood, and the link's
// target keeps what it held, or is not made.
TEST_F(StartScriptFixture, WritesEachLogAsAFileOfItsOwnWhereALinkStoodAndNothingThroughIt) {
    const char* const logs[] = {"broker.log", "cloud.log", "camera.log", "ovensim.log"};
    for (const bool targetsExist : {true, false}) {
        SCOPED_TRACE(targetsExist ? "links to files" : "links to nowhere");
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QString logsDir = m_state.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(logsDir));
        for (const char* log : logs) {
            const QString target = elsewhere.filePath(QString::fromLatin1(log));
            if (targetsExist) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("someone else's\n");
                file.close();
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
            }
            const QString link = logsDir + QLatin1Char('/') + QString::fromLatin1(log);
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(target, link));
        }

        m_script.start(QStringLiteral("bash"), {script(), QStringLiteral("--"), QStringLiteral("true")});
        ASSERT_TRUE(m_script.waitForFinished(KTTestSupport::realPartDeadlineMs));
        EXPECT_EQ(m_script.exitCode(), 0) << m_script.readAll().toStdString();
        EXPECT_EQ(leftovers(), 0);
        for (const char* log : logs) {
            SCOPED_TRACE(log);
            const QFileInfo written(logsDir + QLatin1Char('/') + QString::fromLatin1(log));
            EXPECT_FALSE(written.isSymLink());
            EXPECT_TRUE(written.isFile());
            const QString target = elsewhere.filePath(QString::fromLatin1(log));
            if (targetsExist) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), QByteArray("someone else's\n"));
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0644u);
            } else {
                EXPECT_FALSE(QFileInfo::exists(target)) << "no file made through the link";
            }
        }
        // The simulator's lines went into its own log: the script read them there to know it was up.
        QFile simulator(logsDir + QStringLiteral("/ovensim.log"));
        ASSERT_TRUE(simulator.open(QIODevice::ReadOnly));
        EXPECT_TRUE(simulator.readAll().contains("ovensim: connected"));
    }
}

// A link planted at a file the cloud or the simulator writes in the state folder, to someone's
// file or to nowhere, before the testbed starts or, for a file written again while it runs, after,
// is not written through: the file is written where its name stands, a file of its own (closed to
// everyone else where it holds a secret), and the link's target keeps what it held, or is not made.
// The outbox still holds the code a person reads there.
TEST_F(StartScriptFixture, WritesItsStateWhereEachNameStandsAndNothingThroughALinkPlantedThere) {
    struct Row {
        std::string name; // in the state folder
        bool secret;
        bool afterStart = false;
        // False for a name no writer of today's uses (once a temporary's): only its target is looked at.
        bool written = true;
    };
    std::vector<Row> rows = {
        {"data/key.pem", true},
        {"data/cert.pem", false},
        {"data/cert.der", false},
        {"data/account-key.pem", true},
        {"data/outbox.txt", true},
        {"data/cloud.sqlite", true},
        {"data/cloud.sqlite-wal", true},
        {"data/cloud.sqlite-shm", true},
        {"qr/share-KRV8A1C2E0001.png", true},
        {"qr/share-KRV8A1C2E0001.png.part", true, false, false},
        {"data/outbox.txt", true, true},
        {"qr/share-KRV8A1C2E0001.png", true, true},
    };
    for (const char* did : {"KRV8A1C2E0001", "KRV8A1C2E0002"}) {
        for (const char* form : {"json", "url", "encoded"})
            for (const char* ext : {"txt", "png"})
                rows.push_back({std::string("qr/") + did + "-" + form + "." + ext, true});
        rows.push_back({std::string("qr/") + did + "-screen.png", true});
    }
    const QByteArray someoneElses("someone else's\n");

    for (const bool targetsExist : {true, false}) {
        SCOPED_TRACE(targetsExist ? "links to files" : "links to nowhere");
        for (const char* folder : {"data", "qr", "logs", "run"})
            QDir(m_state.filePath(QString::fromLatin1(folder))).removeRecursively();
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        auto targetOf = [&](const Row& row) {
            return elsewhere.filePath(
                QString::fromStdString(row.name).replace(QLatin1Char('/'), QLatin1Char('_')) +
                (row.afterStart ? QStringLiteral(".after") : QString()));
        };
        auto nameOf = [&](const Row& row) { return m_state.filePath(QString::fromStdString(row.name)); };
        auto plant = [&](const Row& row) {
            const QString target = targetOf(row);
            if (targetsExist) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(someoneElses);
                file.close();
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
            }
            ASSERT_TRUE(QDir().mkpath(QFileInfo(nameOf(row)).path()));
            QFile::remove(nameOf(row));
            ASSERT_TRUE(QFile::link(target, nameOf(row))) << row.name;
        };
        for (const Row& row : rows)
            if (!row.afterStart)
                plant(row);

        const json entry = startAndReadEntry();
        ASSERT_TRUE(entry.is_object());
        const auto client = cloudOf(entry);
        httplib::SSLClient& cloud = *client;
        httplib::Headers headers = {{"platform", "iOS"}, {"version", "1.0.0"}, {"lang", "zh_CN"}};
        auto body = answerOf;
        auto sendCode = [&](const std::string& phone) {
            EXPECT_EQ(
                body(cloud.Post("/app/v1.0/users/code/send-mobile-code", headers,
                                json{{"phone", phone}, {"flag", 1}}.dump(), "application/json"))["code"],
                0);
            const json sent = body(cloud.Get(("/testbed/outbox?phone=" + phone).c_str()))["data"];
            return sent.is_object() ? sent["code"].get<std::string>() : std::string();
        };
        auto share = [&] {
            EXPECT_EQ(
                body(cloud.Get("/app/v1.0/users/user-bind/bind-qr-code?did=KRV8A1C2E0001", headers))["code"],
                0);
        };
        // Signed in with a code, the first oven bound and its sharing code shown.
        const std::string code = sendCode("13900005511");
        auto login =
            cloud.Post("/app/v1.0/users/login-by-code", headers,
                       json{{"phone", "13900005511"}, {"mobile_code", code}, {"mobile_id", "phone-A"}}.dump(),
                       "application/json");
        ASSERT_TRUE(login);
        headers.emplace("token", login->get_header_value("token"));
        ASSERT_EQ(body(cloud.Post("/app/v1.0/users/user-bind/bind-device", headers,
                                  json{{"key", "bk-7f3a9c41e2d84b06"}}.dump(), "application/json"))["code"],
                  0);
        share();
        // Links planted while it runs, at the files it writes again: another code, the code shown again.
        for (const Row& row : rows)
            if (row.afterStart)
                plant(row);
        const std::string second = sendCode("13900005512");
        share();

        for (const Row& row : rows) {
            if (!row.written)
                continue;
            SCOPED_TRACE(row.name + (row.afterStart ? " planted after the start" : ""));
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(nameOf(row)).constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << std::oct << st.st_mode;
            if (row.secret) {
                EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
            }
        }
        // What a person reads in the outbox: the code for the number, at the end of its line.
        QFile outbox(m_state.filePath(QStringLiteral("data/outbox.txt")));
        ASSERT_TRUE(outbox.open(QIODevice::ReadOnly));
        const QByteArray lines = outbox.readAll();
        EXPECT_TRUE(lines.endsWith(QByteArray(" phone 13900005512 purpose 1 code ") + second.c_str() + "\n"))
            << lines.toStdString();

        ::kill(static_cast<pid_t>(m_script.processId()), SIGTERM);
        ASSERT_TRUE(m_script.waitForFinished(KTTestSupport::realPartDeadlineMs));
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return leftovers() == 0; }));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name + (row.afterStart ? " planted after the start" : ""));
            const QString target = targetOf(row);
            if (targetsExist) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), someoneElses);
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0644u);
            } else {
                EXPECT_FALSE(QFileInfo::exists(target)) << "no file made through the link";
            }
        }
        EXPECT_EQ(
            QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
            targetsExist ? qsizetype(rows.size()) : 0)
            << "nothing made beside the links' targets";
    }
}

// A link where a folder of the cloud's goes (its data, the pictures' folder inside it, the codes'
// folder), to someone's folder or to nowhere, is refused: the cloud does not start, and nothing is
// made or changed through the link.
TEST(TestbedCloudProgram, RefusesALinkWhereAFolderOfItsGoesAndChangesNothingThroughIt) {
    for (const char* folder : {"data", "data/photos", "qr"}) {
        for (const bool targetExists : {true, false}) {
            SCOPED_TRACE(std::string(folder) + (targetExists ? " -> open folder" : " -> nowhere"));
            QTemporaryDir state, elsewhere;
            ASSERT_TRUE(state.isValid() && elsewhere.isValid());
            const QString target = elsewhere.filePath(QStringLiteral("someone-elses"));
            if (targetExists) {
                ASSERT_TRUE(QDir().mkdir(target));
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
            }
            const QString link = state.filePath(QString::fromLatin1(folder));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
            ASSERT_TRUE(QFile::link(target, link));

            QProcess cloud;
            cloud.setProcessChannelMode(QProcess::MergedChannels);
            KTTestSupport::endWithTest(cloud);
            cloud.start(QStringLiteral(TB_BIN_DIR "/testbed-cloud"),
                        {QStringLiteral("--data"), state.filePath(QStringLiteral("data")),
                         QStringLiteral("--qr-dir"), state.filePath(QStringLiteral("qr")),
                         QStringLiteral("--ovens"),
                         KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json")});
            const bool ended = cloud.waitForFinished(KTTestSupport::realPartDeadlineMs);
            if (!ended) {
                cloud.kill();
                cloud.waitForFinished(3000);
            }
            const QString said = QString::fromUtf8(cloud.readAll());
            EXPECT_TRUE(ended) << "a cloud that started: " << said.toStdString();
            EXPECT_NE(cloud.exitCode(), 0) << said.toStdString();
            EXPECT_TRUE(said.contains(link + QStringLiteral(" is no private folder"))) << said.toStdString();
            if (targetExists) {
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0755u);
                EXPECT_TRUE(QDir(target).isEmpty()) << "nothing made or written through the link";
            } else {
                EXPECT_FALSE(QFileInfo::exists(target)) << "no folder made through the link";
            }
            EXPECT_EQ(QDir(elsewhere.path())
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                          .size(),
                      targetExists ? 1 : 0)
                << "nothing made beside the link's target";
        }
    }
}

TEST_F(StartScriptFixture, RunsACommandAgainstTheTestbedAndStopsAfterIt) {
    m_script.start(QStringLiteral("bash"),
                   {script(), QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"),
                    QStringLiteral("test -s \"$KORVEL_TESTBED_ENV\" && exit 7")});
    ASSERT_TRUE(m_script.waitForFinished(KTTestSupport::realPartDeadlineMs));
    EXPECT_EQ(m_script.exitCode(), 7) << m_script.readAll().toStdString();
    EXPECT_EQ(leftovers(), 0);
    EXPECT_FALSE(QFile::exists(envPath()));
}

TEST_F(StartScriptFixture, CameraStartsWhenAnOvenIsAskedToStreamAndStopsWithTheTestbed) {
    const json entry = startAndReadEntry();
    ASSERT_TRUE(entry.is_object());
    TBTestKit::Client client;
    ASSERT_TRUE(client.connect(entry["broker"]["port"]));
    client.subscribe("$krv/iot/KRV8A1C2E0002/shadow/sub/reported");
    client.publish(
        "$krv/iot/7/KRV8A1C2E0002/shadow/pub/desired",
        R"({"state":{"desired":{"control":{"pullLiveIp":"127.0.0.1","optType":7},"action":5}},"version":0})");
    auto streaming = client.waitFor(isStreamingReport);
    ASSERT_TRUE(streaming) << m_script.readAll().toStdString();
    const std::string url = streaming->json()["state"]["reported"]["device"]["pullLiveUrl"];
    EXPECT_EQ(url.rfind("rtmp://127.0.0.1:", 0), 0u) << url;
    EXPECT_NE(url.find("/live/KRV8A1C2E0002"), std::string::npos);
    QFile pidFile(m_state.filePath(QStringLiteral("run/camera/ffmpeg-KRV8A1C2E0002.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t encoder = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(encoder, 0);
    EXPECT_EQ(::kill(encoder, 0), 0) << "the test picture is being sent";

    ::kill(static_cast<pid_t>(m_script.processId()), SIGTERM);
    ASSERT_TRUE(m_script.waitForFinished(KTTestSupport::realPartDeadlineMs));
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return leftovers() == 0 && ::kill(encoder, 0) != 0; }));
}

TEST_F(StartScriptFixture, PhoneGetsAPlayableCameraStreamFromTheCloudAndTheOven) {
    const json entry = startAndReadEntry();
    ASSERT_TRUE(entry.is_object());
    const auto client = cloudOf(entry);
    httplib::SSLClient& cloud = *client;
    httplib::Headers headers = {{"platform", "iOS"}, {"version", "1.0.0"}, {"lang", "zh_CN"}};
    auto body = answerOf;

    // Signed in with a code, the oven bound with the key on its screen.
    const std::string phone = "13900005501";
    ASSERT_EQ(body(cloud.Post("/app/v1.0/users/code/send-mobile-code", headers,
                              json{{"phone", phone}, {"flag", 1}}.dump(), "application/json"))["code"],
              0);
    const std::string code = body(cloud.Get(("/testbed/outbox?phone=" + phone).c_str()))["data"]["code"];
    auto login = cloud.Post("/app/v1.0/users/login-by-code", headers,
                            json{{"phone", phone}, {"mobile_code", code}, {"mobile_id", "phone-A"}}.dump(),
                            "application/json");
    ASSERT_TRUE(login);
    headers.emplace("token", login->get_header_value("token"));
    const std::string uid = body(cloud.Get("/app/v1.0/users/infos", headers))["data"]["id"];
    const std::string did = "KRV8A1C2E0002";
    ASSERT_EQ(body(cloud.Post("/app/v1.0/users/user-bind/bind-device", headers,
                              json{{"key", "bk-2d51e8b0c7a94f13"}}.dump(), "application/json"))["code"],
              0);
    const std::string playPath = "/app/v1.0/scene/app/qvs/rtmp-play-url?did=" + did;

    // The cloud answers with the phone's address; the oven is not streaming yet.
    const json first = body(cloud.Get(playPath.c_str(), headers));
    ASSERT_EQ(first["code"], 0) << first.dump();
    const std::string ip = first["data"]["ip_address"];
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_FALSE(first["data"].contains("rtmp_play_url"));

    // The phone hands that address to the oven, which streams and reports where.
    TBTestKit::Client phoneLink;
    ASSERT_TRUE(phoneLink.connect(entry["broker"]["port"]));
    phoneLink.subscribe("$krv/iot/" + did + "/shadow/sub/reported");
    const std::string desired = "$krv/iot/" + uid + "/" + did + "/shadow/pub/desired";
    auto command = [](const json& control) {
        return json{{"state", {{"desired", {{"control", control}, {"action", 5}}}}}, {"version", 0}}.dump();
    };
    phoneLink.publish(desired, command({{"pullLiveIp", ip}, {"optType", 7}}));
    auto streaming = phoneLink.waitFor(isStreamingReport);
    ASSERT_TRUE(streaming) << m_script.readAll().toStdString();
    const std::string url = streaming->json()["state"]["reported"]["device"]["pullLiveUrl"];
    EXPECT_EQ(url.rfind("rtmp://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(url.substr(url.size() - did.size() - 6), "/live/" + did);
    EXPECT_EQ(streaming->json()["state"]["reported"]["control"]["pullLiveIp"], ip);

    // Registered as the viewer, the phone is named in the oven's state and the cloud now hands out
    // the play address itself.
    const std::string viewer = uid + "$用户5501";
    phoneLink.publish(desired, command({{"pullLiveUser", viewer}}));
    ASSERT_TRUE(phoneLink.waitFor([&](const auto& m) {
        const json j = m.json();
        return j.is_object() && j["state"]["reported"]["control"]["pullLiveUser"] == viewer;
    }));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return body(cloud.Get(playPath.c_str(), headers))["data"].value("rtmp_play_url", "") == url;
    }));

    // The address plays: the test picture, 640x360 H.264.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                 QStringLiteral("json"), QString::fromStdString(url)});
    ASSERT_TRUE(probe.waitForFinished(KTTestSupport::realPartDeadlineMs));
    const json streams = json::parse(probe.readAllStandardOutput().toStdString(), nullptr, false);
    ASSERT_TRUE(streams.is_object()) << probe.readAllStandardError().toStdString();
    ASSERT_EQ(streams["streams"].size(), 1u);
    EXPECT_EQ(streams["streams"][0]["codec_name"], "h264");
    EXPECT_EQ(streams["streams"][0]["width"], 640);
    EXPECT_EQ(streams["streams"][0]["height"], 360);

    // Clearing the viewer is kept by the oven too.
    phoneLink.publish(desired, command({{"pullLiveUser", ""}}));
    EXPECT_TRUE(phoneLink.waitFor([](const auto& m) {
        const json j = m.json();
        return j.is_object() && j["state"]["reported"]["control"]["pullLiveUser"] == "";
    }));
}

// The camera streams as a camera does: its relay is up with the testbed, before any oven streams,
// and every viewer who joins gets the picture from a key frame, with one at least every second
// after it (what a viewer waits for before its first picture).
TEST_F(StartScriptFixture, CameraHandsEveryNewViewerTheStreamFromAKeyFrameAtLeastOnceASecond) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    const json entry = startAndReadEntry();
    ASSERT_TRUE(entry.is_object());
    QByteArray said;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        said += m_script.readAll();
        return said.contains("  camera ") && said.indexOf('\n', said.indexOf("  camera ")) > 0;
    })) << said.toStdString();
    const QRegularExpressionMatch relay =
        QRegularExpression(QStringLiteral("camera +rtmp://127\\.0\\.0\\.1:(\\d+)/live/"))
            .match(QString::fromUtf8(said));
    ASSERT_TRUE(relay.hasMatch()) << said.toStdString();
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(relay.captured(1).toInt()));
        EXPECT_TRUE(socket.waitForConnected(KTTestSupport::realPartDeadlineMs))
            << "the relay is not up before an oven streams";
    }

    TBTestKit::Client client;
    ASSERT_TRUE(client.connect(entry["broker"]["port"]));
    client.subscribe("$krv/iot/KRV8A1C2E0001/shadow/sub/reported");
    client.publish(
        "$krv/iot/7/KRV8A1C2E0001/shadow/pub/desired",
        R"({"state":{"desired":{"control":{"pullLiveIp":"127.0.0.1","optType":7},"action":5}},"version":0})");
    auto streaming = client.waitFor(isStreamingReport);
    ASSERT_TRUE(streaming) << m_script.readAll().toStdString();
    const QString url = QString::fromStdString(
        streaming->json()["state"]["reported"]["device"]["pullLiveUrl"].get<std::string>());
    ASSERT_TRUE(url.endsWith(QStringLiteral("/live/KRV8A1C2E0001"))) << url.toStdString();

    // Viewers one after another, each joining wherever the stream then is: the first two seconds
    // of video each receives, packet by packet (presentation time, flags; "K" marks a key frame).
    for (int viewer = 1; viewer <= 3; ++viewer) {
        SCOPED_TRACE(viewer);
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-probesize"),
                     QStringLiteral("32"), QStringLiteral("-analyzeduration"), QStringLiteral("0"),
                     QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                     QStringLiteral("-read_intervals"), QStringLiteral("%+#32"),
                     QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,flags"),
                     QStringLiteral("-of"), QStringLiteral("csv=p=0"), url});
        ASSERT_TRUE(probe.waitForFinished(KTTestSupport::realPartDeadlineMs));
        const QList<QByteArray> lines = probe.readAllStandardOutput().trimmed().split('\n');
        ASSERT_GE(lines.size(), 30) << probe.readAllStandardError().toStdString();
        QList<double> keys;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            ASSERT_EQ(fields.size(), 2) << line.toStdString();
            if (fields.at(1).startsWith('K'))
                keys << fields.at(0).toDouble();
        }
        EXPECT_TRUE(lines.first().split(',').value(1).startsWith('K'))
            << "the viewer's first frame is no key frame: " << lines.first().toStdString();
        ASSERT_GE(keys.size(), 2) << lines.join('\n').toStdString();
        for (int i = 1; i < keys.size(); ++i)
            EXPECT_LE(keys.at(i) - keys.at(i - 1), 1.0 + 1e-3)
                << "key frames at " << keys.at(i - 1) << " and " << keys.at(i);
    }
}
