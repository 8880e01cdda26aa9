// The desktop's signals taken over for a quit that ends as a closed window does. Each case runs in
// a process of its own (a death test), since the signals' handling lasts for the whole process.
#include <KTTerminationSignals.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <unistd.h>

namespace {

struct Sent {
    const char* name;
    QList<int> sent;
};
void PrintTo(const Sent& sent, std::ostream* out) {
    *out << sent.name;
}

// In the case's own process: takes the signals over, sends them to itself and runs the event
// loop until the quit is asked for. Ends the process with code 2 when it never is.
int askedAfter(const QList<int>& sent, unsigned tidyBoundSeconds = KTTerminationSignals::TidyBoundSeconds) {
    static int asked = 0;
    asked = 0;
    if (!KTTerminationSignals::install([] { ++asked; }, tidyBoundSeconds))
        std::_Exit(5);
    for (const int signal : sent) {
        ::raise(signal);
        // The handler only tells the loop: the quit runs from the loop, never inside it.
        if (asked != 0)
            std::_Exit(3);
    }
    if (!KTTestSupport::waitUntil([] { return asked > 0; }, 10000))
        std::_Exit(2);
    return asked;
}

} // namespace

class TerminationSignalsAsked : public ::testing::TestWithParam<Sent> {};

// Every signal a desktop sends asks for the quit from the event loop, and none ends the process,
// however many come while the loop runs.
TEST_P(TerminationSignalsAsked, EachSignalAsksForTheQuitFromTheLoopAndNoneEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int asked = askedAfter(GetParam().sent);
            std::fprintf(stderr, "asked %d\n", asked);
            std::_Exit(asked >= 1 && asked <= int(GetParam().sent.size()) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "asked");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsAsked,
                         ::testing::Values(Sent{"SIGTERM", {SIGTERM}}, Sent{"SIGINT", {SIGINT}},
                                           Sent{"SIGHUP", {SIGHUP}}, Sent{"SIGTERMTwice", {SIGTERM, SIGTERM}},
                                           Sent{"SIGINTThrice", {SIGINT, SIGINT, SIGINT}},
                                           Sent{"SIGHUPThenSIGTERM", {SIGHUP, SIGTERM}}),
                         [](const ::testing::TestParamInfo<Sent>& info) {
                             return std::string(info.param.name);
                         });

// A signal that comes after the loop ended, while the quit gives back what it holds, is only
// counted: the quit goes on to its release, and there the process ends at once, with code 0.
TEST(TerminationSignals, ALaterSignalHurriesTheQuitOnlyOnceItHasReleasedWhatItHolds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QList<QList<int>> laterRows = {{SIGTERM}, {SIGINT, SIGHUP}};
    for (const QList<int>& later : laterRows) {
        SCOPED_TRACE(later.size());
        EXPECT_EXIT(
            {
                askedAfter({SIGTERM});
                // The loop has ended: what follows is the quit's own work.
                for (const int signal : later)
                    ::raise(signal);
                std::fprintf(stderr, "still releasing\n");
                KTTerminationSignals::released();
                std::fprintf(stderr, "not hurried\n");
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "still releasing\n$");
    }
}

// Once what the quit holds is released, the next signal ends the process at once with code 0,
// whoever started the quit: a signal, or a closed window (no signal).
TEST(TerminationSignals, ASignalAfterTheReleaseEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "quit by a signal" : "quit by a closed window");
        EXPECT_EXIT(
            {
                if (bySignal)
                    askedAfter({SIGINT});
                else if (!KTTerminationSignals::install([] {}))
                    std::_Exit(5);
                KTTerminationSignals::released();
                std::fprintf(stderr, "tidying up\n");
                ::raise(SIGHUP);
                std::fprintf(stderr, "the signal was lost\n");
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "tidying up\n$");
    }
}

// What the quit does after its release is bounded: a step that never ends (here, a sleep far
// longer than the bound) is cut when the bound runs out, with code 1 and a line that says so.
TEST(TerminationSignals, AQuitThatHangsAfterItsReleaseEndsWhenItsBoundRunsOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            askedAfter({SIGTERM}, 1);
            KTTerminationSignals::released();
            std::fprintf(stderr, "tidying up\n");
            ::sleep(30);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "tidying up\n.*did not end in its time");
}
