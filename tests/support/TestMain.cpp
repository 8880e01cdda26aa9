#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

#include "TestSupport.h"

#include <KTAppExit.h>
#include <KTButtonStyle.h>
#include <KTFont.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings the app takes from the environment (the phone's size, the server to use) would
    // make results depend on the shell the suite runs from, e.g. one inside the testbed script:
    // tests that need them set them themselves.
    for (const char* name : {"KORVEL_PHONE", "KORVEL_ENV_FILE", "KORVEL_TESTBED_ENV"})
        qunsetenv(name);
    KTTestSupport::isolateStorage();
    // Pages with a web view start the web engine; its sandbox cannot start as root, which is how
    // containers and CI run the suite.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    // As the program does: network managers and threads left by the suites end before the
    // application object goes, so that a program that passed never crashes on its way out.
    const KTAppExit::Scope endsWork;
    QApplication::setApplicationName(QStringLiteral("KorvelOvenTests"));
    // As the program does, so that pages and pictures show the program's default face.
    KTFont::useAsApplicationDefault();
    KTButtonStyle::install();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // GoogleTest also prints "[  SKIPPED ]" for the cases of a suite whose set-up failed (a
    // testbed that did not start), and exits 1; CTest would count such a run as skipped by that
    // text. Only a run that passed with skipped cases and none run through says so in the words
    // CTest looks for (tests/CMakeLists.txt).
    const auto* unit = ::testing::UnitTest::GetInstance();
    if (status == 0 && unit->skipped_test_count() > 0 && unit->successful_test_count() == 0)
        std::printf("korvel-tests: skipped, nothing failed\n");
    return status;
}
