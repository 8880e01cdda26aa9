#include "recipedetail/KOMenuDetailController.h"

#include "devicelink/KRVMqttMsgService.h"
#include "recipedetail/KOMenuDetailCells.h"
#include "recipedetail/KOMenuDetailHeaderView.h"
#include "recipes/KOMenuCellBottomView.h"
#include "session/KODateText.h"
#include "session/KONetworkStatus.h"
#include "session/KOTabIndex.h"
#include "shadow/KOShadowStatus.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTScreenEdgePanGestureRecognizer.h>
#include <KTTabBarController.h>
#include <KTWindow.h>

#include <QLabel>

namespace {
const QColor kReady(255, 63, 0);
const QColor kBusy(252, 194, 175);
constexpr int kSectionHeader = 44;

int bottomBarHeight() {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    return 86 + (phone.width >= 375 && phone.height >= 812 ? 34 : 0);
}
} // namespace

KOMenuDetailController::KOMenuDetailController(QObject* parent) : KTViewController(parent) {}

KOMenuDetailController::~KOMenuDetailController() {
    m_bag.disposeAll();
}

void KOMenuDetailController::setTitleStr(const QString& v) {
    m_viewModel.setHeader(v, m_viewModel.cookTime);
}
void KOMenuDetailController::setCookTime(const QString& v) {
    m_viewModel.setHeader(m_viewModel.name, v);
}
void KOMenuDetailController::setPrepareTime(const QString& v) {
    m_viewModel.prepare_time = v;
    emit m_viewModel.headerChanged();
}
void KOMenuDetailController::setTotalTime(const QString& v) {
    m_viewModel.total_time = v;
}
void KOMenuDetailController::setFoodWeight(const QString& v) {
    m_viewModel.food_weight = v;
    emit m_viewModel.headerChanged();
}
void KOMenuDetailController::setFavorite(bool v) {
    m_viewModel.setIsFavorite(v ? QStringLiteral("1") : QStringLiteral("0"));
}

void KOMenuDetailController::setHeaderImage(const QImage& image) {
    m_headerImage = image;
    if (m_headerImgView)
        m_headerImgView->setImage(image);
    if (m_headerView && !image.isNull())
        m_headerView->headerImageView()->setImage(image);
}

void KOMenuDetailController::setPresentAnimator(
    const std::shared_ptr<KOCardModalTranstionAnimator>& animator) {
    m_presentAnimator = animator;
    delete m_pan;
    m_pan = nullptr;
    if (animator && isViewLoaded()) {
        QPointer<KOMenuDetailController> weak(this);
        m_pan = new KTScreenEdgePanGestureRecognizer(view(), [weak](KTGestureRecognizer*) {
            if (weak)
                weak->panRecognized();
        });
    }
}

void KOMenuDetailController::viewDidLoad() {
    m_isClickedCookBtn = false;
    // The picture runs to the top of the screen; a pushed page has no bar of its own either.
    if (navigationController())
        navigationController()->setNavigationBarHidden(true);
    setupUI();
    bindVM();
    bindSingals();
    requestData();
    m_progress = 1.0;
}

void KOMenuDetailController::setupUI() {
    QWidget* root = view();
    root->setObjectName(QStringLiteral("menuDetailPage"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(242, 242, 247));
    root->setPalette(palette);
    const int w = KTPhoneProfile::current().width;

    m_headerImgView = new KTImageView(root);
    m_headerImgView->setContentMode(KTImageView::ScaleAspectFill);
    m_headerImgView->hide();

    m_tableView = new KTTableView(KTTableView::StyleGrouped, root);
    m_tableView->setObjectName(QStringLiteral("menuDetailTable"));
    m_tableView->setBackgroundColor(QColor(242, 242, 247));
    m_tableView->registerCell(KOMenuDetailSettingCell::ReuseIdentifier,
                              []() { return new KOMenuDetailSettingCell; });
    m_tableView->registerCell(KOMenuDetailCookStepCell::ReuseIdentifier,
                              []() { return new KOMenuDetailCookStepCell; });
    m_tableView->registerCell(KOMenuDetailMajorCell::ReuseIdentifier,
                              []() { return new KOMenuDetailMajorCell; });
    m_tableView->registerCell(KOMenuDetailBlankCell::ReuseIdentifier,
                              []() { return new KOMenuDetailBlankCell; });
    m_headerView = new KOMenuDetailHeaderView;
    m_headerView->setFixedSize(w, KOMenuDetailHeaderView::headerHeightForWidth(w));
    m_headerView->setViewModel(&m_viewModel);
    if (!m_headerImage.isNull())
        m_headerView->headerImageView()->setImage(m_headerImage);
    QPointer<KOMenuDetailController> weak(this);
    m_headerView->favoritesCallBack = [weak](KTButton*) {
        if (weak)
            weak->favoriteBtnClicked();
    };
    m_tableView->setTableHeaderView(m_headerView);
    auto* footer = new QWidget;
    footer->setFixedHeight(bottomBarHeight() + 12);
    m_tableView->setTableFooterView(footer);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    m_bottomBar = new QWidget(root);
    m_bottomBar->setObjectName(QStringLiteral("menuDetailBottomBar"));
    m_bottomBar->setStyleSheet(
        QStringLiteral("#menuDetailBottomBar { background: white; border-top: 1px solid "
                       "rgba(238,238,238,128); }"));
    m_commitBtn = new KTButton(m_bottomBar);
    m_commitBtn->setObjectName(QStringLiteral("menuDetailCommit"));
    m_commitBtn->setTitle(KOLocalized(QStringLiteral("开始烹饪")));
    m_commitBtn->setTitleColor(Qt::white);
    m_commitBtn->setTitleFont(KTFont::medium(18));
    m_commitBtn->setBackgroundColor(kReady);
    m_commitBtn->setBackgroundColor(kReady.lighter(130), KTButton::StateDisabled);
    m_commitBtn->setCornerRadius(12);
    m_commitBtn->setEnabled(false);
    connect(m_commitBtn, &QAbstractButton::clicked, this, [this]() { startCookingBtnClicked(); });
    m_selectedSettingLabel = new QLabel(m_bottomBar);
    m_selectedSettingLabel->setFont(KTFont::medium(14));
    m_selectedSettingLabel->hide();
    m_cookingTimeLabel = new QLabel(m_bottomBar);
    m_cookingTimeLabel->setFont(KTFont::regular(14));
    m_cookingTimeLabel->setStyleSheet(QStringLiteral("color: #AFB3C1;"));
    m_cookingTimeLabel->hide();
    if (!m_presentAnimator.expired())
        setPresentAnimator(m_presentAnimator.lock());
    viewDidLayoutSubviews();
}

void KOMenuDetailController::viewDidLayoutSubviews() {
    if (!m_tableView)
        return;
    const int w = view()->width();
    const int h = view()->height();
    m_headerImgView->setGeometry(0, 0, w, w * 14 / 15);
    m_tableView->setGeometry(0, 0, w, h);
    const int barH = bottomBarHeight();
    m_bottomBar->setGeometry(0, h - barH, w, barH);
    // The button spans the bar between 16-point insets.
    m_commitBtn->setGeometry(16, 16, w - 32, 55);
}

void KOMenuDetailController::bindVM() {
    QPointer<KOMenuDetailController> weak(this);
    m_bag += m_viewModel.recipepackageCommand().values().subscribe([weak](const QJsonObject& answer) {
        if (weak)
            weak->detailArrived(answer);
    });
    m_bag += m_viewModel.recipepackageCommand().errors().subscribe([weak](const KTError& error) {
        KPTipsUtil::hideHUD();
        KPTipsUtil::showErrorWithTips(KOLocalized(error.domain));
        Q_UNUSED(weak);
    });
    connect(&m_viewModel, &KOMenuDetailViewModel::sectionsChanged, this, [this]() {
        if (m_tableView)
            m_tableView->reloadData();
        KPTipsUtil::hideHUD();
    });
}

void KOMenuDetailController::detailArrived(const QJsonObject& answer) {
    KPTipsUtil::hideHUD();
    m_datasource = answer;
    m_answered = true;
    m_selectedSettingLabel->setText(m_viewModel.selectedSettingsText());
    const auto opts = m_viewModel.optsModel();
    m_cookingTimeLabel->setText(KOLocalized(QStringLiteral("烹饪时长")) + QLatin1Char(' ') +
                                KODateText::showTimeFromSecond(opts ? opts->cookTime : 0));
    m_commitBtn->setEnabled(true);
    if (KOShadowStatus::isShowWaiting(m_oven.recipeMenuValue, m_oven.cookingStatusValue))
        m_commitBtn->setTitle(opts && opts->preHeatEnable ? KOLocalized(QStringLiteral("开始预热"))
                                                          : KOLocalized(QStringLiteral("开始烹饪")));
}

void KOMenuDetailController::applyAnswer(const KPNetworkResponse& response) {
    QPointer<KOMenuDetailController> weak(this);
    KTCommandSink<QJsonObject> sink;
    sink.sendValue = [weak](const QJsonObject& answer) {
        if (weak)
            weak->detailArrived(answer);
    };
    sink.sendError = [](const KTError& error) {
        KPTipsUtil::hideHUD();
        KPTipsUtil::showErrorWithTips(KOLocalized(error.domain));
    };
    sink.sendCompleted = [] {};
    m_viewModel.applyResponse(response, sink);
}

void KOMenuDetailController::requestData() {
    KPTipsUtil::showHUD();
    m_viewModel.recipepackageCommand().execute(
        QVariantMap{{QStringLiteral("id"), m_cookId}, {QStringLiteral("deviceId"), m_deviceId}});
}

void KOMenuDetailController::bindSingals() {
    m_isWaitControlSuccess = false;
    QPointer<KOMenuDetailController> weak(this);
    m_bag +=
        KRVMqttMsgService::share()->smartOvenShadow().subscribe([weak](const KRVShadowSnapshot& snapshot) {
            if (weak)
                weak->updateSmartShadow(snapshot.isNull() ? QJsonObject() : snapshot.dict());
        });
}

void KOMenuDetailController::viewDidAppear(bool) {
    const KRVShadowSnapshot snapshot = KRVMqttMsgService::share()->smartOvenShadow().value();
    updateSmartShadow(snapshot.isNull() ? QJsonObject() : snapshot.dict());
}

void KOMenuDetailController::updateSmartShadow(const QJsonObject& shadow) {
    KPTipsUtil::hideHUDWithView(isViewLoaded() ? view() : nullptr);
    if (shadow.isEmpty())
        return;
    m_oven = KOMenuOvenState::fromShadow(shadow);
    m_haveShadow = true;
    if (KOMenuStartFlow::confirmsStart(m_oven.cookingStatusValue) && m_isClickedCookBtn) {
        m_isWaitControlSuccess = true;
        m_isClickedCookBtn = false;
    }
    refreshButton();
}

void KOMenuDetailController::refreshButton() {
    if (!m_commitBtn)
        return;
    const bool waiting = KOShadowStatus::isShowWaiting(m_oven.recipeMenuValue, m_oven.cookingStatusValue);
    if (waiting || m_oven.device_status_value != 1) {
        m_commitBtn->setBackgroundColor(kReady);
        if (waiting)
            m_commitBtn->setTitle(KOLocalized(QStringLiteral("开始烹饪")));
        return;
    }
    m_commitBtn->setBackgroundColor(kBusy);
    if (const auto title =
            KOShadowStatus::showCookingBtnTitleWithMenu(m_oven.recipeMenuValue, m_oven.cookingStatusValue))
        m_commitBtn->setTitle(*title);
    KONoteAlert::dismissNoteAlert();
    KOStatusAlert::dismissStatusAlert();
    if (m_alertView)
        m_alertView->dismissActionCallBack({});
    if (m_isWaitControlSuccess.value_or(false))
        switchTabbarSelectedControllerToWorking();
}

void KOMenuDetailController::startCookingBtnClicked() {
    KPTipsUtil::hideHUD();
    const KOMenuStartDecision d =
        KOMenuStartFlow::decide(m_oven, KONetworkStatus::value(), m_datasource, m_viewModel.optsModel(),
                                m_viewModel.preferenceIndex());
    for (int i = 0; i < d.redirects; ++i)
        switchTabbarSelectedControllerToWorking();
    if (!d.tip.isEmpty()) {
        KPTipsUtil::showTips(d.tip, KTWindow::keyWindow(), 2.0, 0);
        return;
    }
    if (!d.alertTitle.isEmpty()) {
        KOStatusAlert::showWithImageName(QString(), d.alertTitle, d.alertMessage,
                                         KOLocalized(QStringLiteral("知道了")), {});
        return;
    }
    if (d.readyAlert)
        KOStatusAlert::showWithImageName(QString(), KOLocalized(QStringLiteral("烤箱已就绪")),
                                         KOLocalized(QStringLiteral("放入食物以开始烹饪")), {});
    if (d.probePrompt) {
        m_alertView = KPAlertView::showSmartOvenAlertWithTitle(
            KOLocalized(QStringLiteral("请将食物探针插入烤箱内左侧接口")), true, QString(), QString(), {},
            KOLocalized(QStringLiteral("知道了")), [] {});
        return;
    }
    if (!d.send)
        return;
    m_isClickedCookBtn = true;
    KRVMqttMsgService::share()->controlSmartOven(d.control, 4);
}

void KOMenuDetailController::switchTabbarSelectedControllerToWorking() {
    ++m_switchCount;
    if (KTTabBarController* tabs = tabBarController()) {
        tabs->setSelectedIndex(TabIndexOven);
        m_isWaitControlSuccess.reset();
    }
    KTWindow* window = KTWindow::keyWindow();
    if (auto* root = qobject_cast<KTTabBarController*>(window ? window->rootViewController() : nullptr))
        root->setSelectedIndex(TabIndexOven);
    if (KTNavigationController* nav = navigationController())
        nav->popToRootViewController(false);
    else
        backWithAnimate(false);
}

void KOMenuDetailController::backWithAnimate(bool animated) {
    if (!isViewLoaded())
        return;
    view()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    KOStatusHud::dismissFormView(view());
    if (KTNavigationController* nav = navigationController()) {
        nav->popViewController(animated);
        return;
    }
    if (!presentingViewController())
        return;
    setTransitioningDelegate(this);
    if (!animated)
        view()->hide();
    presentingViewController()->dismissViewController(true);
}

void KOMenuDetailController::panRecognized() {
    if (m_presentAnimator.expired() || !m_pan)
        return;
    const double width = qMax(1, view()->width());
    const double p = qBound(0.0, m_pan->translation().x() / width, 1.0);
    const double screenW = KTPhoneProfile::current().width;
    const double minScale = (screenW - 40) / screenW;
    m_progress = qMax(1 - p, minScale);
    switch (m_pan->state()) {
    case KTGestureRecognizer::StateBegan:
        m_progress = 1.0;
        break;
    case KTGestureRecognizer::StateChanged:
    case KTGestureRecognizer::StateEnded:
    case KTGestureRecognizer::StateCancelled:
        if (m_progress <= minScale)
            backWithAnimate(true);
        else if (m_pan->state() != KTGestureRecognizer::StateChanged)
            m_progress = 1.0;
        break;
    default:
        break;
    }
}

void KOMenuDetailController::favoriteBtnClicked() {
    KPTipsUtil::showHUD();
    const QString cookId = m_cookId;
    QPointer<KOMenuDetailController> weak(this);
    const bool removing = m_viewModel.favoriteOn();
    auto done = [weak, cookId, removing](const KPNetworkResponse& response) {
        if (response.statueCode() != 200) {
            const QString msg = response.content().toObject().value(QStringLiteral("msg")).toString();
            KPTipsUtil::showTips(msg.isEmpty() ? KOLocalized(QStringLiteral("操作失败，请重试!")) : msg);
            return;
        }
        if (weak)
            weak->m_viewModel.setIsFavorite(removing ? QStringLiteral("0") : QStringLiteral("1"));
        if (removing)
            KPTipsUtil::showTips(KOLocalized(QStringLiteral("已取消收藏")));
        else
            KPTipsUtil::showSuccessWithTips(KOLocalized(QStringLiteral("收藏成功")));
        KOMenuViewModel::postFavoriteChange(cookId, !removing);
    };
    // An empty recipe or oven id sends nothing; the spinner must not stay up for an answer that
    // never comes.
    if (removing ? cookId.isEmpty() : (cookId.isEmpty() || m_deviceId.isEmpty())) {
        KPTipsUtil::hideHUD();
        return;
    }
    if (removing)
        KOMenuDetailViewModel::deleteCollectionWithGoodsIdList({cookId}, m_deviceId, done);
    else
        KOMenuDetailViewModel::addCollectionWithGoodId(cookId, m_deviceId, done);
}

int KOMenuDetailController::numberOfSections(KTTableView*) {
    return int(m_viewModel.sections().size());
}

int KOMenuDetailController::numberOfRows(KTTableView*, int section) {
    return int(m_viewModel.sections().value(section).items.size());
}

double KOMenuDetailController::heightForHeader(KTTableView*, int) {
    return kSectionHeader + 15.0 * KTPhoneProfile::current().width / 375.0;
}

QWidget* KOMenuDetailController::viewForHeader(KTTableView*, int section) {
    const KOMenuDetailSectionViewModel s = m_viewModel.sections().value(section);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("menuDetailSectionHeader"));
    label->setFont(KTFont::medium(18));
    label->setContentsMargins(16, 12, 16, 0);
    label->setStyleSheet(QStringLiteral("color: #1F1F1F; background: transparent;"));
    label->setText(s.subTitle.isEmpty() ? s.title : QStringLiteral("%1 (%2)").arg(s.title, s.subTitle));
    return label;
}

double KOMenuDetailController::heightForRow(KTTableView*, const KTIndexPath& indexPath) {
    const KOMenuDetailItemViewModel item =
        m_viewModel.sections().value(indexPath.section).items.value(indexPath.row);
    const int w = KTPhoneProfile::current().width;
    switch (item.cellType) {
    case MenuDetailCellTypeSetting:
        return 48 + 42 * qMax(0, (int(item.settings.size()) - 1) / 4);
    case MenuDetailCellTypeIngredient:
        return 44;
    case MenuDetailCellTypeCookStep:
        return KOMenuDetailCookStepCell::heightFor(item, w);
    default:
        return 48;
    }
}

KTTableViewCell* KOMenuDetailController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    const KOMenuDetailItemViewModel item =
        m_viewModel.sections().value(indexPath.section).items.value(indexPath.row);
    switch (item.cellType) {
    case MenuDetailCellTypeSetting: {
        auto* cell = static_cast<KOMenuDetailSettingCell*>(
            table->dequeueReusableCell(KOMenuDetailSettingCell::ReuseIdentifier));
        cell->setItem(item);
        QPointer<KOMenuDetailController> weak(this);
        const int section = indexPath.section;
        const int row = indexPath.row;
        cell->pickCallBack = [weak, section, row](int index) {
            if (!weak)
                return;
            weak->m_viewModel.pickerSettingItem(section, row, index);
            weak->m_selectedSettingLabel->setText(weak->m_viewModel.selectedSettingsText());
            const auto opts = weak->m_viewModel.optsModel();
            weak->m_cookingTimeLabel->setText(KOLocalized(QStringLiteral("烹饪时长")) + QLatin1Char(' ') +
                                              KODateText::showTimeFromSecond(opts ? opts->cookTime : 0));
            if (KOShadowStatus::isShowWaiting(weak->m_oven.recipeMenuValue, weak->m_oven.cookingStatusValue))
                weak->m_commitBtn->setTitle(opts && opts->preHeatEnable
                                                ? KOLocalized(QStringLiteral("开始预热"))
                                                : KOLocalized(QStringLiteral("开始烹饪")));
        };
        return cell;
    }
    case MenuDetailCellTypeIngredient: {
        auto* cell = static_cast<KOMenuDetailMajorCell*>(
            table->dequeueReusableCell(KOMenuDetailMajorCell::ReuseIdentifier));
        cell->setItem(item);
        return cell;
    }
    case MenuDetailCellTypeCookStep: {
        auto* cell = static_cast<KOMenuDetailCookStepCell*>(
            table->dequeueReusableCell(KOMenuDetailCookStepCell::ReuseIdentifier));
        cell->setItem(item);
        return cell;
    }
    default: {
        auto* cell = static_cast<KOMenuDetailBlankCell*>(
            table->dequeueReusableCell(KOMenuDetailBlankCell::ReuseIdentifier));
        cell->setItem(item);
        return cell;
    }
    }
}

QRect KOMenuDetailController::selectedCellFrameInWindow() {
    return isViewLoaded() ? view()->rect() : QRect();
}

std::shared_ptr<KTAnimatedTransitioning>
KOMenuDetailController::animationControllerForDismissed(KTViewController*) {
    auto animator = std::make_shared<KOCardModalTranstionAnimator>();
    animator->setModalStatus(1);
    if (auto present = m_presentAnimator.lock()) {
        animator->setPresentSource(present->presentSource());
        animator->setDismissSource(this);
    }
    return animator;
}
