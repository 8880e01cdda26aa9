/*
 * Shows one web document in a page. viewDidLoad first settles the address, then has the injected
 * maker build the web view, connects its signals and starts loading; a missing address or web view
 * ends in a failure notice instead. When the load succeeds, loadFinished fills in a missing title
 * and adjusts the document by script.
 */
#include "mine/KOInfoWebVC.h"
#include "widgets/KOPageLook.h"

#include "mine/KOWebDataStore.h"
#include "session/KOLoginUtil.h"
#include "session/KOServerEnvironment.h"
#include "widgets/KOView.h"
#include "widgets/KOWebView.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>

#include <QUrl>

KOInfoWebVC::KOInfoWebVC(QObject* parent) : KOInfoWebVC(&KOInfoWebVC::makeProfileWebView, parent) {}

// The maker decides which web view is built, so a caller can supply its own. It may be empty,
// which viewDidLoad handles like a missing web view.
KOInfoWebVC::KOInfoWebVC(WebViewMaker makeWebView, QObject* parent)
    : KOBaseViewController(parent), m_makeWebView(std::move(makeWebView)) {}

KOWebView* KOInfoWebVC::makeProfileWebView(QWidget* parent) {
    return KOWebView::create(parent, KOWebDataStore::storagePath(), KOWebDataStore::cachePath());
}

// Any other type gives an empty address.
QString KOInfoWebVC::documentAddress(int type) {
    if (type == InfoWebTypeUserAgreement)
        return KOServerEnvironment::documentAddress(QStringLiteral("userAgreement"),
                                                    QStringLiteral("user-agreement.html"));
    if (type == InfoWebTypePrivacyPolicy)
        return KOServerEnvironment::documentAddress(QStringLiteral("privacyPolicy"),
                                                    QStringLiteral("privacy-policy.html"));
    return QString();
}

void KOInfoWebVC::resolveDocument() {
    // An address that was already set and passes this check is kept, and the title is left alone
    // too.
    if (!KOLoginUtil::empytOrNullRemind(m_url, true) && !m_url.isEmpty())
        return;
    if (m_type == InfoWebTypeUserAgreement) {
        m_url = documentAddress(m_type);
        setTitle(KOLocalized(QStringLiteral("用户协议")));
    } else if (m_type == InfoWebTypePrivacyPolicy) {
        m_url = documentAddress(m_type);
        setTitle(KOLocalized(QStringLiteral("隐私政策")));
    }
}

void KOInfoWebVC::viewDidLoad() {
    KOBaseViewController::viewDidLoad();
    KOFillBackground(view(), Qt::white);
    resolveDocument();
    // No address to load (the server offers none over https), or no web engine to load it with
    // (its module missing, or it may not start here): say so rather than leave an empty page.
    if (!m_url.trimmed().isEmpty() && m_makeWebView)
        m_webView = m_makeWebView(view());
    // Covers a blank address, an empty maker and a maker that returned null. Nothing below may run
    // without a web view.
    if (!m_webView) {
        showLoadFailure(view());
        return;
    }
    // Connected before load is called, so that an early result is not missed.
    connect(m_webView, &KOWebView::loadSucceeded, this, [this] { loadFinished(true); });
    // A failed load shows the error as a toast and leaves the web view in place, unlike the blank
    // notice above.
    connect(m_webView, &KOWebView::loadFailed, this,
            [](const QString& error) { KPTipsUtil::showTips(error); });
    m_webView->load(QUrl(m_url));
    viewDidLayoutSubviews();
}

void KOInfoWebVC::showLoadFailure(QWidget* host) {
    KOView::showBlankWithMessage(host, KOLocalized(QStringLiteral("加载失败")));
    KPTipsUtil::showTips(KOLocalized(QStringLiteral("加载失败")));
}

void KOInfoWebVC::viewWillAppear(bool) {
    setPrefersNavigationBarHidden(false);
}

void KOInfoWebVC::viewDidLayoutSubviews() {
    if (m_webView)
        m_webView->setGeometry(view()->rect());
}

void KOInfoWebVC::loadFinished(bool ok) {
    if (!m_webView)
        return;
    if (!ok)
        return;
    // A title set earlier, such as the one from resolveDocument, wins over the document's own.
    if (title().isEmpty())
        setTitle(m_webView->documentTitle());
    // These styles belong to the loaded document and would be lost with it, so they are applied
    // after each successful load rather than once at creation.
    m_webView->runJavaScript(QStringLiteral("document.documentElement.style.webkitUserSelect='none'"));
    m_webView->runJavaScript(QStringLiteral("document.documentElement.style.webkitTouchCallout='none'"));
}
