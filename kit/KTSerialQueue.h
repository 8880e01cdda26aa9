#pragma once

#include <QString>
#include <functional>
#include <memory>

// Work that must stay in order off the main thread: one worker thread per queue, tasks run
// one at a time in the order they were queued. Destroying the queue finishes queued tasks.
class KTSerialQueue {
public:
    explicit KTSerialQueue(const QString& label);
    ~KTSerialQueue();
    KTSerialQueue(const KTSerialQueue&) = delete;
    KTSerialQueue& operator=(const KTSerialQueue&) = delete;

    void async(std::function<void()> task);
    // Runs task on the queue and waits for it (never call from the queue itself).
    void sync(const std::function<void()>& task);
    QString label() const;
    bool isCurrent() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
