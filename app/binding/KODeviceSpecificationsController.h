#pragma once

#include "mine/KOInfoWebVC.h"
#include "widgets/KOMineBaseController.h"
#include "widgets/KOPdfView.h"
#include "widgets/KOWebView.h"

#include <KTButton.h>

#include <QPointer>
#include <QString>
#include <QUrl>

class KOLoadingCover;

class QProgressBar;

// The current oven's manual. Only an http(s) address is opened: a web page is loaded directly in a
// web view. A PDF manual is downloaded once (from the app's own server through the HTTP module and
// its trust, from any other host, or where the server moves it, plainly, with nothing of the
// session), kept in the temporary folder under a name made from the whole address, and drawn by
// the PDF view (the web engine's viewer where the PDF module is missing); a visit while it
// downloads waits for that download, later visits show the kept copy. The page shows its spinner
// below its bar until the manual is drawn or has failed. A manual that could not be loaded (a
// failed download, a web page the engine could not load) keeps nothing and says so in the
// manual's place, in the app's language, with "重试" to load it again; the web engine's own error
// page is never shown. A page without a view to show the manual with says so too.
class KODeviceSpecificationsController : public KOMineBaseController {
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl)
public:
    using PdfViewMaker = std::function<KOPdfView*(QWidget* parent)>;

    explicit KODeviceSpecificationsController(QObject* parent = nullptr);
    // The web view from makeWebView and the PDF view from makePdfView instead (tests start no web
    // engine: without a maker the page goes on without that view, and shownUrl() tells what it
    // would show).
    explicit KODeviceSpecificationsController(KOInfoWebVC::WebViewMaker makeWebView,
                                              PdfViewMaker makePdfView = {}, QObject* parent = nullptr);
    ~KODeviceSpecificationsController() override;

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    KOWebView* webView() const { return m_webView; }
    KOPdfView* pdfView() const { return m_pdfView; }
    QProgressBar* progressView() const { return m_progressView; }
    // In the manual's place once it could not be loaded (else nullptr or hidden), and its button.
    QWidget* failureView() const { return m_failureView; }
    KTButton* retryButton() const { return m_retryButton; }
    // What the web view was last asked to show (also when tests run without a web engine).
    QUrl shownUrl() const { return m_shownUrl; }
    bool isDownloading() const { return m_downloading; }
    // Whether the spinner shows, until the manual is drawn or has failed.
    bool isLoading() const;

    // Whether the address names a PDF: its last path component contains ".pdf", any case.
    static bool isPdfAddress(const QString& address);
    // Where the copy of a PDF manual is kept: a hash of the whole address in the temporary
    // folder (two manuals of the same file name on different servers do not meet).
    static QString localPath(const QString& address);
    // Keeps a finished download at target when it is a whole PDF answered with HTTP 200: written
    // in full under another name, then renamed, so a half-written copy is never found later.
    static bool storeDownloadedPdf(const QString& downloaded, int httpStatus, const QString& target);

    void loadRequest(const QString& address);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // The web view, made with the first call; null when none can be made.
    KOWebView* ensureWebView();
    void show(const QUrl& url);
    void showPdf(const QString& path);
    void setLoading(bool loading);
    void loadFailed();
    void retry();
    static void downloadFromServer(const QUrl& remote, const QString& local);
    static void downloadPlainly(const QUrl& remote, const QString& local);
    // Ends the download of the copy at local for every page waiting on it.
    static void downloadEnded(const QString& local, bool stored);
    void downloadFinished(const QString& path, bool stored);
    void setProgress(int percent);

    KOInfoWebVC::WebViewMaker m_makeWebView;
    PdfViewMaker m_makePdfView;
    QString m_url;
    QPointer<KOWebView> m_webView;
    QPointer<KOPdfView> m_pdfView;
    bool m_webViewTried = false;
    // Over the manual's place while it loads.
    KOLoadingCover* m_loadingCover = nullptr;
    // In the web view's place when none could be made: holds the failure's blank view.
    QWidget* m_failedView = nullptr;
    // In the manual's place after it failed to load: what happened and the way to try again.
    QPointer<QWidget> m_failureView;
    QPointer<KTButton> m_retryButton;
    QProgressBar* m_progressView = nullptr;
    QUrl m_shownUrl;
    bool m_downloading = false;
};
