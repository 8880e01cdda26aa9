#include "binding/KODeviceSpecificationsController.h"

#include "widgets/KOLoadingCover.h"
#include "widgets/KOPageLook.h"
#include "widgets/KOView.h"
#include "widgets/KOWebView.h"
#include "widgets/KPTipsUtil.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkModule.h>
#include <KTButton.h>
#include <KTFileDownload.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTPaths.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>

namespace {
// A PDF file starts with this, whatever the server calls it.
const QByteArray kSpecificationsPdfMagic = QByteArrayLiteral("%PDF-");
constexpr int kDownloadTimeoutSeconds = 60;

// The pages waiting on each download that runs, by the path of the copy it makes: a page opened
// again while its manual still downloads waits for that download instead of starting another.
QHash<QString, QList<QPointer<KODeviceSpecificationsController>>>& runningDownloads() {
    static QHash<QString, QList<QPointer<KODeviceSpecificationsController>>> running;
    return running;
}

} // namespace

bool KODeviceSpecificationsController::storeDownloadedPdf(const QString& downloaded, int httpStatus,
                                                          const QString& target) {
    if (httpStatus != 200)
        return false;
    QFile in(downloaded);
    if (!in.open(QIODevice::ReadOnly) || in.peek(kSpecificationsPdfMagic.size()) != kSpecificationsPdfMagic)
        return false;
    KTPaths::makePrivatePath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    KTPaths::makePrivate(out);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

KODeviceSpecificationsController::KODeviceSpecificationsController(QObject* parent)
    : KODeviceSpecificationsController(&KOInfoWebVC::makeProfileWebView, &KOPdfView::create, parent) {}

KODeviceSpecificationsController::KODeviceSpecificationsController(KOInfoWebVC::WebViewMaker makeWebView,
                                                                   PdfViewMaker makePdfView, QObject* parent)
    : KOMineBaseController(parent), m_makeWebView(std::move(makeWebView)),
      m_makePdfView(std::move(makePdfView)) {
    setHidesBottomBarWhenPushed(true);
}

// A download still running when the page goes is kept all the same for the next visit.
KODeviceSpecificationsController::~KODeviceSpecificationsController() = default;

bool KODeviceSpecificationsController::isPdfAddress(const QString& address) {
    const QString path = QUrl(address).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return last.contains(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString KODeviceSpecificationsController::localPath(const QString& address) {
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex();
    return KTPaths::temporary() + QStringLiteral("/manuals/") + QString::fromLatin1(hash) +
           QStringLiteral(".pdf");
}

void KODeviceSpecificationsController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("智能烤箱_说明书")));
    view()->setObjectName(QStringLiteral("deviceSpecificationsPage"));
    KOFillBackground(view(), Qt::white);
    m_progressView = new QProgressBar(view());
    m_progressView->setObjectName(QStringLiteral("manualProgress"));
    m_progressView->setRange(0, 100);
    m_progressView->setTextVisible(false);
    m_progressView->setStyleSheet(QStringLiteral("QProgressBar { background: transparent; border: none; }"
                                                 "QProgressBar::chunk { background: #333333; }"));
    m_progressView->hide();
    m_loadingCover = new KOLoadingCover(view());
    // A web page goes to the web view; a PDF waits for its copy and is drawn by the PDF view, or
    // by the web view where the page has no PDF view to make.
    const bool web = !isPdfAddress(m_url) || !m_makePdfView;
    if (web && m_makeWebView && !ensureWebView()) {
        // No web engine to show the manual with (its module missing, or it may not start here):
        // the page says so below its bar, as the document page does, and fetches nothing.
        m_failedView = new QWidget(view());
        viewDidLayoutSubviews();
        KOInfoWebVC::showLoadFailure(m_failedView);
        return;
    }
    viewDidLayoutSubviews();
    loadRequest(m_url);
}

KOWebView* KODeviceSpecificationsController::ensureWebView() {
    if (m_webViewTried || !m_makeWebView)
        return m_webView;
    m_webViewTried = true;
    m_webView = m_makeWebView(view());
    if (!m_webView)
        return nullptr;
    m_webView->setObjectName(QStringLiteral("manualWebView"));
    m_webView->setScriptAlertsSilenced(true);
    connect(m_webView, &KOWebView::loadProgress, this, [this](int percent) { setProgress(percent); });
    connect(m_webView, &KOWebView::loadSucceeded, this, [this] { setLoading(false); });
    connect(m_webView, &KOWebView::loadFailed, this, [this](const QString& error) {
        KTLog::info(QStringLiteral("manual"), QStringLiteral("加载失败 %1").arg(error));
        loadFailed();
    });
    m_webView->show();
    viewDidLayoutSubviews();
    return m_webView;
}

void KODeviceSpecificationsController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (!m_progressView)
        return;
    const QRect content(0, barHeight(), view()->width(), std::max(0, view()->height() - barHeight()));
    for (QWidget* part : {static_cast<QWidget*>(m_webView), static_cast<QWidget*>(m_pdfView), m_failedView,
                          static_cast<QWidget*>(m_failureView), static_cast<QWidget*>(m_loadingCover)})
        if (part)
            part->setGeometry(content);
    if (m_failureView && m_retryButton) {
        const QSize button(std::min(content.width() - 64, 200), 50);
        m_retryButton->setGeometry((content.width() - button.width()) / 2, content.height() / 2 + 40,
                                   button.width(), button.height());
    }
    m_loadingCover->raise();
    m_progressView->setGeometry(0, content.top(), content.width(), 2);
    m_progressView->raise();
}

bool KODeviceSpecificationsController::isLoading() const {
    return m_loadingCover && m_loadingCover->isLoading();
}

void KODeviceSpecificationsController::setLoading(bool loading) {
    if (!m_loadingCover)
        return;
    if (!loading) {
        m_loadingCover->stop();
        return;
    }
    m_loadingCover->start();
    m_progressView->raise();
}

void KODeviceSpecificationsController::setProgress(int percent) {
    if (percent >= 100) {
        m_progressView->setValue(0);
        m_progressView->hide();
        return;
    }
    m_progressView->setValue(percent);
    m_progressView->show();
    m_progressView->raise();
}

void KODeviceSpecificationsController::show(const QUrl& url) {
    m_shownUrl = url;
    if (ensureWebView()) {
        m_webView->load(url);
        return;
    }
    // No view to show it with: nothing will draw.
    setLoading(false);
    if (m_makeWebView && !m_failedView) {
        // The web engine could not be made: say so below the bar rather than leave the page white.
        m_failedView = new QWidget(view());
        viewDidLayoutSubviews();
        m_failedView->show();
        KOInfoWebVC::showLoadFailure(m_failedView);
    }
}

void KODeviceSpecificationsController::showPdf(const QString& path) {
    if (!m_pdfView && m_makePdfView) {
        m_pdfView = m_makePdfView(view());
        if (m_pdfView) {
            m_pdfView->setObjectName(QStringLiteral("manualPdfView"));
            // The spinner goes once the pages in view are drawn.
            connect(m_pdfView, &KOPdfView::drawn, this, [this] { setLoading(false); });
            m_pdfView->show();
            viewDidLayoutSubviews();
        }
    }
    if (!m_pdfView) {
        // No PDF module here: the web engine's own viewer shows it.
        show(QUrl::fromLocalFile(path));
        return;
    }
    m_shownUrl = QUrl::fromLocalFile(path);
    if (!m_pdfView->load(path))
        loadFailed();
}

void KODeviceSpecificationsController::loadFailed() {
    setLoading(false);
    m_progressView->setValue(0);
    m_progressView->hide();
    // The engine's own error page (in its own language and look) stays out of sight: the page
    // says what happened in the manual's place and offers to load it again.
    if (m_webView)
        m_webView->hide();
    if (m_pdfView)
        m_pdfView->hide();
    if (!m_failureView) {
        m_failureView = new QWidget(view());
        m_failureView->setObjectName(QStringLiteral("manualFailure"));
        KOFillBackground(m_failureView, Qt::white);
        KOView::showBlankWithMessage(m_failureView, KOLocalized(QStringLiteral("说明书加载失败")));
        auto* button = new KTButton(KOLocalized(QStringLiteral("重试")), m_failureView);
        button->setObjectName(QStringLiteral("manualRetryBtn"));
        button->setTitleColor(Qt::white);
        button->setTitleFont(KTFont::medium(18));
        button->setBackgroundColor(QColor(0xff, 0x3f, 0x00));
        button->setCornerRadius(12);
        connect(button, &QAbstractButton::clicked, this, [this] { retry(); });
        m_retryButton = button;
    }
    m_failureView->show();
    m_failureView->raise();
    viewDidLayoutSubviews();
    KPTipsUtil::showTips(KOLocalized(QStringLiteral("加载失败")), view());
}

void KODeviceSpecificationsController::retry() {
    if (m_failureView)
        m_failureView->hide();
    if (m_webView)
        m_webView->show();
    if (m_pdfView)
        m_pdfView->show();
    loadRequest(m_url);
}

void KODeviceSpecificationsController::loadRequest(const QString& address) {
    const QUrl remote(address.trimmed());
    if (address.trimmed().isEmpty() || !remote.isValid())
        return;
    // The address comes from the server: only a web address is shown (a local file, or any
    // other scheme, is not; it fails as a page that cannot be loaded does). A PDF is kept.
    const QString scheme = remote.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        KTLog::info(QStringLiteral("manual"), QStringLiteral("加载失败 %1").arg(scheme));
        return;
    }
    setLoading(true);
    if (!isPdfAddress(address)) {
        show(remote);
        return;
    }
    const QString local = localPath(address);
    if (QFileInfo(local).isFile()) {
        showPdf(local);
        return;
    }
    m_downloading = true;
    const bool running = runningDownloads().contains(local);
    runningDownloads()[local].append(this);
    if (running)
        return;
    // A PDF on the app's own server comes through the HTTP module (and its trust). The module
    // speaks for the session: its requests carry the session's headers, which no other host is
    // to see, and a refusal it gets ends the session, which no other host may do. A PDF
    // anywhere else is fetched plainly.
    const QUrl server(KPNetworkConfigure::shareInstance()->generalServer());
    const bool ownServer = remote.scheme() == QLatin1String("https") &&
                           remote.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
                           remote.port(443) == server.port(443);
    if (ownServer)
        downloadFromServer(remote, local);
    else
        downloadPlainly(remote, local);
}

void KODeviceSpecificationsController::downloadFromServer(const QUrl& remote, const QString& local) {
    KPNetworkRequest request;
    request.setBaseURL(remote.toString(QUrl::FullyEncoded));
    request.setRequestURL(QString());
    request.setRequestMethod(RequestMethodGet);
    request.setReqeustTimeoutInterval(kDownloadTimeoutSeconds);
    auto stored = std::make_shared<bool>(false);
    const QString id = KPNetworkModule::shareModule()->sendRequest(
        &request,
        [stored, local](const QUrl& temporary, int httpStatus) {
            *stored = storeDownloadedPdf(temporary.toLocalFile(), httpStatus, local);
            // The download itself is not kept: the copy (if any) is all that stays.
            QFile::remove(temporary.toLocalFile());
            return temporary;
        },
        {},
        [stored, local](const KPNetworkResponse& response) {
            // The module follows no redirect off the app's server: a manual the server keeps
            // elsewhere is fetched from there plainly, but never from HTTPS down to HTTP.
            const QUrl moved(response.error()
                                 .userInfo()
                                 .value(QString::fromLatin1(KPNetworkError::FailingURLKey))
                                 .toString());
            if (!*stored && moved.isValid() && moved.scheme() == QLatin1String("https")) {
                downloadPlainly(moved, local);
                return;
            }
            downloadEnded(local, *stored);
        });
    if (id.isNull())
        downloadEnded(local, false);
}

void KODeviceSpecificationsController::downloadPlainly(const QUrl& remote, const QString& local) {
    // Kept even when the page has gone meanwhile, for the next visit.
    KTFileDownload::fetch(remote, kDownloadTimeoutSeconds * 1000, [local](const QString& file, int status) {
        downloadEnded(local, !file.isEmpty() && storeDownloadedPdf(file, status, local));
    });
}

void KODeviceSpecificationsController::downloadEnded(const QString& local, bool stored) {
    const QList<QPointer<KODeviceSpecificationsController>> pages = runningDownloads().take(local);
    for (const QPointer<KODeviceSpecificationsController>& page : pages)
        if (page)
            page->downloadFinished(local, stored);
}

void KODeviceSpecificationsController::downloadFinished(const QString& path, bool stored) {
    m_downloading = false;
    if (!stored) {
        loadFailed();
        return;
    }
    showPdf(path);
}
