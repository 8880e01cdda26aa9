#pragma once

#include <QObject>
#include <functional>

// What has to end before the application object goes. Qt's TLS back end, its event dispatchers
// and its thread pools go with QCoreApplication: a network manager (its replies, its own HTTP
// thread) or a thread of ours still at work then runs against a torn-down library and takes the
// process down on its way out, after everything else went well. Owners register how to end
// theirs; every program's main runs them while its application object still exists (a Scope
// made right after that object).
class KTAppExit {
public:
    // end runs on the main thread at every run() for as long as owner lives (without an owner:
    // for the whole program), the newest first.
    static void add(QObject* owner, std::function<void()> end);
    // Main thread only. Steps registered while it runs wait for the next run.
    static void run();

    // Calls run() when it goes. Made right after the application object, it ends the program's
    // work before that object goes, whichever way main returns.
    class Scope {
    public:
        Scope() = default;
        ~Scope() { run(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};
