// The helpers of TestSupport.h that ask GoogleTest about the running test, apart from the rest so
// that a program borrowing TestSupport.cpp without GoogleTest (a benchmark) links.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace KTTestSupport {

bool passesInANewProcess(QString* output) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return false;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    endWithTest(child);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(120000);
    *output = QString::fromLocal8Bit(child.readAll());
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           output->contains(QStringLiteral("[  PASSED  ] 1 test."));
}

} // namespace KTTestSupport
