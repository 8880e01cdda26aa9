#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <memory>

class KOQrDecoder;

// Decodes camera frames away from the main thread, one at a time with one decoder: a frame that
// arrives while the last one is still being read is skipped (the camera sends the next soon).
// Results come back on the thread that owns the worker.
class KOQrDecodeWorker : public QObject {
    Q_OBJECT
public:
    explicit KOQrDecodeWorker(QObject* parent = nullptr);
    ~KOQrDecodeWorker() override;

    // Starts reading the frame; false (and nothing happens) while a frame is being read.
    bool submit(const QImage& frame);
    bool isBusy() const { return m_busy; }

signals:
    void decoded(const QStringList& texts);

private:
    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    std::shared_ptr<KOQrDecoder> m_decoder;
    bool m_busy = false;
};
