#pragma once

#include "session/KOObjectMapper.h"

#include <KPNetworkModule.h>
#include <KPNetworkRequest.h>

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <memory>

// The base of every REST request of the app: POST with a JSON body by default, and the rule that
// a request's parameters are its own properties. A subclass declares its parameters as
// Q_PROPERTYs (the property name is the wire key): a text that holds nothing is left out, an
// integer or boolean is always sent. The HTTP module's own property names are never sent.
class KONetworkBaseRequest : public KPNetworkRequest {
    Q_OBJECT
public:
    KONetworkBaseRequest();

    QJsonObject normalParams() const override;

    // The property names of the HTTP module's request description, read once from its class.
    static const QStringList& ignoredPropertyNames();

    // Sends the request through the shared module, keeping it alive until it completes (or is
    // refused). Returns the request identifier.
    static QString send(const std::shared_ptr<KPNetworkRequest>& request,
                        KPNetworkModule::CompletionBlock complete);

protected:
    // Property name -> wire key, for subclasses whose keys differ from their property names.
    virtual KOObjectMapper::KeyMap modelCustomPropertyMapper() const { return {}; }
};
