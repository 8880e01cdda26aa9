#include "binding/KOQrDecodeWorker.h"

#include "binding/KOQrDecoder.h"

#include <KTAppExit.h>

KOQrDecodeWorker::KOQrDecodeWorker(QObject* parent)
    : QObject(parent), m_decoder(std::make_shared<KOQrDecoder>()) {
    m_thread.setObjectName(QStringLiteral("qr-decode"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    // A page still on the screen when the program quits keeps its worker: the thread ends with
    // the program's other work, not after the application object.
    KTAppExit::add(this, [this] {
        m_thread.quit();
        m_thread.wait();
    });
}

KOQrDecodeWorker::~KOQrDecodeWorker() {
    // The frame being read finishes first; its answer is dropped with this object.
    m_thread.quit();
    m_thread.wait();
}

bool KOQrDecodeWorker::submit(const QImage& frame) {
    if (m_busy)
        return false;
    m_busy = true;
    const std::shared_ptr<KOQrDecoder> decoder = m_decoder;
    QMetaObject::invokeMethod(m_context, [decoder, frame, owner = this] {
        const QStringList texts = decoder->scan(frame);
        // The owner outlives this call (its destructor waits for the thread); an answer still
        // queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            owner,
            [owner, texts] {
                owner->m_busy = false;
                emit owner->decoded(texts);
            },
            Qt::QueuedConnection);
    });
    return true;
}
