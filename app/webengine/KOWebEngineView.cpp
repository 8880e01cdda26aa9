#include "webengine/KOWebEngineView.h"

#include <KTNativePane.h>
#include <KTQtServerTrust.h>
#include <KTScheduler.h>
#include <KTServerTrust.h>

#include <QDir>
#include <QHash>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

// The engine's own scroll bar is a desktop one, a wide track with arrow buttons down the page's
// right edge. The app's pages scroll under a thin rounded indicator instead, and so do the
// documents: every document gets a style sheet of its own, adopted as the document is made, so
// that even a page that has not finished loading never shows the wide bar.
QWebEngineScript thinScrollIndicator() {
    static const char* const kStyle =
        "::-webkit-scrollbar{width:5px;height:5px;background:transparent}"
        "::-webkit-scrollbar-track,::-webkit-scrollbar-corner{background:transparent}"
        "::-webkit-scrollbar-button{display:none;width:0;height:0}"
        "::-webkit-scrollbar-thumb{background:rgba(0,0,0,0.35);"
        "border:1px solid transparent;border-radius:3px;background-clip:padding-box}";
    QWebEngineScript script;
    script.setName(QStringLiteral("korvel-thin-scroll-indicator"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(
        QStringLiteral("(function () {"
                       "  var sheet = new CSSStyleSheet();"
                       "  sheet.replaceSync('%1');"
                       "  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);"
                       "})();")
            .arg(QString::fromLatin1(kStyle)));
    return script;
}

// A profile and what it keeps: its folders, the pages made in it, and whether a purge retired it.
struct ProfileState {
    QString storagePath;
    QString cachePath;
    int pages = 0;
    bool retired = false;
};

// Every profile made in this run, and the one new views are made in (null after a purge until
// the next view). Kept on the heap for the whole run: pages may go after static destructors ran.
struct Profiles {
    QHash<QWebEngineProfile*, ProfileState> states;
    QWebEngineProfile* current = nullptr;
    int made = 0;
};

Profiles& profiles() {
    static auto* p = new Profiles;
    return *p;
}

// How long the engine may still write into a profile's folders after it is deleted.
constexpr int kSettleMs = 2000;

// Deletes a retired profile whose last page has gone, then removes its folders: nothing reads
// them any more, unless a profile made since uses the same ones.
void disposeProfile(QWebEngineProfile* profile) {
    const ProfileState state = profiles().states.take(profile);
    const auto removeFolders = [state]() {
        for (const ProfileState& other : std::as_const(profiles().states))
            if (other.storagePath == state.storagePath || other.cachePath == state.cachePath)
                return;
        QDir(state.storagePath).removeRecursively();
        QDir(state.cachePath).removeRecursively();
    };
    // On a later turn, so that the page that just went has left the engine completely. The
    // engine's own threads write the profile's last network state just after it goes, so the
    // folders are removed again a moment later.
    KTScheduler::runOnMain([profile, removeFolders]() {
        delete profile;
        removeFolders();
        KTScheduler::shared().after(kSettleMs, removeFolders);
    });
}

// A profile must outlive its pages: a retired one goes with the last of them.
void trackPage(QWebEnginePage* page, QWebEngineProfile* profile) {
    ++profiles().states[profile].pages;
    QObject::connect(page, &QObject::destroyed, [profile]() {
        auto it = profiles().states.find(profile);
        if (it == profiles().states.end())
            return;
        if (--it->pages == 0 && it->retired)
            disposeProfile(profile);
    });
}

void retireProfile(QWebEngineProfile* profile) {
    auto it = profiles().states.find(profile);
    if (it == profiles().states.end())
        return;
    it->retired = true;
    if (profiles().current == profile)
        profiles().current = nullptr;
    if (it->pages == 0)
        disposeProfile(profile);
}

// The profile for a new view on these folders: the current one, one retired on the same folders
// whose pages are still open (two profiles never share folders), or a new one.
QWebEngineProfile* profileFor(const QString& storagePath, const QString& cachePath) {
    Profiles& all = profiles();
    if (all.current && all.states.value(all.current).storagePath == storagePath)
        return all.current;
    if (all.current)
        retireProfile(all.current);
    for (auto it = all.states.begin(); it != all.states.end(); ++it) {
        if (it->storagePath == storagePath) {
            it->retired = false;
            all.current = it.key();
            return all.current;
        }
    }
    const QString name =
        all.made == 0 ? QStringLiteral("KorvelWeb") : QStringLiteral("KorvelWeb-%1").arg(all.made + 1);
    ++all.made;
    auto* profile = new QWebEngineProfile(name);
    profile->setPersistentStoragePath(storagePath);
    profile->setCachePath(cachePath);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    all.states.insert(profile, ProfileState{storagePath, cachePath});
    all.current = profile;
    return profile;
}
} // namespace

KOWebEngineView::KOWebEngineView(QWidget* parent, QWebEngineProfile* profile)
    : KOWebView(parent), m_pane(new KTNativePane(this)), m_view(new QWebEngineView(m_pane->content())) {
    // The engine draws through GL: in a native pane of its own, the app's window keeps its native
    // window, its place and the keyboard as the page comes and goes.
    auto* layout = new QVBoxLayout(m_pane->content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    auto* page = new KOWebEnginePage(profile, m_view);
    trackPage(page, profile);
    m_view->setPage(page);
    page->scripts().insert(thinScrollIndicator());
    page->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    // The app shows its own kept files (a downloaded manual) as local pages; none of them, nor a
    // local page planted anywhere else, may read other local files (the secret store among them).
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // No context menu on a long press: the documents are for reading only.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
        // A certificate the system does not know is taken only when it is the server's own,
        // the one the app's HTTPS clients trust, on the server's own host; a wrong host name or
        // any other fault is not.
        const QList<QSslCertificate> chain = error.certificateChain();
        if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && !chain.isEmpty() &&
            KTServerTrust::isServerHost(error.url().host()) &&
            KTQtServerTrust::serverCertificates().contains(chain.first())) {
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

qreal KOWebEngineView::zoomFactor() const {
    return m_view->zoomFactor();
}

void KOWebEngineView::setZoomFactor(qreal factor) {
    m_view->setZoomFactor(factor);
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
    m_pane->setGeometry(QRect(QPoint(), event->size()));
}

extern "C" Q_DECL_EXPORT KOWebView* korvel_webengine_create_view(QWidget* parent, const QString& storagePath,
                                                                 const QString& cachePath) {
    return new KOWebEngineView(parent, profileFor(storagePath, cachePath));
}

// Clears the current profile's cache, cookies and visited links and retires it: the engine has
// no call that empties the local storage and IndexedDB of a live profile, so later views get a
// new profile on the folders they ask for, and this one goes with its folders once its open
// pages have closed. False when there is no current profile.
extern "C" Q_DECL_EXPORT bool korvel_webengine_clear_data() {
    QWebEngineProfile* profile = profiles().current;
    if (!profile)
        return false;
    profile->clearHttpCache();
    profile->cookieStore()->deleteAllCookies();
    profile->clearAllVisitedLinks();
    retireProfile(profile);
    return true;
}
