#include "webengine/KOWebEngineView.h"

#include <KTServerTrust.h>

#include <QResizeEvent>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// The page of an in-app web view: script alerts can be answered silently, and the app server's
// own certificate is trusted as the HTTP module trusts it (nothing beyond it).
class KOWebEnginePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    bool silentAlerts = false;

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override {
        if (!silentAlerts)
            QWebEnginePage::javaScriptAlert(origin, message);
    }
};

QPointer<QWebEngineProfile>& sharedProfile() {
    static QPointer<QWebEngineProfile> profile;
    return profile;
}
} // namespace

KOWebEngineView::KOWebEngineView(QWidget* parent, QWebEngineProfile* profile)
    : KOWebView(parent), m_view(new QWebEngineView(this)) {
    auto* page = new KOWebEnginePage(profile, m_view);
    m_view->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    // No context menu on a long press: the documents are for reading only.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
        // A certificate the system does not know is taken only when it is the server's own,
        // the one the app's HTTPS clients trust; a wrong host name or any other fault is not.
        const QList<QSslCertificate> chain = error.certificateChain();
        if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && !chain.isEmpty() &&
            KTServerTrust::serverCertificates().contains(chain.first())) {
            error.acceptCertificate();
            return;
        }
        error.rejectCertificate();
    });
    connect(m_view, &QWebEngineView::loadProgress, this, &KOWebView::loadProgress);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            emit loadSucceeded();
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            emit loadFailed(info.errorString());
    });
}

void KOWebEngineView::load(const QUrl& url) {
    m_view->load(url);
}

void KOWebEngineView::setScriptAlertsSilenced(bool silenced) {
    static_cast<KOWebEnginePage*>(m_view->page())->silentAlerts = silenced;
}

QString KOWebEngineView::documentTitle() const {
    return m_view->title();
}

void KOWebEngineView::runJavaScript(const QString& script) {
    m_view->page()->runJavaScript(script);
}

void KOWebEngineView::resizeEvent(QResizeEvent* event) {
    m_view->setGeometry(QRect(QPoint(), event->size()));
}

extern "C" Q_DECL_EXPORT KOWebView* korvel_webengine_create_view(QWidget* parent, const QString& storagePath,
                                                                 const QString& cachePath) {
    QPointer<QWebEngineProfile>& profile = sharedProfile();
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("KorvelWeb"));
        profile->setPersistentStoragePath(storagePath);
        profile->setCachePath(cachePath);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    }
    return new KOWebEngineView(parent, profile);
}

extern "C" Q_DECL_EXPORT bool korvel_webengine_clear_data() {
    QWebEngineProfile* profile = sharedProfile();
    if (!profile)
        return false;
    profile->clearHttpCache();
    profile->cookieStore()->deleteAllCookies();
    profile->clearAllVisitedLinks();
    return true;
}
