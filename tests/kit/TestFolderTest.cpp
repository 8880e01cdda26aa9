// The test programs' own use of the system's temporary folder: whatever a run makes there, itself
// or through the programs it starts, goes when it ends, also when a case failed; what a crashed run
// left is removed by the next one, and a running one's folder is left alone.
#include <gtest/gtest.h>

#include "KTPaths.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Runs this program's case that makes things in the temporary folder, with TMPDIR at `temp`;
// `how` says how that case ends ("fail", "crash": killed, or as it is).
int runMaker(const QString& temp, const QString& how, QString* output) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("KORVEL_TEMP_MAKER_ENDS"), how);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    KTTestSupport::endWithTest(child);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=TestTemporaryFolderMaker.MakesFilesItselfAndThroughAnotherProgram")});
    EXPECT_TRUE(child.waitForFinished(KTTestSupport::realPartDeadlineMs));
    *output = QString::fromLocal8Bit(child.readAll());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Makes files and folders in the temporary folder the ways tests do and forgets them: temporary
// folders and files told to stay, the app's temporary folder, a folder another program makes.
TEST(TestTemporaryFolderMaker, MakesFilesItselfAndThroughAnotherProgram) {
    QTemporaryDir kept(QDir::tempPath() + QStringLiteral("/korvel-kept-XXXXXX"));
    ASSERT_TRUE(kept.isValid());
    kept.setAutoRemove(false);
    auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/korvel-file-XXXXXX"));
    ASSERT_TRUE(file->open());
    file->setAutoRemove(false);
    QFile app(KTPaths::temporary() + QStringLiteral("/download.png"));
    ASSERT_TRUE(app.open(QIODevice::WriteOnly));
    app.write("x");
    app.close();
    QProcess other;
    other.start(QStringLiteral("mktemp"), {QStringLiteral("-d")});
    ASSERT_TRUE(other.waitForFinished(KTTestSupport::realPartDeadlineMs));
    const QString made = QString::fromLocal8Bit(other.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(QDir(made).exists()) << made.toStdString();
    const QByteArray how = qgetenv("KORVEL_TEMP_MAKER_ENDS");
    if (how == "fail")
        ADD_FAILURE() << "failing on purpose";
    if (how == "crash")
        ::raise(SIGKILL);
}

TEST(TestTemporaryFolder, ARunLeavesTheTemporaryFolderAsItFoundIt) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QString output;

    // A passing run and a failing one.
    EXPECT_EQ(runMaker(temp.path(), QString(), &output), 0) << output.toStdString();
    EXPECT_EQ(entries(temp.path()), QStringList()) << "after a passing run";
    EXPECT_EQ(runMaker(temp.path(), QStringLiteral("fail"), &output), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("failing on purpose"))) << output.toStdString();
    EXPECT_EQ(entries(temp.path()), QStringList()) << "after a failing run";

    // A folder of a run still going (its lock held) and one whose run has only just made it (no
    // lock yet) stay; a crashed run's folder goes with the next run.
    const QString running = temp.filePath(QStringLiteral("korvel-test-running"));
    const QString starting = temp.filePath(QStringLiteral("korvel-test-starting"));
    ASSERT_TRUE(QDir().mkdir(running));
    ASSERT_TRUE(QDir().mkdir(starting));
    const int lock = ::open(QFile::encodeName(running + QStringLiteral("/.owner")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    EXPECT_EQ(runMaker(temp.path(), QStringLiteral("crash"), &output), -1) << output.toStdString();
    const QStringList afterCrash = entries(temp.path());
    EXPECT_EQ(afterCrash.size(), 3) << afterCrash.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(runMaker(temp.path(), QString(), &output), 0) << output.toStdString();
    EXPECT_EQ(entries(temp.path()),
              (QStringList{QStringLiteral("korvel-test-running"), QStringLiteral("korvel-test-starting")}));
    ::close(lock);
}
