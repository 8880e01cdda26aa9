#include <QApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <KTAppExit.h>
#include <KTButtonStyle.h>
#include <KTFont.h>
#include <KTFreedMemory.h>

namespace {

// Fails each case of a suite whose set-up failed, which GoogleTest would report as skipped.
class SuiteSetUpFailures : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << "not run: the set-up of its suite failed (see above)";
    }
};

#if defined(__SANITIZE_ADDRESS__)
// The sanitized test tree: a report of either sanitizer fails the test that meets it. Leaks are
// not counted (Qt and the libraries below it keep caches until exit).
constexpr char kAddressSanitizerOptions[] = KORVEL_TEST_ASAN_OPTIONS;
constexpr char kUndefinedSanitizerOptions[] = "halt_on_error=1:print_stacktrace=1";

// The programs a test starts (the testbed, the app) run under the same options. Options already
// in the environment come after ours, so they win.
void passSanitizerOptionsOn(const char* name, const char* options) {
    QByteArray value(options);
    if (const QByteArray given = qgetenv(name); !given.isEmpty())
        value += ':' + given;
    qputenv(name, value);
}
#endif

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Weak: a program with options of its own (korvel_add_test's ASAN_OPTIONS) has its own
// definition, which adds them to these. Read while the sanitizer starts, before anything else.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return kAddressSanitizerOptions;
}
extern "C" const char* __ubsan_default_options() {
    return kUndefinedSanitizerOptions;
}
#endif

int main(int argc, char** argv) {
    // As the program does, so that what a case measures of the process is what the program takes.
    KTFreedMemory::giveBackAsFreed();
#if defined(__SANITIZE_ADDRESS__)
    passSanitizerOptionsOn("ASAN_OPTIONS", __asan_default_options());
    passSanitizerOptionsOn("UBSAN_OPTIONS", kUndefinedSanitizerOptions);
#endif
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
    // CTest counts a case as skipped when GoogleTest prints "[  SKIPPED ]", which it also does,
    // with nothing run, for the cases of a suite whose set-up failed (a testbed that did not
    // start). Such a case fails instead.
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteSetUpFailures);
    return RUN_ALL_TESTS();
}
