/*
 * Lists three sign-in services with a switch each, and binds or unbinds one when its switch is
 * clicked. Two view model commands do the fetching and the unbinding; their subscriptions, made in
 * viewDidLoad before the first fetch, update the table. Binding runs from bindTelphoneWithIndex
 * through the sign-in manager to a delegate callback, then through bindPhoneNum and requestWith,
 * and ends in a new fetch. A switch takes its look from the view model's list through isLinked, so
 * a click alone does not flip it. Handlers that touch the page hold it weakly, as answers can
 * arrive after it is gone.
 */
#include "mine/KOInfosAssociatedController.h"
#include "widgets/KOPageLook.h"

#include "mine/KOInfosAssociatedCell.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOOutsideServices.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTScheduler.h>

#include <QEvent>
#include <QLabel>
#include <QPushButton>

KOInfosAssociatedController::KOInfosAssociatedController(QObject* parent) : KOMineBaseController(parent) {}

KOInfosAssociatedController::~KOInfosAssociatedController() {
    // The subscriptions end here, before the members, the view model among them, are destroyed.
    m_bag.disposeAll();
}

KOMineViewModel* KOInfosAssociatedController::viewModel() {
    // Made on first use, so no caller has to wait for viewDidLoad.
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOMineViewModel>();
    return m_viewModel.get();
}

void KOInfosAssociatedController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("第三方账号绑定")));
    KOFillBackground(baseNavigationBar(), QColor(245, 246, 248));
    KOFillBackground(view(), QColor(245, 246, 248));
    // The index is the row and also the wire "third_type", so titles and pictures must keep one
    // order: 0 WeChat, 1 QQ, 2 Apple.
    m_titles = {KOLocalized(QStringLiteral("微信")), QStringLiteral("QQ"), QStringLiteral("Apple ID")};
    m_images = {QStringLiteral("profile_icon_wechat"), QStringLiteral("profile_icon_qq"),
                QStringLiteral("profile_icon_apple")};

    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("associatedTable"));
    m_tableView->setBackgroundColor(QColor(245, 246, 248));
    m_tableView->setSeparatorHidden(true);
    m_tableView->setAllowsSelection(false);
    m_tableView->registerCell(KOInfosAssociatedCell::ReuseIdentifier,
                              []() { return new KOInfosAssociatedCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Hidden until the first list arrives.
    KOView::ex_prepareToShow(m_tableView);

    QPointer<KOInfosAssociatedController> weak(this);
    KOMineViewModel* vm = viewModel();
    // Runs for the first list and for later fetches after a bind or a retry. Showing the table and
    // hiding the blank view are repeated each time because an earlier failure may have left its
    // message over the table.
    m_bag += vm->associatedInfoCommand().values().subscribe([weak](const bool&) {
        if (!weak)
            return;
        KOView::ex_makeViewVisible(weak->m_tableView);
        KOView::hideBlank(weak->m_tableView);
        KPTipsUtil::hideHUDWithView(weak->view());
        weak->m_tableView->reloadData();
    });
    m_bag += vm->associatedInfoCommand().errors().subscribe([weak](const KTError& error) {
        KPTipsUtil::showErrorWithTips(KOLocalized(error.domain));
        // Without a first list the switches mean nothing: the page shows the failure instead,
        // and a tap on it asks again. A later refresh that fails keeps the list it has.
        if (weak && !weak->viewModel()->hasAssociatedInfos())
            weak->showLoadFailure(KOLocalized(error.domain));
    });
    m_bag += vm->unassociatedInfoCommand().values().subscribe([weak](const int& row) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        // Must stay a reference: the removal edits the view model's own list, and the reload below
        // redraws the switches from it without another fetch.
        KOAssociatedInfos& infos = weak->viewModel()->associatedInfos();
        for (qsizetype i = 0; i < infos.size(); ++i) {
            if (infos.at(i).value(QStringLiteral("third_type")).toVariant().toInt() == row) {
                // Removing moves the later entries down by one, so the loop stops here instead of
                // going on with a stale index.
                infos.removeAt(i);
                break;
            }
        }
        weak->m_tableView->reloadData();
        KPTipsUtil::showSuccessWithTips(KOLocalized(QStringLiteral("解绑成功_三方账号")));
    });
    m_bag += vm->unassociatedInfoCommand().errors().subscribe(
        [](const KTError& error) { KPTipsUtil::showErrorWithTips(KOLocalized(error.domain)); });

    m_tableView->reloadData();
    // Places the new table at once instead of waiting for the next layout pass.
    viewDidLayoutSubviews();
    KPTipsUtil::showHUDWithMessage(QString(), view());
    // Sent last, with the handlers in place, so that even an immediate answer is caught. Those
    // handlers also take down the progress view shown just before.
    vm->associatedInfoCommand().execute(false);
}

// Turns the page into a retry prompt. The table has been hidden since viewDidLoad and carries the
// message, so it has to be made visible first.
void KOInfosAssociatedController::showLoadFailure(const QString& message) {
    if (!m_tableView)
        return;
    KPTipsUtil::hideHUDWithView(view());
    KOView::ex_makeViewVisible(m_tableView);
    KOView::showRetryWithMessage(m_tableView, message + QLatin1Char('\n') +
                                                  KOLocalized(QStringLiteral("加载失败，点击重试")));
    // The prompt is looked up by its tag so that its taps can be watched. Qt does not install the
    // same filter twice on one object, so repeated failures still give one retry per tap.
    m_retryView = KOView::viewWithTag(m_tableView, KOView::kBlankViewTag);
    if (m_retryView)
        m_retryView->installEventFilter(this);
}

bool KOInfosAssociatedController::eventFilter(QObject* watched, QEvent* event) {
    // A release counts only on the visible prompt and while no fetch is running, so quick repeated
    // taps send one request. Other events go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && m_retryView && watched == m_retryView &&
        m_retryView->isVisible() && !viewModel()->associatedInfoCommand().executing().value()) {
        KPTipsUtil::showHUDWithMessage(QString(), view());
        viewModel()->associatedInfoCommand().execute(false);
        return true;
    }
    return KOMineBaseController::eventFilter(watched, event);
}

void KOInfosAssociatedController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (m_tableView) {
        const int top = barHeight();
        // With a bar of 88 in a view 812 high, the table starts at 88 and is 724 high.
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

bool KOInfosAssociatedController::isLinked(int row) {
    for (const QJsonObject& entry : viewModel()->associatedInfos()) {
        // An entry without the key yields an undefined value, which is no number either. Without
        // the type check its toInt would give 0 and switch on row 0, WeChat.
        const QJsonValue type = entry.value(QStringLiteral("third_type"));
        // Only numbers count: a text "1" links nothing.
        if (type.isDouble() && type.toInt() == row)
            return true;
    }
    return false;
}

KTTableViewCell* KOInfosAssociatedController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    // The cast holds because viewDidLoad registers a maker of exactly this cell type under this
    // identifier.
    auto* cell = static_cast<KOInfosAssociatedCell*>(
        table->dequeueReusableCell(KOInfosAssociatedCell::ReuseIdentifier));
    const int row = indexPath.row;
    cell->titleLabel()->setText(m_titles.value(row));
    cell->pictureView()->setImageName(m_images.value(row));
    // Set for every use, since a reused cell still carries the state of the row it showed before.
    cell->setBindSelected(isLinked(row));
    // Three rows give top, none and bottom, which together draw one rounded card.
    const int rows = int(m_titles.size());
    if (rows < 2)
        cell->setCellCornerType(CellCornerTypeAll);
    else if (row == 0)
        cell->setCellCornerType(CellCornerTypeTop);
    else if (row == rows - 1)
        cell->setCellCornerType(CellCornerTypeBottom);
    else
        cell->setCellCornerType(CellCornerTypeNone);
    // One subscription per use of the cell.
    QObject::disconnect(cell->bindBtn(), &QPushButton::clicked, nullptr, nullptr);
    QPointer<KOInfosAssociatedController> weak(this);
    QPointer<KOInfosAssociatedCell> weakCell(cell);
    // The row is captured by value, which is why a reused cell needs a new connection. The switch
    // state is read at the click, not captured, so it is the one then on screen.
    connect(cell->bindBtn(), &QPushButton::clicked, this, [weak, weakCell, row]() {
        if (!weak || !weakCell)
            return;
        if (weakCell->isBindSelected())
            weak->confirmUnbind(row);
        else
            weak->bindTelphoneWithIndex(row);
    });
    cell->update();
    return cell;
}

// Nothing is sent until the person confirms. The row doubles as the "third_type" to unbind, and
// the command's value handler in viewDidLoad finishes the job.
void KOInfosAssociatedController::confirmUnbind(int row) {
    QPointer<KOInfosAssociatedController> weak(this);
    KPAlertView::showDestroyingAlertWithTitle(KOLocalized(QStringLiteral("确定要解绑第三方账号吗？")), true,
                                              QString(), KOLocalized(QStringLiteral("取消")), {},
                                              KOLocalized(QStringLiteral("确定")), [weak, row]() {
                                                  if (!weak)
                                                      return;
                                                  KPTipsUtil::showHUDWithMessage(QString(), weak->view());
                                                  weak->viewModel()->unassociatedInfoCommand().execute(row);
                                              });
}

void KOInfosAssociatedController::bindTelphoneWithIndex(int row) {
    if (row < 0 || row > 2)
        return;
    // Row 0 becomes kind 1 (WeChat), row 1 kind 2 (QQ) and row 2 kind 3 (Apple); the range check
    // above keeps the cast within these.
    const auto kind = KOSignInProvider::Kind(row + 1);
    // Apple sign-in is exempt from the check for an installed app, so the name below is only ever
    // WeChat or QQ.
    if (kind != KOSignInProvider::KindApple && !KOSignInProvider::isInstalled(kind)) {
        const QString name = kind == KOSignInProvider::KindWeChat ? KOLocalized(QStringLiteral("微信"))
                                                                  : KOLocalized(QStringLiteral("QQ"));
        KPTipsUtil::showTips(
            KTFormat::string(KOLocalized(QStringLiteral("未安装\"%@\"，请安装后重试")), {name}));
        return;
    }
    // From here the flow is asynchronous: it resumes in one of the delegate methods below, each of
    // which passes its credential and login type to bindPhoneNum.
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    if (kind == KOSignInProvider::KindWeChat)
        manager->wechatAutoLoginRequestInViewController(this, this);
    else if (kind == KOSignInProvider::KindQQ)
        manager->tencentAutoLoginRequestWithDelegate(this);
    else
        manager->appleAutoLoginRequestInViewController(this, this);
}

void KOInfosAssociatedController::wechatDidRecvAuthResponse(const KOWeChatAuthResp& response) {
    // A refused or cancelled authorisation, or an answer that is not this request's, has no code.
    bindPhoneNum(response.code, ThirdLoginTypeWeChat);
}

void KOInfosAssociatedController::appleDidReceAppleIDCredential(const KOAppleIDCredential& credential) {
    bindPhoneNum(credential.user, ThirdLoginTypeApple);
}

void KOInfosAssociatedController::tencentDidLogin() {
    // The QQ callback carries no data, so the id is read from the shared manager.
    bindPhoneNum(KPAutoLoginManager::sharedManager()->tencentOpenId(), ThirdLoginTypeQQ);
}

void KOInfosAssociatedController::bindPhoneNum(const QString& credential, int loginType) {
    if (credential.isEmpty()) {
        KPTipsUtil::showErrorWithTips(KOLocalized(QStringLiteral("用户授权失败")));
        return;
    }
    KPTipsUtil::showHUDWithMessage(QString(), view());
    QPointer<KOInfosAssociatedController> weak(this);
    // The request leaves half a second after the progress view appears. The page is checked again
    // then, so one destroyed in the meantime sends nothing.
    KTScheduler::shared().after(
        500,
        [weak, credential, loginType]() {
            if (weak)
                weak->requestWith(credential, loginType, false);
        },
        this);
}

// Sends the bind request and sorts its answer. The first call passes confirm as false; only the
// person's consent to the switch-device question repeats it with true, using the same credential
// and login type.
void KOInfosAssociatedController::requestWith(const QString& credential, int loginType, bool confirm) {
    QPointer<KOInfosAssociatedController> weak(this);
    KOLoginModViewModel::bindPhoneNumWithOpenId(
        credential, loginType, confirm,
        [weak, credential, loginType](bool success, qint64 code, const QJsonValue&, const QString& message) {
            if (!weak)
                return;
            if (success) {
                KPTipsUtil::hideHUDWithView(weak->view());
                // The bind answer's data is not used; the switch turns on when the fetched list
                // contains the service.
                weak->viewModel()->associatedInfoCommand().execute(false);
                KTScheduler::shared().after(
                    600,
                    []() {
                        KPTipsUtil::showSuccessWithTips(KOLocalized(QStringLiteral("绑定成功_三方账号")));
                    },
                    weak);
                return;
            }
            if (code == ServerCodeLoggedInElsewhere) {
                // The progress view stays up behind this question: cancelling takes it down, while
                // confirming keeps it for the repeated request.
                KPAlertView::showSmartOvenAlertWithTitle(
                    KOLocalized(QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？")), true,
                    QString(), KOLocalized(QStringLiteral("取消")),
                    [weak]() {
                        // Declining leaves the page usable again.
                        if (weak)
                            KPTipsUtil::hideHUDWithView(weak->view());
                    },
                    KOLocalized(QStringLiteral("确定")),
                    [weak, credential, loginType]() {
                        if (weak)
                            weak->requestWith(credential, loginType, true);
                    });
                return;
            }
            // The remaining failures are final, so the page is freed before any message.
            KPTipsUtil::hideHUDWithView(weak->view());
            if (code == ServerCodeThirdAccountBound) {
                // Login types count from 1, unlike rows: type 2 is QQ, though its row is 1. The
                // name fills the "%@" of the alert text.
                QString name;
                if (loginType == 1)
                    name = KOLocalized(QStringLiteral("微信"));
                else if (loginType == 2)
                    name = QStringLiteral("QQ");
                else if (loginType == 3)
                    name = KOLocalized(QStringLiteral("苹果账号"));
                KPAlertView::showSmartOvenAlertWithTitle(
                    QString(), true,
                    KTFormat::string(KOLocalized(QStringLiteral("%@已绑定其他账号,登录该账号解绑后重试")),
                                     {name}),
                    KOLocalized(QStringLiteral("知道了")), {}, QString(), {});
                return;
            }
            KPTipsUtil::showErrorWithTips(message);
        });
}
