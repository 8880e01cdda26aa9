#include "account/KOThirdLoginBtnView.h"

#include "KTButton.h"
#include "account/KOAccountStyle.h"
#include "session/KOOutsideServices.h"
#include "widgets/KOHiddenEntrance.h"
#include "widgets/KOLabel.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/LinkLabel.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>

namespace {
constexpr int kButton = 44;
constexpr int kTitleToButtons = 18;
constexpr int kButtonsToLink = 56;
constexpr int kLinkToBottom = 26;
constexpr int kLinkMargin = 32;
constexpr int kLinkMinMargin = 8;
constexpr int kHintGap = 6;

KTButton* imageButton(QWidget* parent, const QString& image, int tag, const char* name) {
    auto* button = new KTButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setImageName(image);
    button->setProperty("tag", tag);
    button->setFixedSize(kButton, kButton);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

KOThirdLoginBtnView::KOThirdLoginBtnView(QWidget* parent) : QWidget(parent) {
    m_titleLab = new QLabel(KOLocalized(QStringLiteral("其他登录方式")), this);
    m_titleLab->setObjectName(QStringLiteral("titleLab"));
    m_titleLab->setFont(KTFont::regular(14));
    KOLabel::setTextColor(m_titleLab, QColor(0xAF, 0xB3, 0xC1));
    m_titleLab->setAlignment(Qt::AlignCenter);

    m_wxBtn = imageButton(this, QStringLiteral("common_btn_wechat"), TagWeChat, "wxBtn");
    m_qqBtn = imageButton(this, QStringLiteral("common_btn_qq"), TagQQ, "qqBtn");
    // The Apple button: black, sign-in style, corner radius 20.
    m_appleBtn = imageButton(this, QStringLiteral("common_btn_apple"), TagApple, "appleBtn");
    for (KTButton* b : {m_wxBtn, m_qqBtn, m_appleBtn})
        connect(b, &QAbstractButton::clicked, this, [this, b]() { btnHandel(b); });

    m_linkLabel = KOAccountStyle::agreementLabel(this, [this](int type) {
        if (protocolBtnActionBlock)
            protocolBtnActionBlock(type);
    });

    // Added last, so it lies above everything else. Its hint is read in the language in use like
    // every other text of the page.
    m_modifyEnvView = new QLabel(KOLocalized(QStringLiteral("连续点击5次以上,进入环境切换功能")), this);
    m_modifyEnvView->setObjectName(QStringLiteral("modifyEnvView"));
    m_modifyEnvView->setWordWrap(true);
    m_modifyEnvView->setAttribute(Qt::WA_TranslucentBackground);
    // Five taps, each soon after the one before (the app's hidden entrance counts them).
    KOHiddenEntrance::attach(m_modifyEnvView, [this]() {
        if (clickModifyEnv)
            clickModifyEnv();
    });
    layoutViews();
}

int KOThirdLoginBtnView::linkWidth() const {
    return KOAccountStyle::agreementTextWidth(m_linkLabel);
}

int KOThirdLoginBtnView::linkRoom(int screen) const {
    // The one-line text plus 5 points, centred on the screen, wherever that line fits on it with
    // a little margin. A sentence too wide for that wraps within the page's 32-point margins, as
    // the form above keeps, rather than running to the window's edges.
    const int oneLine = linkWidth() + 5;
    return oneLine <= screen - 2 * kLinkMinMargin ? oneLine : screen - 2 * kLinkMargin;
}

QSize KOThirdLoginBtnView::sizeHint() const {
    const int titleHeight = m_titleLab->sizeHint().height();
    const int linkHeight =
        m_linkLabel->heightForWidth(std::max(1, linkRoom(KTPhoneProfile::current().width)));
    return {KTPhoneProfile::current().width,
            titleHeight + kTitleToButtons + kButton + kButtonsToLink + linkHeight + kLinkToBottom};
}

void KOThirdLoginBtnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void KOThirdLoginBtnView::layoutViews() {
    const int w = width();
    const int titleHeight = m_titleLab->sizeHint().height();
    m_titleLab->setGeometry(0, 0, w, titleHeight);
    const int buttonsTop = titleHeight + kTitleToButtons;
    // The QQ button in the middle, 40 points to either neighbour.
    const int qqLeft = (w - kButton) / 2;
    m_qqBtn->move(qqLeft, buttonsTop);
    m_wxBtn->move(qqLeft - 40 - kButton, buttonsTop);
    m_appleBtn->move(qqLeft + kButton + 40, buttonsTop);
    const int screen = KTPhoneProfile::current().width;
    const int inset = std::max(0, (screen - linkRoom(screen)) / 2);
    const int linkW = std::max(1, w - 2 * inset);
    const int linkTop = buttonsTop + kButton + kButtonsToLink;
    m_linkLabel->setGeometry(inset, linkTop, linkW, m_linkLabel->heightForWidth(linkW));
    m_modifyEnvView->setGeometry(0, 0, 100, height());
    // The strip takes taps over the bar's whole height, but its hint is drawn only in the corner
    // that is free: left of the WeChat button, between the heading and the agreement, so it never
    // lies over another text or a button.
    const int hintRight = std::max(0, m_wxBtn->x() - kHintGap);
    m_modifyEnvView->setContentsMargins(0, titleHeight, std::max(0, 100 - hintRight),
                                        std::max(0, height() - linkTop));
    m_modifyEnvView->raise();
}

void KOThirdLoginBtnView::btnHandel(KTButton* button) {
    const int tag = button->property("tag").toInt();
    if (tag == TagWeChat && !KOSignInProvider::isInstalled(KOSignInProvider::KindWeChat)) {
        KPTipsUtil::showTips(KTFormat::string(KOLocalized(QStringLiteral("未安装\"%@\"，请用其他方式重试")),
                                              {KOLocalized(QStringLiteral("微信"))}));
        return;
    }
    if (tag == TagQQ && !KOSignInProvider::isInstalled(KOSignInProvider::KindQQ)) {
        KPTipsUtil::showTips(KTFormat::string(KOLocalized(QStringLiteral("未安装\"%@\"，请用其他方式重试")),
                                              {KOLocalized(QStringLiteral("QQ"))}));
        return;
    }
    if (thirdLoginActionBlock)
        thirdLoginActionBlock(button);
}
