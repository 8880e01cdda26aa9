#include <gtest/gtest.h>

#include "KTCommand.h"

// A command whose work finishes only when the test says so, like a request in flight.
struct PendingWork {
    KTCommandSink<QString> sink;
    int started = 0;
    int cancelled = 0;
    KTCommand<int, QString>::Work work() {
        return [this](const int& input, KTCommandSink<QString> s) {
            ++started;
            sink = s;
            sink.sendValue(QStringLiteral("start %1").arg(input));
            return KTDisposable([this] { ++cancelled; });
        };
    }
};

TEST(CommandTest, RunsOneExecutionAtATimeAndReportsValuesErrorsAndExecuting) {
    PendingWork pending;
    KTCommand<int, QString> command(pending.work());
    std::vector<QString> values, errors;
    std::vector<bool> executing;
    KTDisposeBag bag;
    bag += command.values().subscribe([&](const QString& v) { values.push_back(v); });
    bag += command.errors().subscribe([&](const KTError& e) { errors.push_back(e.message); });
    bag += command.executing().subscribe([&](const bool& b) { executing.push_back(b); });

    EXPECT_TRUE(command.execute(1));
    EXPECT_FALSE(command.execute(2)); // refused while busy
    EXPECT_EQ(pending.started, 1);
    pending.sink.sendValue("done");
    pending.sink.sendCompleted();
    pending.sink.sendValue("late"); // after completion: dropped

    EXPECT_TRUE(command.execute(3));
    pending.sink.sendError({60004, "wrong code", {}});
    pending.sink.sendError({1, "second", {}});

    EXPECT_EQ(values, (std::vector<QString>{"start 1", "done", "start 3"}));
    EXPECT_EQ(errors, (std::vector<QString>{"wrong code"}));
    EXPECT_EQ(executing, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(pending.cancelled, 0);
}

TEST(CommandTest, DisabledCommandRefusesAndDestroyingACommandCancelsItsWork) {
    PendingWork pending;
    {
        KTCommand<int, QString> command(pending.work());
        KTObservable<bool> valid(false);
        command.setEnabledSignal(valid.signal());
        EXPECT_FALSE(command.execute(1));
        valid = true;
        EXPECT_TRUE(command.execute(1));
    }
    EXPECT_EQ(pending.started, 1);
    EXPECT_EQ(pending.cancelled, 1);
    pending.sink.sendValue("after the command is gone"); // must not crash
}

TEST(CommandTest, CancelEndsTheExecutionWithoutValueOrError) {
    PendingWork pending;
    KTCommand<int, QString> command(pending.work());
    int errors = 0;
    KTDisposable sub = command.errors().subscribe([&](const KTError&) { ++errors; });
    command.execute(1);
    command.cancel();
    EXPECT_EQ(pending.cancelled, 1);
    EXPECT_FALSE(command.executing().value());
    EXPECT_TRUE(command.execute(2));
    EXPECT_EQ(errors, 0);
}
