#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// Tests write documents as JSON text, the form they arrive in, so numbers keep the exact kind
// (integer, fraction, boolean) the wire gives them.
inline QJsonObject jsonObject(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A single JSON value written as text (wrapped, since a document must be an object).
inline QJsonValue jsonValue(const char* text) {
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + text + "}").object().value(QLatin1String("v"));
}
