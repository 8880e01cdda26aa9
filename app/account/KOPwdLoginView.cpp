/*
 * Shows the password login form and hands its three actions to callbacks; signing in is left to
 * the owner. An edit of either field is cut to length first, and then both fields are measured
 * again to enable or disable the login button. The height is summed in contentHeightForWidth()
 * while layoutViews() places the widgets with the same gaps written out again, so a change to one
 * must be made in the other. Spanish has its own arrangement of the links, which touches the setup
 * as well as both of these methods.
 */
#include "account/KOPwdLoginView.h"

#include "KTButton.h"
#include "account/KOAccountFlow.h"
#include "account/KOAccountStyle.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"

#include <KTLocalization.h>

#include <QApplication>
#include <QLabel>

KOPwdLoginView::KOPwdLoginView(QWidget* parent) : QWidget(parent) {
    setupHeadViews();
    initSignals();
}

void KOPwdLoginView::setupHeadViews() {
    m_titleLb = KOAccountStyle::titleLabel(KOLocalized(QStringLiteral("账号密码登录")), this);
    m_mobileTextFl = KOAccountStyle::textField(KOLocalized(QStringLiteral("请输入手机号码")), true, this);
    m_mobileTextFl->setObjectName(QStringLiteral("mobileTextFl"));
    m_pwdTextFl = KOAccountStyle::textField(KOLocalized(QStringLiteral("请输入密码")), false, this);
    m_pwdTextFl->setObjectName(QStringLiteral("pwdTextFl"));
    m_pwdTextFl->setEchoMode(QLineEdit::Password);
    m_loginBtn = KOAccountStyle::actionButton(KOLocalized(QStringLiteral("登录")), this);
    m_loginBtn->setEnabled(false);
    m_switchBtn = KOAccountStyle::linkButton(KOLocalized(QStringLiteral("短信验证码登录")), this);
    m_switchBtn->setObjectName(QStringLiteral("switchBtn"));
    m_forgetBtn = KOAccountStyle::linkButton(KOLocalized(QStringLiteral("忘记密码")), this);
    m_forgetBtn->setObjectName(QStringLiteral("forgetBtn"));
    const bool spanish = KOAccountStyle::isSpanish();
    // In Spanish the links stand one below the other, centred under the button, so the text is
    // centred too; otherwise it starts at the button's left edge.
    m_switchBtn->setContentAlignment(spanish ? KTButton::ContentCenter : KTButton::ContentLeft);
}

void KOPwdLoginView::initSignals() {
    connect(m_mobileTextFl, &QLineEdit::textEdited, this, [this](const QString& typed) {
        KOAccountStyle::limitEntry(m_mobileTextFl, typed, KOAccountStyle::PhoneLength);
        updateLoginEnabled();
    });
    connect(m_pwdTextFl, &QLineEdit::textEdited, this, [this](const QString& typed) {
        KOAccountStyle::limitEntry(m_pwdTextFl, typed, KOAccountStyle::PasswordMax);
        updateLoginEnabled();
    });
    for (KOMarginTextField* field : {m_mobileTextFl, m_pwdTextFl})
        KOAccountStyle::returnPresses(field, m_loginBtn);
    connect(m_loginBtn, &QAbstractButton::clicked, this, [this]() {
        if (loginActionBlock)
            loginActionBlock(m_mobileTextFl->text(), m_pwdTextFl->text());
    });
    connect(m_switchBtn, &QAbstractButton::clicked, this, [this]() {
        if (verCodeLoginActionBlock)
            verCodeLoginActionBlock();
    });
    connect(m_forgetBtn, &QAbstractButton::clicked, this, [this]() {
        if (forgetPwdBlock)
            forgetPwdBlock();
    });
}

// Reads both fields afresh, because either edit can change the result, and so must run after
// limitEntry() has cut the text. Only lengths count: 11 characters with a 5-character password
// leave the button disabled, and a sixth enables it.
void KOPwdLoginView::updateLoginEnabled() {
    m_loginBtn->setEnabled(m_mobileTextFl->text().size() >= KOAccountStyle::PhoneLength &&
                           m_pwdTextFl->text().size() >= KOAccountStyle::PasswordMin);
}

void KOPwdLoginView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

// Below the title come 245 points of fields, button and gaps, then 46 for one row of links or 92
// for the two Spanish rows. A title 40 high gives 331, or 377 in Spanish.
int KOPwdLoginView::contentHeightForWidth(int width) const {
    const int title = KOAccountStyle::titleRect(m_titleLb, 0, width).height();
    const int links = KOAccountStyle::isSpanish() ? 16 + 30 + 16 + 30 : 16 + 30;
    return title + 43 + 56 + 16 + 56 + 24 + 50 + links;
}

void KOPwdLoginView::layoutViews() {
    const int w = width();
    const QRect title = KOAccountStyle::titleRect(m_titleLb, 0, w);
    m_titleLb->setGeometry(title);
    // Uses the title's height as its lower edge, which holds only while the title is laid out from
    // the top of the form.
    m_mobileTextFl->setGeometry(32, title.height() + 43, w - 64, 56);
    m_pwdTextFl->setGeometry(32, m_mobileTextFl->geometry().bottom() + 1 + 16, w - 64, 56);
    m_loginBtn->setGeometry(32, m_pwdTextFl->geometry().bottom() + 1 + 24, w - 64, 50);
    const QRect login = m_loginBtn->geometry();
    const int switchTop = login.bottom() + 1 + 16;
    const int switchWidth = m_switchBtn->sizeHint().width();
    if (KOAccountStyle::isSpanish()) {
        m_switchBtn->setGeometry(login.center().x() - switchWidth / 2, switchTop, switchWidth, 30);
        // A fixed 300-point box centred on the button, one row (30) and one gap (16) below the
        // code-login link.
        m_forgetBtn->setGeometry(login.center().x() - 150, switchTop + 30 + 16, 300, 30);
    } else {
        m_switchBtn->setGeometry(login.left(), switchTop, switchWidth, 30);
        // The forgot link's text ends on the login button's right edge.
        const int forgetWidth = std::min(150, m_forgetBtn->sizeHint().width());
        // QRect::right() is the last column inside, so the edge is right() + 1. In a 375-point
        // form the button covers 32 to 342; a link 100 wide starts at 343 - 100 = 243 and also
        // ends at 342.
        m_forgetBtn->setGeometry(login.right() + 1 - forgetWidth, switchTop, forgetWidth, 30);
    }
}

void KOPwdLoginView::startLoading() {
    m_loginBtn->startLoading();
}

void KOPwdLoginView::loadCompleted() {
    m_loginBtn->loadCompleted();
}

// Only the button is passed on, so the typed number and password stay for another try.
void KOPwdLoginView::initialize() {
    KOAccountStyle::restoreButton(m_loginBtn, KOLocalized(QStringLiteral("登录")));
}

void KOPwdLoginView::mousePressEvent(QMouseEvent*) {
    KOAccountFlow::endEditing();
}
