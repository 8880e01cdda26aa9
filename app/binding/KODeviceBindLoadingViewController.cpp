/*
 * Runs one attempt to bind the oven named by a scanned QR text and shows how it ends. Loading the
 * view builds the widgets and then starts a chain: read the key and oven id from the text, send
 * the key to the service after a short delay, and look for the oven in the account's list. The
 * ring's time-out runs beside that chain and leads to the same failure state as a refusal.
 * Callbacks reach the page through a QPointer, as an answer may arrive after the page is gone. The
 * QR text has to be set before the view loads, because it is read once at that point.
 */
#include "binding/KODeviceBindLoadingViewController.h"

#include "binding/KODeviceBindingFailAlertView.h"
#include "binding/KODeviceBindingProgressView.h"
#include "binding/KODeviceQrText.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOShellPresenter.h"
#include "session/KRVConstant.h"

#include <KTFont.h>
#include <KTIdleTimer.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {
// Server answers the page treats on their own.
constexpr qint64 kCodeAlreadyBound = 20004;
// These three refusals show the service's own message and lead back to the start page; other
// refusals keep the user here in the failure state.
constexpr qint64 kCodeBindFailA = 60104;
constexpr qint64 kCodeBindFailB = 60105;
constexpr qint64 kCodeBindFailC = 60110;

// The button comes back hidden, so a result handler has to show it. Retry and complete are both
// made here and take the same place on the page, which is why each handler shows one and hides the
// other.
QPushButton* orangeButton(const QString& title, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(KTFont::medium(18));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #FF3F00; border: none; border-radius: 12px; }"));
    button->hide();
    return button;
}
} // namespace

KODeviceBindLoadingViewController::KODeviceBindLoadingViewController(QObject* parent)
    : KTViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// m_awake tells whether the idle timer is still held, so a page that has already disappeared does
// not release it a second time.
KODeviceBindLoadingViewController::~KODeviceBindLoadingViewController() {
    if (m_progressView)
        m_progressView->invalidateTimer();
    if (m_awake)
        KTIdleTimer::release(this);
}

void KODeviceBindLoadingViewController::viewDidLoad() {
    view()->setObjectName(QStringLiteral("deviceBindLoadingPage"));
    view()->setStyleSheet(QStringLiteral("#deviceBindLoadingPage { background: white; }"));
    initView();
    // Has to follow initView: an unusable code stops the ring at once, and the result handlers
    // write to the labels without checking them for null.
    deviceBinding();
}

void KODeviceBindLoadingViewController::viewWillAppear(bool) {
    // The screen stays on while the oven is being bound.
    m_awake = true;
    KTIdleTimer::hold(this);
}

void KODeviceBindLoadingViewController::viewWillDisappear(bool) {
    // A page that is no longer shown must not time out into its failure state.
    if (m_progressView)
        m_progressView->invalidateTimer();
    // Clearing the flag here keeps the destructor from releasing again. A request already sent is
    // not cancelled; its callback still runs if the page exists.
    if (m_awake) {
        m_awake = false;
        KTIdleTimer::release(this);
    }
}

void KODeviceBindLoadingViewController::initView() {
    setTitle(QString());
    setPrefersNavigationBarHidden(true);
    // With the bar hidden and the swipe off, the user cannot go back during an attempt;
    // bindFailHandel restores both.
    setBackSwipeEnabled(false);

    m_progressView = new KODeviceBindingProgressView(QRect(0, 0, 115, 115), view());
    m_progressView->setObjectName(QStringLiteral("bindProgressView"));
    QPointer<KODeviceBindLoadingViewController> weak(this);
    // The time-out gives the verdict when the service did not answer and the oven was not found in
    // the list, as confirmByDeviceList then ends without one.
    m_progressView->timeoutWithCallback([weak] {
        if (weak)
            weak->bindFailHandel();
    });

    m_tipsLabel = new QLabel(KOLocalized(QStringLiteral("正在绑定")), view());
    m_tipsLabel->setObjectName(QStringLiteral("bindTipsLabel"));
    m_tipsLabel->setFont(KTFont::medium(21));
    m_tipsLabel->setStyleSheet(QStringLiteral("color: #000000;"));
    m_tipsLabel->setAlignment(Qt::AlignCenter);
    m_tipsLabel->setWordWrap(true);

    m_subTipsLabel = new QLabel(KOLocalized(QStringLiteral("请将设备尽量靠近路由器")), view());
    m_subTipsLabel->setObjectName(QStringLiteral("bindSubTipsLabel"));
    m_subTipsLabel->setFont(KTFont::regular(16));
    m_subTipsLabel->setStyleSheet(QStringLiteral("color: #AFB3C1;"));
    m_subTipsLabel->setAlignment(Qt::AlignCenter);
    m_subTipsLabel->setWordWrap(true);

    // Called for their side effect: each getter creates its button on first use, and layoutViews
    // sets the geometry of all three without a null check.
    retryBtn();
    completeBtn();
    bindFailBtn();
    layoutViews();
}

// Creates the button on the first call and returns the same one afterwards, so its click is
// connected only once.
QPushButton* KODeviceBindLoadingViewController::retryBtn() {
    if (!m_retryBtn) {
        m_retryBtn =
            orangeButton(KOLocalized(QStringLiteral("重试")), QStringLiteral("bindRetryBtn"), view());
        connect(m_retryBtn, &QPushButton::clicked, this, [this] { retryBtnHandel(); });
    }
    return m_retryBtn;
}

QPushButton* KODeviceBindLoadingViewController::completeBtn() {
    if (!m_completeBtn) {
        m_completeBtn =
            orangeButton(KOLocalized(QStringLiteral("完成")), QStringLiteral("bindCompleteBtn"), view());
        connect(m_completeBtn, &QPushButton::clicked, this, [this] { completeBtnHandel(); });
    }
    return m_completeBtn;
}

QPushButton* KODeviceBindLoadingViewController::bindFailBtn() {
    if (!m_bindFailBtn) {
        m_bindFailBtn = new QPushButton(KOLocalized(QStringLiteral("绑定失败？")), view());
        m_bindFailBtn->setObjectName(QStringLiteral("bindFailBtn"));
        m_bindFailBtn->setFlat(true);
        m_bindFailBtn->setFont(KTFont::regular(14));
        m_bindFailBtn->setCursor(Qt::PointingHandCursor);
        m_bindFailBtn->setStyleSheet(
            QStringLiteral("QPushButton { color: #FF3F00; background: transparent; border: none; }"));
        m_bindFailBtn->hide();
        connect(m_bindFailBtn, &QPushButton::clicked, this, [this] { bindFailBtnHandel(); });
    }
    return m_bindFailBtn;
}

// Made when first asked for and then reused. The page's view is the card's home, to which it
// returns after each showing.
KODeviceBindingFailAlertView* KODeviceBindLoadingViewController::failAlertView() {
    if (!m_failAlertView)
        m_failAlertView = new KODeviceBindingFailAlertView(view());
    return m_failAlertView;
}

void KODeviceBindLoadingViewController::viewDidLayoutSubviews() {
    layoutViews();
}

// Places the ring and texts from the top down and the buttons from the bottom up. The result
// handlers call it after changing the texts, since a wrapped label's height depends on its text.
void KODeviceBindLoadingViewController::layoutViews() {
    // The ring is the first widget initView makes, so before it exists the labels and buttons used
    // below are missing too.
    if (!m_progressView)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // A view that has no size yet is laid out for the whole phone screen.
    const int w = view()->width() > 0 ? view()->width() : phone.width;
    const int h = view()->height() > 0 ? view()->height() : phone.height;
    // Only the two larger vertical distances grow with the screen. At a width of 414 the scale is
    // 1.104, so 213.5 becomes 236 (rounded up) and 55 becomes 60 (cut off); the ring and the
    // margins keep fixed sizes.
    const double scale = phone.width / 375.0;
    // The ring keeps its place on the screen when the failure shows the bar (the page's view then
    // starts below it).
    const int ringTop = phone.statusBarHeight + int(std::ceil(213.5 * scale)) - view()->y();
    // Example for ringTop at scale 1 with a status bar of 44: it is 258 while the view starts at
    // 0, and 170 once the view starts at 88, which is the same spot on the screen.
    m_progressView->move((w - 115) / 2, ringTop);
    const int tipsTop = ringTop + 115 + int(55 * scale);
    const int tipsHeight = m_tipsLabel->heightForWidth(w - 100);
    m_tipsLabel->setGeometry(50, tipsTop, w - 100, std::max(tipsHeight, 30));
    // QRect::bottom() is the last row inside the label, hence the extra 1 before the gap of 12: a
    // label at 400 with height 30 has its bottom at 429, and the next text starts at 442.
    const int subTop = m_tipsLabel->geometry().bottom() + 1 + 12;
    m_subTipsLabel->setGeometry(20, subTop, w - 40, std::max(m_subTipsLabel->heightForWidth(w - 40), 22));
    // With a height of 812 and a bottom inset of 34 this is 762: the large buttons reach from 707
    // to 762, and the small one above them ends at 687.
    const int buttonBottom = h - phone.safeArea.bottom() - 16;
    m_retryBtn->setGeometry(16, buttonBottom - 55, w - 32, 55);
    m_completeBtn->setGeometry(16, buttonBottom - 55, w - 32, 55);
    const QSize failSize = m_bindFailBtn->sizeHint();
    m_bindFailBtn->setGeometry((w - failSize.width()) / 2, buttonBottom - 55 - 20 - failSize.height(),
                               failSize.width(), failSize.height());
}

// A missing key ends the attempt, but a missing oven id does not: the id may stay empty here and
// be filled in from the service's answer.
void KODeviceBindLoadingViewController::deviceBinding() {
    bool ok = false;
    const QJsonValue key = KODeviceQrText::bindingKey(m_qrCodeMessage, &ok);
    m_deviceId = KODeviceQrText::deviceId(m_qrCodeMessage);
    QPointer<KODeviceBindLoadingViewController> weak(this);
    if (!ok) {
        KOShellPresenter::shared().showTips(KOLocalized(QStringLiteral("二维码信息有误")));
        // Without this the ring could time out into the failure state while the tip is showing.
        if (m_progressView)
            m_progressView->invalidateTimer();
        m_delay = KTScheduler::shared().after(
            1000,
            [weak] {
                if (weak)
                    weak->leaveToStartPage();
            },
            this);
        return;
    }
    m_delay = KTScheduler::shared().after(
        200,
        [weak, key] {
            if (weak)
                weak->bindDevice(key);
        },
        this);
}

// Sorts the answer three ways: success or already bound goes on to the oven list, a refusal ends
// the attempt here or on the start page, and no answer leaves the question to the list.
void KODeviceBindLoadingViewController::bindDevice(const QJsonValue& key) {
    QPointer<KODeviceBindLoadingViewController> weak(this);
    KOLoginModViewModel::bindDevice(
        key, KOLoginModViewModel::BindBlock([weak](const KOLoginModViewModel::BindAnswer& answer) {
            if (!weak)
                return;
            // The service names the oven it bound; the scanned code usually does as well.
            if (!answer.deviceId.isEmpty())
                weak->m_deviceId = answer.deviceId;
            const qint64 code = answer.code;
            // Neither case is shown as success yet. Code 20004 with success false also goes to the
            // list, and the attempt fails if the oven is not found there.
            if (answer.success || code == kCodeAlreadyBound) {
                weak->confirmByDeviceList(ConfirmAfterSuccess);
                return;
            }
            // Without the service's verdict the binding may still have gone through.
            if (answer.answered &&
                (code == kCodeBindFailA || code == kCodeBindFailB || code == kCodeBindFailC)) {
                if (weak->m_progressView)
                    weak->m_progressView->invalidateTimer();
                KOShellPresenter::shared().showTips(answer.message);
                weak->m_delay = KTScheduler::shared().after(
                    1000,
                    [weak] {
                        if (weak)
                            weak->leaveToStartPage();
                    },
                    weak);
                return;
            }
            if (answer.answered) {
                // Any other refusal is final: waiting out the ring would change nothing.
                if (weak->m_progressView)
                    weak->m_progressView->invalidateTimer();
                weak->bindFailHandel();
                return;
            }
            weak->confirmByDeviceList(ConfirmAfterNoAnswer);
        }));
}

// Reads the list from the view model, so it is meant to be asked after a successful fetch. With no
// id it never looks at the entries; the caller has to have checked that there are ovens.
bool KODeviceBindLoadingViewController::listHoldsScannedOven(bool afterSuccess) const {
    // An account may already hold other ovens: only the scanned one confirms this binding.
    // After the service said yes without naming the oven, any listed oven does.
    if (m_deviceId.isEmpty())
        return afterSuccess;
    const QJsonArray list = KOLoginModViewModel::parseBindDeviceData().toArray();
    for (const QJsonValue& oven : list) {
        // An entry without a "did" string yields an empty text, which cannot match because
        // m_deviceId is not empty at this point.
        if (oven.toObject().value(QStringLiteral("did")).toString() == m_deviceId)
            return true;
    }
    return false;
}

// The reason decides what a miss means, and a failed fetch counts as a miss. ConfirmAfterSuccess
// fails at once, ConfirmAfterNoAnswer fetches again as ConfirmLastLook, and ConfirmLastLook does
// nothing more, so there are at most two fetches.
void KODeviceBindLoadingViewController::confirmByDeviceList(ConfirmReason reason) {
    QPointer<KODeviceBindLoadingViewController> weak(this);
    KOLoginModViewModel::getDeviceListCallback(
        false, [weak, reason](bool success, bool hasOvens, const QString&) {
            if (!weak)
                return;
            // False for both looks without an answer, so an oven whose id is unknown is not
            // confirmed by them.
            const bool afterSuccess = reason == ConfirmAfterSuccess;
            if (success && hasOvens && weak->listHoldsScannedOven(afterSuccess)) {
                if (weak->m_progressView)
                    weak->m_progressView->toFinish([weak] {
                        if (weak)
                            weak->bindSuccessHandel();
                    });
                return;
            }
            if (afterSuccess) {
                if (weak->m_progressView)
                    weak->m_progressView->invalidateTimer();
                weak->bindFailHandel();
                return;
            }
            // No answer to the binding and the oven not (yet) listed: look once more, and leave
            // the verdict to the ring's time-out when it is still missing.
            if (reason == ConfirmAfterNoAnswer)
                weak->confirmByDeviceList(ConfirmLastLook);
        });
}

// The page is found by its class name as text, so renaming that class means changing this string
// as well; the compiler will not notice.
void KODeviceBindLoadingViewController::leaveToStartPage() {
    if (KTNavigationController* nav = navigationController())
        nav->popToViewControllerOfClass("KOBindPreviewViewController", true);
}

// Sets the bar, swipe, texts and all three buttons, so the outcome does not depend on which state
// was shown before.
void KODeviceBindLoadingViewController::bindSuccessHandel() {
    setPrefersNavigationBarHidden(true);
    setBackSwipeEnabled(false);
    if (m_progressView)
        m_progressView->bindingSuccess();
    m_tipsLabel->setText(KOLocalized(QStringLiteral("绑定成功")));
    m_subTipsLabel->setText(KOLocalized(QStringLiteral("您现在可以远程控制烤箱")));
    retryBtn()->hide();
    completeBtn()->show();
    bindFailBtn()->hide();
    layoutViews();
}

void KODeviceBindLoadingViewController::bindFailHandel() {
    setPrefersNavigationBarHidden(false);
    setBackSwipeEnabled(true);
    // This handler can run more than once on a page, so the back button is made and connected only
    // the first time.
    if (!m_backBtn) {
        m_backBtn = new QPushButton;
        m_backBtn->setObjectName(QStringLiteral("bindBackBtn"));
        m_backBtn->setFlat(true);
        m_backBtn->setFixedSize(60, 44);
        m_backBtn->setIcon(QIcon(KTImage::named(QStringLiteral("common_btn_back_black"))));
        m_backBtn->setIconSize(QSize(24, 24));
        m_backBtn->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
        connect(m_backBtn, &QPushButton::clicked, this, [this] { retryBtnHandel(); });
        navigationItem()->setLeftBarWidget(m_backBtn);
        setBackControl(m_backBtn);
    }
    if (m_progressView)
        m_progressView->bindingFail();
    m_tipsLabel->setText(KOLocalized(QStringLiteral("绑定失败")));
    m_subTipsLabel->setText(KOLocalized(QStringLiteral("请检查网络后重试")));
    retryBtn()->show();
    completeBtn()->hide();
    bindFailBtn()->show();
    layoutViews();
}

// Does not send the key again: it goes back one page, where a new scan can start. The back button
// does the same.
void KODeviceBindLoadingViewController::retryBtnHandel() {
    if (KTNavigationController* nav = navigationController())
        nav->popViewController(true);
}

void KODeviceBindLoadingViewController::bindFailBtnHandel() {
    // The navigation controller's view also contains the bar shown in the failure state, so the
    // mask covers that too; the page's own view would leave it uncovered.
    QWidget* host = navigationController() ? navigationController()->view() : view();
    failAlertView()->showInView(host);
}

void KODeviceBindLoadingViewController::completeBtnHandel() {
    KOShellPresenter::shared().updateRootViewController();
}
