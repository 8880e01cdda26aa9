/*
 * Turns a request object into its JSON parameters and sends it. normalParams reads the properties
 * through Qt's meta-object, so a subclass only has to declare them, and send ties the request's
 * lifetime to its completion block.
 */
#include "session/KONetworkBaseRequest.h"

#include <QJsonValue>
#include <QMetaProperty>
#include <QSet>

KONetworkBaseRequest::KONetworkBaseRequest() {
    setRequestMethod(RequestMethodPost);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
}

const QStringList& KONetworkBaseRequest::ignoredPropertyNames() {
    static const QStringList names = []() {
        QStringList list;
        const QMetaObject& meta = KPNetworkRequest::staticMetaObject;
        // Starting at propertyOffset leaves out what QObject declares, such as objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            list.append(QString::fromLatin1(meta.property(i).name()));
        return list;
    }();
    return names;
}

QJsonObject KONetworkBaseRequest::normalParams() const {
    static const QSet<QString> ignored(ignoredPropertyNames().begin(), ignoredPropertyNames().end());
    // The walk already stops before the module's class; the ignored set matters when a subclass
    // declares one of those names again.
    const QVariantMap dictionary = KOObjectMapper::toDictionary(this, modelCustomPropertyMapper(),
                                                                &KPNetworkRequest::staticMetaObject, ignored);
    QJsonObject params;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        params.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return params;
}

QString KONetworkBaseRequest::send(const std::shared_ptr<KPNetworkRequest>& request,
                                   KPNetworkModule::CompletionBlock complete) {
    if (!request)
        return QString();
    // The module gets a bare pointer, so the shared pointer captured in the block is what keeps
    // the request alive.
    return KPNetworkModule::shareModule()->sendRequest(
        request.get(), [request, complete = std::move(complete)](const KPNetworkResponse& response) {
            if (complete)
                complete(response);
        });
}
