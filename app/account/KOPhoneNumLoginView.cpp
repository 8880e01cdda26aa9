/*
 * Shows the phone-number form and reports its two buttons through callbacks; it sends nothing
 * itself. Each edit is cut to length and decides whether the get-code button is enabled. All
 * geometry comes from placeContent(), which serves both the height the page asks for and the
 * actual placement, so the two cannot drift apart. The loading methods act on the get-code button
 * alone and leave the typed number as it is.
 */
#include "account/KOPhoneNumLoginView.h"

#include "KTButton.h"
#include "account/KOAccountFlow.h"
#include "account/KOAccountStyle.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"

#include <KTLocalization.h>

#include <QApplication>
#include <QLabel>

KOPhoneNumLoginView::KOPhoneNumLoginView(QWidget* parent) : QWidget(parent) {
    setupHeadViews();
    initSignals();
}

void KOPhoneNumLoginView::setupHeadViews() {
    m_titleLb = KOAccountStyle::titleLabel(KOLocalized(QStringLiteral("手机号登录/注册")), this);
    m_subTitleLb = KOAccountStyle::subTitleLabel(
        KOLocalized(QStringLiteral("未注册的手机号验证通过后将自动注册")), this);
    m_mobileTextFl = KOAccountStyle::textField(KOLocalized(QStringLiteral("请输入手机号码")), true, this);
    m_mobileTextFl->setObjectName(QStringLiteral("mobileTextFl"));
    m_loginBtn = KOAccountStyle::actionButton(KOLocalized(QStringLiteral("获取验证码")), this);
    m_loginBtn->setEnabled(false);
    m_switchBtn = KOAccountStyle::linkButton(KOLocalized(QStringLiteral("账号密码登录")), this);
    m_switchBtn->setObjectName(QStringLiteral("switchBtn"));
    // Under the get-code button's left edge in every language, where the reader's eye starts.
    m_switchBtn->setContentAlignment(KTButton::ContentLeft);
}

void KOPhoneNumLoginView::initSignals() {
    // textEdited is emitted for the user's typing but not for setText(), so code that fills the
    // field itself must also set the button's state.
    connect(m_mobileTextFl, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString text = KOAccountStyle::limitEntry(m_mobileTextFl, typed, KOAccountStyle::PhoneLength);
        m_loginBtn->setEnabled(text.size() >= KOAccountStyle::PhoneLength);
    });
    KOAccountStyle::returnPresses(m_mobileTextFl, m_loginBtn);
    connect(m_loginBtn, &QAbstractButton::clicked, this, [this]() {
        // Calling an empty std::function throws, so a click with no callback set has to be
        // skipped.
        if (loginActionBlock)
            loginActionBlock(m_mobileTextFl->text());
    });
    connect(m_switchBtn, &QAbstractButton::clicked, this, [this]() {
        if (passwordLoginActionBlock)
            passwordLoginActionBlock(m_switchBtn);
    });
}

void KOPhoneNumLoginView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

// Stacks the content from the top and returns its height. QRect::bottom() is the last row inside a
// rectangle, hence each "+ 1". If the subtitle's bottom() is 83, the field starts at 84 + 43 =
// 127, the button at 201 and the link at 267, and the height is 297.
int KOPhoneNumLoginView::placeContent(int w, QRect* title, QRect* subtitle, QRect* field, QRect* login,
                                      QRect* link) const {
    const QRect titleRect = KOAccountStyle::titleRect(m_titleLb, 0, w);
    const int subWidth = w - 64;
    const QRect subRect(32, titleRect.bottom() + 1 + 24, subWidth, m_subTitleLb->heightForWidth(subWidth));
    const QRect fieldRect(32, subRect.bottom() + 1 + 43, w - 64, 50);
    const QRect loginRect(32, fieldRect.bottom() + 1 + 24, w - 64, 50);
    const int switchTop = loginRect.bottom() + 1 + 16;
    const int switchWidth = std::max(150, m_switchBtn->sizeHint().width());
    // At least 150 wide but never wider than the button: in a 375-point form the button is 311
    // wide, so a link needing 120 gets 150 and one needing 400 gets 311.
    const QRect linkRect(loginRect.left(), switchTop, std::min(switchWidth, loginRect.width()), 30);
    for (auto [out, r] :
         {std::pair{title, titleRect}, std::pair{subtitle, subRect}, std::pair{field, fieldRect},
          std::pair{login, loginRect}, std::pair{link, linkRect}})
        if (out)
            *out = r;
    return linkRect.bottom() + 1;
}

int KOPhoneNumLoginView::contentHeightForWidth(int width) const {
    return placeContent(width, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void KOPhoneNumLoginView::layoutViews() {
    QRect title, subtitle, field, login, link;
    placeContent(width(), &title, &subtitle, &field, &login, &link);
    m_titleLb->setGeometry(title);
    m_subTitleLb->setGeometry(subtitle);
    m_mobileTextFl->setGeometry(field);
    m_loginBtn->setGeometry(login);
    m_switchBtn->setGeometry(link);
}

void KOPhoneNumLoginView::startLoading() {
    m_loginBtn->startLoading();
}

void KOPhoneNumLoginView::loadCompleted() {
    m_loginBtn->loadCompleted();
}

void KOPhoneNumLoginView::initialize() {
    KOAccountStyle::restoreButton(m_loginBtn, KOLocalized(QStringLiteral("获取验证码")));
}

// The base handler is not called, so the press stays accepted and does not travel on to the parent
// widget.
void KOPhoneNumLoginView::mousePressEvent(QMouseEvent*) {
    KOAccountFlow::endEditing();
}
