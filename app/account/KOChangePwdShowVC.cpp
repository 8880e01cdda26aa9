/*
 * Sends a code to the signed-in account's own number so that its password can be changed. A tap
 * runs from loginAction to viewsDataRequest, which opens the code page at once when a wait for
 * this number and purpose is still running, and otherwise has sendMsgReq ask for a new code. The
 * answer comes back through the subscriptions made in initSignals, which open the code page or
 * show the error. The loading state lives on the button, so viewLayout must have run before a
 * request starts.
 */
#include "account/KOChangePwdShowVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountStyle.h"
#include "account/KOAccountViewModels.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTScheduler.h>

#include <QLabel>

KOChangePwdShowVC::KOChangePwdShowVC(QObject* parent) : KOBaseViewController(parent) {
    setObjectName(QStringLiteral("KOChangePwdShowVC"));
    setPrefersNavigationBarHidden(true);
}

// Defined here because unique_ptr needs the complete KOSendMsgViewModel to delete it, and the
// header only forward-declares that type.
KOChangePwdShowVC::~KOChangePwdShowVC() = default;

KOSendMsgViewModel* KOChangePwdShowVC::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOSendMsgViewModel>();
    return m_viewModel.get();
}

void KOChangePwdShowVC::viewDidLoad() {
    KOAccountFlow::prepareFormPage(this);
    viewLayout();
    initSignals();
}

void KOChangePwdShowVC::viewLayout() {
    m_titleLb = KOAccountStyle::titleLabel(KOLocalized(QStringLiteral("修改密码")), view());
    m_subTitleLb = KOAccountStyle::subTitleLabel(
        KOLocalized(QStringLiteral("为了保证您的账号安全，请验证身份")), view());
    m_subTitlePhone =
        new QLabel(KOLoginUtil::transPhoneNumWithString(KOUserInfo::userInfo()->phone()), view());
    m_subTitlePhone->setObjectName(QStringLiteral("subTitlePhone"));
    m_subTitlePhone->setTextFormat(Qt::PlainText);
    m_subTitlePhone->setFont(KTFont::font(QStringLiteral("Rubik-Regular"), 28));
    m_subTitlePhone->setStyleSheet(QStringLiteral("color: #000000;"));
    m_subTitlePhone->setAlignment(Qt::AlignCenter);
    m_loginBtn = KOAccountStyle::actionButton(KOLocalized(QStringLiteral("获取验证码")), view());
    connect(m_loginBtn, &QAbstractButton::clicked, this, [this]() { loginAction(); });
    viewDidLayoutSubviews();
}

void KOChangePwdShowVC::viewDidLayoutSubviews() {
    // A layout pass that comes before viewLayout has built the labels finds null here and does
    // nothing; viewLayout runs the layout itself at its end.
    if (!m_titleLb)
        return;
    const int w = view()->width();
    m_titleLb->setGeometry(KOAccountStyle::titleRect(m_titleLb, KOAccountFlow::statusBarHeight() + 79, w));
    const int subWidth = w - 64;
    m_subTitleLb->setGeometry(32, m_titleLb->geometry().bottom() + 1 + 24, subWidth,
                              m_subTitleLb->heightForWidth(subWidth));
    // The number is drawn larger than its 20-point row, centred on it.
    const int phoneTop = m_subTitleLb->geometry().bottom() + 1 + 78;
    // With a size hint of 34 the label starts at phoneTop + 10 - 17, seven points above the row,
    // and ends seven below it, so its centre stays at phoneTop + 10. The button is placed from
    // phoneTop, not from the label, and does not move with the font's height.
    const int phoneHeight = std::max(20, m_subTitlePhone->sizeHint().height());
    m_subTitlePhone->setGeometry(32, phoneTop + 10 - phoneHeight / 2, subWidth, phoneHeight);
    m_loginBtn->setGeometry(32, phoneTop + 20 + 32, w - 64, 50);
}

void KOChangePwdShowVC::initSignals() {
    QPointer<KOChangePwdShowVC> weak(this);
    m_bag += viewModel()->sendMsgCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        weak->loadCompleted();
        KOAccountFlow::recordCodeSent(VerifyCodeTypeChangePassword, weak->viewModel()->sendMsgReq()->phone());
        KOAccountFlow::push(weak, KOAccountFlow::verificationPage(VerifyCodeTypeChangePassword,
                                                                  KOUserInfo::userInfo()->phone(), 0, false));
        // The button gets its title back 500 ms after the push, ready for a user who returns from
        // the code page. The page may be gone by then, hence the second check of weak.
        KTScheduler::shared().after(FormResetDelayMs, [weak]() {
            if (weak)
                weak->initialize();
        });
    });
    m_bag += viewModel()->sendMsgCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        const QString phone = weak->viewModel()->sendMsgReq()->phone();
        // A refusal for asking too often is not shown as an error: the code page opens with the
        // seconds left, as it does when viewsDataRequest finds a running wait. Other errors fall
        // through to the tip and an immediate reset of the button.
        if (const auto left =
                KOAccountFlow::codeRefusedAsTooFrequent(error, VerifyCodeTypeChangePassword, phone)) {
            weak->loadCompleted();
            KOAccountFlow::push(
                weak, KOAccountFlow::verificationPage(VerifyCodeTypeChangePassword, phone, *left, true));
            KTScheduler::shared().after(FormResetDelayMs, [weak]() {
                if (weak)
                    weak->initialize();
            });
            return;
        }
        KOAccountFlow::showErrorTip(error);
        weak->initialize();
    });
}

void KOChangePwdShowVC::loginAction() {
    viewsDataRequest();
}

void KOChangePwdShowVC::viewsDataRequest() {
    const QString phone = KOUserInfo::userInfo()->phone();
    if (phone.isEmpty()) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("手机号码为空")));
        return;
    }
    // The button has not entered its loading state yet, so this way out has nothing to restore.
    if (const auto left = KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeChangePassword)) {
        KOAccountFlow::push(
            this, KOAccountFlow::verificationPage(VerifyCodeTypeChangePassword, phone, *left, true));
        return;
    }
    sendMsgReq();
}

void KOChangePwdShowVC::sendMsgReq() {
    startLoading();
    auto request = viewModel()->sendMsgReq();
    request->setPhone(KOUserInfo::userInfo()->phone());
    request->setFlag(VerifyCodeTypeChangePassword);
    // Noted before the command runs, so the request is already on record when its answer or
    // refusal is handled.
    KOAccountFlow::noteCodeRequested(VerifyCodeTypeChangePassword, request->phone());
    viewModel()->sendMsgCommand()->execute(QVariant());
}

void KOChangePwdShowVC::startLoading() {
    m_loginBtn->startLoading();
}

void KOChangePwdShowVC::loadCompleted() {
    m_loginBtn->loadCompleted();
}

void KOChangePwdShowVC::initialize() {
    KOAccountStyle::restoreButton(m_loginBtn, KOLocalized(QStringLiteral("获取验证码")));
}
