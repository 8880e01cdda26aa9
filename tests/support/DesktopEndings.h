#pragma once

// The ways a desktop and a person end a program with signals: a logout or a shutdown (SIGTERM),
// Ctrl+C in a terminal (SIGINT), the terminal closing (SIGHUP), and those sent again in quick
// succession, as an impatient person or a session ending on a program already quitting does. For
// the tests that end a real program and check that it ends as a closed window ends it.
#include <QList>
#include <QString>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <thread>

struct DesktopEnding {
    const char* name;
    QList<int> sent; // one after another
    int gapMs = 0;   // between two of them

    // Sends them to the process. The gap is the person's: the test's thread waits it out without
    // the program's help, as the program's own loop may be what the next signal races.
    void sendTo(qint64 pid) const {
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            ::kill(pid_t(pid), sent[i]);
        }
    }
};

inline const QList<DesktopEnding>& desktopEndings() {
    static const QList<DesktopEnding> endings = {
        {"SIGTERM", {SIGTERM}},
        {"SIGINT", {SIGINT}},
        {"SIGHUP", {SIGHUP}},
        {"SIGTERMTwice30msApart", {SIGTERM, SIGTERM}, 30},
        {"SIGINTTwice30msApart", {SIGINT, SIGINT}, 30},
        {"SIGTERMThenSIGINT30msApart", {SIGTERM, SIGINT}, 30},
        {"SIGHUPThenSIGTERM30msApart", {SIGHUP, SIGTERM}, 30},
        {"SIGINTThreeTimes30msApart", {SIGINT, SIGINT, SIGINT}, 30},
    };
    return endings;
}

// The row of that name; the first row when none has it (the caller's test then names the wrong row).
inline const DesktopEnding& desktopEnding(const char* name) {
    for (const DesktopEnding& ending : desktopEndings())
        if (std::string(ending.name) == name)
            return ending;
    return desktopEndings().front();
}

// GoogleTest's name of a row, and how a failure names it.
inline std::string desktopEndingName(const DesktopEnding& ending) {
    return ending.name;
}
inline void PrintTo(const DesktopEnding& ending, std::ostream* out) {
    *out << ending.name;
}
