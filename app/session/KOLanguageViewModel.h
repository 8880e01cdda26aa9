#pragma once

#include "session/KONetworkBaseRequest.h"

#include <KTCommand.h>

#include <memory>

// Tells the server the user's language: PUT "/v1.0/users/lang/<code>" with the form field lang.
class KOModifyLanguageRequset : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString lang READ lang WRITE setLang)
public:
    explicit KOModifyLanguageRequset(const QString& language);
    QString lang() const { return m_lang; }
    void setLang(const QString& value) { m_lang = value; }

private:
    QString m_lang;
};

// The language page's server call.
class KOLanguageViewModel {
public:
    KOLanguageViewModel();
    ~KOLanguageViewModel();
    // Input: the language code; sends it back on success.
    KTCommand<QString, QString>& modifyLanguageCommand();

private:
    std::unique_ptr<KTCommand<QString, QString>> m_command;
};
