/*
 * Runs closures in order on a private thread: each is posted as a queued call to a plain QObject
 * living there, so the thread's own event queue is the list of tasks, and the quit request goes
 * through it too.
 */
#include "KTSerialQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>

struct KTSerialQueue::Private {
    QString label;
    QThread thread;
    QObject* worker = nullptr;
};

KTSerialQueue::KTSerialQueue(const QString& label) : d(std::make_unique<Private>()) {
    d->label = label;
    d->thread.setObjectName(label);
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
    d->thread.start();
}

KTSerialQueue::~KTSerialQueue() {
    // Queued tasks run before the quit request, which is queued behind them.
    QMetaObject::invokeMethod(
        d->worker, [this]() { d->thread.quit(); }, Qt::QueuedConnection);
    d->thread.wait();
}

void KTSerialQueue::async(std::function<void()> task) {
    QMetaObject::invokeMethod(d->worker, std::move(task), Qt::QueuedConnection);
}

void KTSerialQueue::sync(const std::function<void()>& task) {
    // Waiting from the worker thread would block the very thread the task needs, so it runs in
    // place, ahead of tasks still queued.
    if (isCurrent()) {
        task();
        return;
    }
    QSemaphore done;
    // Capturing by reference holds because this frame stays until the task has released the
    // semaphore.
    QMetaObject::invokeMethod(
        d->worker,
        [&]() {
            task();
            done.release();
        },
        Qt::QueuedConnection);
    done.acquire();
}

QString KTSerialQueue::label() const {
    return d->label;
}
bool KTSerialQueue::isCurrent() const {
    return QThread::currentThread() == &d->thread;
}
