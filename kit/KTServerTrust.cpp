#include "KTServerTrust.h"

namespace {

struct KTServerTrustState {
    QString name;
    QList<QByteArray> files;
    QString host;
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

void KTServerTrust::setServerHost(const QString& host) {
    KTServerTrustState& state = trustState();
    const QString normalised = host.toLower();
    if (state.host == normalised)
        return;
    state.host = normalised;
    ++state.generation;
}

QString KTServerTrust::serverHost() {
    return trustState().host;
}

bool KTServerTrust::isServerHost(const QString& host) {
    const QString& own = trustState().host;
    return !own.isEmpty() && host.compare(own, Qt::CaseInsensitive) == 0;
}

quint64 KTServerTrust::generation() {
    return trustState().generation;
}
