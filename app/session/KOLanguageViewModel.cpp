/*
 * Builds the PUT request that carries a language code and wraps it in a command. The command is
 * created on first use and then kept, so subscriptions, executions and cancels made through one
 * view model reach the same object. Each run sends a new request and ends in either an error or
 * the code followed by completion.
 */
#include "session/KOLanguageViewModel.h"

#include "session/KORequestWork.h"

#include <QUrl>

KOModifyLanguageRequset::KOModifyLanguageRequset(const QString& language) : m_lang(language) {
    // The code comes from the page's fixed table; it is still encoded as one path segment.
    setRequestURL(
        QStringLiteral("/v1.0/users/lang/%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(language))));
    setRequestMethod(RequestMethodPut);
    setRequestContenType(RequestContentTypeForm);
    setRequestSerializer(RequestSerializerTypeJson);
}

KOLanguageViewModel::KOLanguageViewModel() = default;
KOLanguageViewModel::~KOLanguageViewModel() = default;

KTCommand<QString, QString>& KOLanguageViewModel::modifyLanguageCommand() {
    if (!m_command) {
        m_command = std::make_unique<KTCommand<QString, QString>>(
            [](const QString& code, KTCommandSink<QString> sink) {
                auto request = std::make_shared<KOModifyLanguageRequset>(code);
                request->setLang(code);
                return KORequestWork::send(request, [sink, code](const KPNetworkResponse& response) {
                    if (!response.isSuccess()) {
                        sink.sendError(KORequestWork::errorOf(response));
                        return;
                    }
                    // The value is the code this run was given, not one read from the response, so
                    // subscribers can compare it with their stored choice.
                    sink.sendValue(code);
                    sink.sendCompleted();
                });
            });
    }
    return *m_command;
}
