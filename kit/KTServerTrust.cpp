#include "KTServerTrust.h"

namespace {

struct KTServerTrustState {
    QString name;
    QList<QByteArray> files;
    quint64 generation = 0;
};

KTServerTrustState& trustState() {
    static KTServerTrustState state;
    return state;
}

} // namespace

void KTServerTrust::setServerCertificateFiles(const QString& name, const QList<QByteArray>& contents) {
    KTServerTrustState& state = trustState();
    state.name = name;
    if (state.files == contents)
        return;
    state.files = contents;
    ++state.generation;
}

QString KTServerTrust::serverCertificateName() {
    return trustState().name;
}

QList<QByteArray> KTServerTrust::serverCertificateFiles() {
    return trustState().files;
}

quint64 KTServerTrust::generation() {
    return trustState().generation;
}
