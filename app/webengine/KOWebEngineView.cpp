#include "webengine/KOWebEngineView.h"

#include <QResizeEvent>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
QPointer<QWebEngineProfile>& sharedProfile() {
    static QPointer<QWebEngineProfile> profile;
    return profile;
}
} // namespace

KOWebEngineView::KOWebEngineView(QWidget* parent, QWebEngineProfile* profile)
    : KOWebView(parent), m_view(new QWebEngineView(this)) {
    auto* page = new QWebEnginePage(profile, m_view);
    m_view->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    // No context menu on a long press: the documents are for reading only.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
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
