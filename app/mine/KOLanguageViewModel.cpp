/*
 * Tells the server which language was chosen and keeps the choice stored until the server has
 * taken it. A new code is written to the user defaults first and then sent by one sender that
 * lives outside the pages. Success removes the stored code; failure leaves it for another try when
 * the network returns. That retry goes through syncPendingLanguage, which sends only for a
 * signed-in user.
 */
#include "mine/KOLanguageViewModel.h"

#include "session/KORequestWork.h"
#include "session/KOUserInfo.h"

#include <KTLog.h>
#include <KTReachability.h>
#include <KTUserDefaults.h>

#include <QUrl>

KOModifyLanguageRequset::KOModifyLanguageRequset(const QString& language) : m_lang(language) {
    // The code comes from the page's fixed table; it is still encoded as one path segment.
    setRequestURL(
        QStringLiteral("/v1.0/users/lang/%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(language))));
    setRequestMethod(RequestMethodPut);
    setRequestContenType(RequestContentTypeForm);
    setRequestSerializer(RequestSerializerTypeJson);
}

const QString KOLanguageViewModel::PendingLanguageKey = QStringLiteral("KOLanguagePendingSync");

QString KOLanguageViewModel::pendingLanguage() {
    return KTUserDefaults::standard().string(PendingLanguageKey);
}

namespace {
// Hands out the pointer itself, so syncLanguage can fill it and isSyncingLanguage can look without
// making a sender.
KOLanguageViewModel*& koLanguageSender() {
    static KOLanguageViewModel* sender = nullptr;
    return sender;
}
} // namespace

bool KOLanguageViewModel::isSyncingLanguage() {
    return koLanguageSender() && koLanguageSender()->modifyLanguageCommand().executing().value();
}

void KOLanguageViewModel::syncLanguage(const QString& code) {
    if (code.isEmpty())
        return;
    // Stored before sending, so the choice outlives a failed request.
    KTUserDefaults::standard().setObject(PendingLanguageKey, code);
    // Not tied to any page: the language change rebuilds the pages that asked for it.
    static KOLanguageViewModel* sender = koLanguageSender() = [] {
        auto* model = new KOLanguageViewModel;
        static KTDisposeBag bag;
        bag += model->modifyLanguageCommand().values().subscribe([](const QString& taken) {
            // An answer for an older code must not remove a newer one: if "en" is taken while "de"
            // is stored, "de" stays.
            if (pendingLanguage() == taken)
                KTUserDefaults::standard().removeObject(PendingLanguageKey);
        });
        bag += model->modifyLanguageCommand().errors().subscribe([](const KTError& error) {
            KTLog::warning(
                QStringLiteral("mine"),
                QStringLiteral("language not taken by the server, kept for later: %1").arg(error.domain));
            // Once the network is back the stored code goes again; otherwise at the next start.
            static QMetaObject::Connection waiting;
            // One wait is enough however many requests fail, since the resend reads the code
            // stored at that moment.
            if (waiting)
                return;
            waiting = QObject::connect(&KTReachability::shared(), &KTReachability::statusChanged, [](int) {
                if (!KTReachability::shared().isReachable())
                    return;
                // Disconnected and cleared before the resend, so that a new failure can wait
                // again.
                QObject::disconnect(waiting);
                waiting = {};
                syncPendingLanguage();
            });
        });
        return model;
    }();
    // A run still under way for an earlier code is given up in favour of this one.
    sender->modifyLanguageCommand().cancel();
    sender->modifyLanguageCommand().execute(code);
}

void KOLanguageViewModel::syncPendingLanguage() {
    const QString code = pendingLanguage();
    if (!code.isEmpty() && KOUserInfo::isLogin())
        syncLanguage(code);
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
                    // The code itself is the value, which lets the subscriber compare it with the
                    // stored one.
                    sink.sendValue(code);
                    sink.sendCompleted();
                });
            });
    }
    return *m_command;
}
