#pragma once

#include "widgets/LinkLabel.h"
#include <KTImageView.h>
#include <QLabel>

#include "mine/KOInfoWebVC.h"
#include "widgets/KOMineBaseController.h"

#include <QPointer>

class KTImageView;
class KTTapGestureRecognizer;
class LinkLabel;
class QLabel;

// The about page: logo, name, version, the rights notice and the two document links. Five taps
// anywhere on it open the server-environment page.
class KOAppAboutController : public KOMineBaseController {
    Q_OBJECT
public:
    explicit KOAppAboutController(QObject* parent = nullptr);
    // The document pages it opens make their web views with makeWebView (tests start no web
    // engine).
    explicit KOAppAboutController(KOInfoWebVC::WebViewMaker makeWebView, QObject* parent = nullptr);

    KTImageView* logoView() const { return m_logo; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* descriLabel() const { return m_descri; }
    LinkLabel* linkLabel() const { return m_link; }
    KTTapGestureRecognizer* environmentTap() const { return m_envTap; }

    // "V<short version>.<build>".
    static QString versionText();
    // What a tap on a document name opens.
    void openDocument(const QString& tappedText);
    void openEnvironmentPage();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // The two document links under the logo, laid out for the page's width.
    void layOutLinks(int width);

    QPointer<KTImageView> m_logo;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_version;
    QPointer<QLabel> m_descri;
    QPointer<LinkLabel> m_link;
    KTTapGestureRecognizer* m_envTap = nullptr;
    KOInfoWebVC::WebViewMaker m_makeWebView;
};
