#pragma once

#include "widgets/KOBaseViewController.h"
#include "widgets/KOWebView.h"

#include <QPointer>
#include <QString>
#include <functional>

enum InfoWebType : int { InfoWebTypeUserAgreement = 0, InfoWebTypePrivacyPolicy = 1 };

// Shows the user agreement, the privacy policy or any address it is given, in a web view that
// is made only when the page loads (the web engine starts with the first such page).
class KOInfoWebVC : public KOBaseViewController {
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType)
    Q_PROPERTY(QString url READ url WRITE setUrl)
public:
    // Makes the page's web view on parent; when nothing is made (no web engine) the page says it
    // failed to load.
    using WebViewMaker = std::function<KOWebView*(QWidget* parent)>;
    // The web view of the app's own web profile.
    static KOWebView* makeProfileWebView(QWidget* parent);

    explicit KOInfoWebVC(QObject* parent = nullptr);
    // The web view from makeWebView instead (tests start no web engine).
    explicit KOInfoWebVC(WebViewMaker makeWebView, QObject* parent = nullptr);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    KOWebView* webView() const { return m_webView; }

    // The addresses of the two documents on the server in use (over https only).
    static QString documentAddress(int type);
    // Fills url and the title from type when url is blank; done before the web view exists.
    void resolveDocument();
    // Says on host that a page cannot show its document (no address to load, or no web engine to
    // load it with) rather than leave it white: a blank view over host and a tip, "加载失败".
    static void showLoadFailure(QWidget* host);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void loadFinished(bool ok);
    WebViewMaker m_makeWebView;
    int m_type = InfoWebTypeUserAgreement;
    QString m_url;
    QPointer<KOWebView> m_webView;
};
