#include "mine/KOAppAboutController.h"
#include "widgets/KOPageLook.h"

#include "mine/KOInfoWebVC.h"
#include "widgets/KOPageFactory.h"
#include "widgets/LinkLabel.h"

#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTPropertyList.h>
#include <KTTapGestureRecognizer.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>

KOAppAboutController::KOAppAboutController(QObject* parent)
    : KOAppAboutController(&KOInfoWebVC::makeProfileWebView, parent) {}

KOAppAboutController::KOAppAboutController(KOInfoWebVC::WebViewMaker makeWebView, QObject* parent)
    : KOMineBaseController(parent), m_makeWebView(std::move(makeWebView)) {}

QString KOAppAboutController::versionText() {
    return QStringLiteral("V%1.%2").arg(KTBundle::version(), KTBundle::buildVersion());
}

void KOAppAboutController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("关于应用")));
    KOFillBackground(baseNavigationBar(), QColor(0xF5, 0xF6, 0xF8));
    KOFillBackground(view(), QColor(0xF5, 0xF6, 0xF8));

    m_logo = new KTImageView(QStringLiteral("my_about_img_app"), view());
    m_logo->setContentMode(KTImageView::ScaleAspectFill);
    m_title = new QLabel(KOLocalized(QStringLiteral("智能烤箱")), view());
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(KTFont::medium(24));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_version = new QLabel(versionText(), view());
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setFont(KTFont::regular(14));
    m_version->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
    m_descri = new QLabel(view());
    m_descri->setObjectName(QStringLiteral("descriLabel"));
    m_descri->setWordWrap(true);
    m_descri->setAlignment(Qt::AlignCenter);
    m_descri->setFont(KTFont::regular(11));
    m_descri->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
    m_descri->setText(
        KOLocalized(QStringLiteral("科维尔公司 版权所有\nCopyright © Korvel. All Rights Reserved.")));
    // Plain text at the font's own line: the CJK face's line is already about one and a half
    // times its size, as the design spaces these lines, and plain lines keep every letter inside
    // the label where a style's line height lifts or drops them past its edges.
    m_descri->setTextFormat(Qt::PlainText);

    const QString agreement = KOLocalized(QStringLiteral("科维尔App《用户协议》"));
    const QString privacy = KOLocalized(QStringLiteral("科维尔App《隐私政策》"));
    m_link = new LinkLabel(view());
    m_link->setObjectName(QStringLiteral("linkLabel"));
    m_link->setFont(KTFont::regular(12));
    m_link->setTextColor(QColor(0xAF, 0xB3, 0xC1));
    m_link->setLinkTextColor(QColor(0x1D, 0x51, 0xF3));
    m_link->setSelectedBackgroudColor(Qt::transparent);
    // Where the links take a line each, the lines lie as the notice's do, 5 apart: the keyboard's
    // ring around one link then goes round it whole, clear of the other's letters.
    m_link->setLineSpacing(5);
    m_link->addRegularString(QRegularExpression::escape(agreement));
    m_link->addRegularString(QRegularExpression::escape(privacy));
    QPointer<KOAppAboutController> weak(this);
    m_link->regularLinkClickBlock = [weak](const QString& text) {
        if (weak)
            weak->openDocument(text);
    };

    m_envTap = new KTTapGestureRecognizer(view(), [weak](KTGestureRecognizer*) {
        if (weak)
            weak->openEnvironmentPage();
    });
    m_envTap->setNumberOfTapsRequired(5);
    viewDidLayoutSubviews();
}

void KOAppAboutController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (!m_logo)
        return;
    const int w = view()->width();
    const int h = view()->height();
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const int logoTop = barHeight() + int(w / 375.0 * 60);
    m_logo->setGeometry((w - 70) / 2, logoTop, 70, 70);
    m_title->setGeometry(0, logoTop + 70 + 32, w, 24 + 6);
    m_version->setGeometry(0, m_title->y() + 24 + 14, w, 18);
    const int safeBottom = h - phone.safeArea.bottom();
    const int noticeHeight = m_descri->heightForWidth(w - 40) > 0 ? m_descri->heightForWidth(w - 40) : 40;
    m_descri->setGeometry(20, safeBottom - 20 - noticeHeight, w - 40, noticeHeight);
    // The links' bottom stays where the design puts it; a language whose links take a second line
    // grows the label upwards.
    layOutLinks(w);
    const int linkHeight = std::max(14 + 4, m_link->heightForWidth(w));
    m_link->setGeometry(0, m_descri->y() - 16 - linkHeight, w, linkHeight);
}

void KOAppAboutController::layOutLinks(int width) {
    const QString agreement = KOLocalized(QStringLiteral("科维尔App《用户协议》"));
    const QString privacy = KOLocalized(QStringLiteral("科维尔App《隐私政策》"));
    // Side by side with the separator between them where both fit on one line; where they do not
    // (the longer languages), each on a line of its own: a separator would end the first line,
    // where it leads to nothing.
    const QString sideBySide =
        KTFormat::string(KOLocalized(QStringLiteral("%@   |   %@")), {agreement, privacy});
    const bool oneLine = QFontMetricsF(m_link->font()).horizontalAdvance(sideBySide) <= width;
    const QString text = oneLine ? sideBySide : agreement + QChar(QChar::LineSeparator) + privacy;
    if (m_link->text() != text)
        m_link->setText(text);
}

void KOAppAboutController::openDocument(const QString& tappedText) {
    auto* page = new KOInfoWebVC(m_makeWebView);
    page->setType(tappedText.contains(KOLocalized(QStringLiteral("科维尔App《用户协议》")))
                      ? InfoWebTypeUserAgreement
                      : InfoWebTypePrivacyPolicy);
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void KOAppAboutController::openEnvironmentPage() {
    KTViewController* page = KOPageFactory::create(QStringLiteral("KOChangeEnvViewController"));
    page->setHidesBottomBarWhenPushed(true);
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}
