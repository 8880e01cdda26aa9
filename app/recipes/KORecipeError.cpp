/*
 * Turns a failed response into a KTError, choosing text and code independently: the response's
 * text can go with fallbackCode.
 */
#include "recipes/KORecipeError.h"

#include <QJsonObject>

KTError KORecipeError::of(const KPNetworkResponse& response, const QString& fallbackText, int fallbackCode) {
    // Content that is no object, or a missing msg, gives an empty string here.
    const QString msg = response.content().toObject().value(QStringLiteral("msg")).toString();
    KTError error;
    error.domain = !response.error().domain().isEmpty() ? response.error().domain()
                   : !msg.isEmpty()                     ? msg
                                                        : fallbackText;
    error.code = response.error().code() != 0 ? static_cast<int>(response.error().code()) : fallbackCode;
    error.message = error.domain;
    return error;
}
