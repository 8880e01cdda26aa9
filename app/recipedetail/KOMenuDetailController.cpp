#include "recipedetail/KOMenuDetailController.h"

#include "cooking/KOCookingStart.h"
#include "cooking/KOCookingViewModel.h"
#include "devicelink/KRVMqttMsgService.h"
#include "recipedetail/KOMenuDetailCells.h"
#include "recipedetail/KOMenuDetailHeaderView.h"
#include "recipes/KOMenuCellBottomView.h"
#include "recipes/KOMenuViewModel.h"
#include "session/KODateText.h"
#include "session/KONetworkStatus.h"
#include "session/KOTabIndex.h"
#include "shadow/KOShadowStatus.h"
#include "widgets/KOElidingLabel.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTAnimator.h>
#include <KTBackKeys.h>
#include <KTBlurView.h>
#include <KTBoxView.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTJson.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTScreenEdgePanGestureRecognizer.h>
#include <KTTabBarController.h>
#include <KTView.h>
#include <KTViewEffect.h>
#include <KTWindow.h>

#include <QLabel>

namespace {
const QColor kReady(255, 63, 0);
const QColor kBusy(252, 194, 175);

int bottomBarHeight() {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    return 86 + (phone.width >= 375 && phone.height >= 812 ? 34 : 0);
}

constexpr int kMenuDetailStripHeight = 78;
constexpr double kMenuDetailSlide = 200;
constexpr qint64 kMenuDetailCardMs = 500;
constexpr qint64 kMenuDetailBackMs = 350;

// A transform the widget is drawn through (and that KTView reports), about its centre.
void menuDetailSetDrawn(QWidget* widget, const QTransform& transform) {
    if (!widget)
        return;
    KTView::setTransform(widget, transform);
    if (transform.isIdentity()) {
        if (auto* effect = qobject_cast<KTViewEffect*>(widget->graphicsEffect())) {
            effect->setTransform(transform);
            KTViewEffect::dropIfIdentity(widget);
        }
        return;
    }
    KTViewEffect::of(widget)->setTransform(transform);
}

// Where a slid widget stands: its laid-out place moved by its slide.
QRect menuDetailSlid(const QWidget* widget, const QRect& place) {
    const QTransform slide = KTView::transform(widget);
    return place.translated(qRound(slide.dx()), qRound(slide.dy()));
}
} // namespace

KOMenuDetailController::KOMenuDetailController(KORequestSender* sender, QObject* parent)
    : KTViewController(parent), m_viewModel(sender) {}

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
    if (!isViewLoaded())
        return;
    if (animator) {
        QPointer<KOMenuDetailController> weak(this);
        m_pan = new KTScreenEdgePanGestureRecognizer(view(), [weak](KTGestureRecognizer*) {
            if (weak)
                weak->panRecognized();
        });
        m_pan->edge = KTScreenEdgePanGestureRecognizer::EdgeLeft;
        // The back keys leave the card as the pan does, shrinking it back into its card.
        setBackAction([weak]() {
            if (weak)
                weak->back();
        });
    } else {
        setBackAction({});
    }
    // A card shows the tapped card's picture standing behind the table; a pushed page its own.
    if (m_headerView && m_headerImgView) {
        KTView::setAlpha(m_headerView->headerImageView(), animator ? 0 : 1);
        KTView::setAlpha(m_headerImgView, animator ? 1 : 0);
    }
}

void KOMenuDetailController::viewDidLoad() {
    m_isClickedCookBtn = false;
    // A pushed page keeps the navigation bar: its back button is the way back to the favourites
    // (a card has no bar and leaves by its edge pan).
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

    // The standalone picture behind the table, with the card's strip: what the card showed, so
    // the card can grow into the page without a jump.
    m_headerImgView = new KTImageView(root);
    m_headerImgView->setObjectName(QStringLiteral("menuDetailStandalonePicture"));
    m_headerImgView->setContentMode(KTImageView::ScaleToFill);
    if (!m_headerImage.isNull())
        m_headerImgView->setImage(m_headerImage);
    KTView::setAlpha(m_headerImgView, 0);
    m_bottomV = new KOMenuCellBottomView(m_headerImgView);
    m_bottomV->setObjectName(QStringLiteral("menuDetailStrip"));
    KTView::setAlpha(m_bottomV, 0);
    m_headTLabel = new KOElidingLabel(m_bottomV);
    m_headTLabel->setObjectName(QStringLiteral("menuDetailStripName"));
    m_headTLabel->setFont(KTFont::medium(18));
    m_headTLabel->setTextFormat(Qt::PlainText);
    m_headTLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_subTLabel = new KOElidingLabel(m_bottomV);
    m_subTLabel->setObjectName(QStringLiteral("menuDetailStripTime"));
    m_subTLabel->setFont(KTFont::regular(14.0 * w / 375.0));
    m_subTLabel->setTextFormat(Qt::PlainText);
    m_subTLabel->setStyleSheet(QStringLiteral("color: #D8DBE5; background: transparent;"));
    m_heartBtn = new KTButton(m_bottomV);
    m_heartBtn->setObjectName(QStringLiteral("menuDetailStripHeart"));
    m_heartBtn->setImageName(QStringLiteral("menu_detail_btn_collect_n"), KTButton::StateNormal);
    m_heartBtn->setImageName(QStringLiteral("menu_detail_btn_collect_n"), KTButton::StateSelected);
    m_heartBtn->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_heartBtn->hide();

    m_tableView = new KTTableView(KTTableView::StyleGrouped, root);
    m_tableView->setObjectName(QStringLiteral("menuDetailTable"));
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setBounces(false);
    m_tableView->setEstimatedRowHeight(100);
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
    // The spacer section keeps the last rows clear of the bottom bar; the footer itself is empty.
    auto* footer = new QWidget;
    footer->setFixedHeight(0);
    m_tableView->setTableFooterView(footer);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    connect(m_tableView, &KTScrollView::didScroll, this, [this]() { scrollViewDidScroll(); });

    m_bottomBar = new QWidget(root);
    m_bottomBar->setObjectName(QStringLiteral("menuDetailBottomBar"));
    KTView::setBackgroundColor(m_bottomBar, Qt::white);
    m_hairline = new QWidget(m_bottomBar);
    KTView::setBackgroundColor(m_hairline, QColor(238, 238, 238, qRound(0.5 * 255)));
    m_commitBtn = new KTButton(m_bottomBar);
    m_commitBtn->setObjectName(QStringLiteral("menuDetailCommit"));
    m_commitBtn->setTitle(KOLocalized(QStringLiteral("开始烹饪")));
    m_commitBtn->setTitleColor(Qt::white);
    m_commitBtn->setTitleFont(KTFont::medium(18));
    m_commitBtn->setBackgroundColor(kReady);
    m_commitBtn->setBackgroundColor(kReady.lighter(130), KTButton::StateDisabled);
    m_commitBtn->setCornerRadius(12);
    m_commitBtn->setEnabled(false);
    // A quick second tap must not send a second start: the button swallows taps for half a second.
    m_commitBtn->setEventTimeInterval(0.5);
    connect(m_commitBtn, &KTButton::touchUpInside, this, [this]() { startCookingBtnClicked(); });
    m_selectedSettingLabel = new QLabel(m_bottomBar);
    m_selectedSettingLabel->setTextFormat(Qt::PlainText);
    m_selectedSettingLabel->setFont(KTFont::medium(14));
    m_selectedSettingLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_selectedSettingLabel->hide();
    m_cookingTimeLabel = new QLabel(m_bottomBar);
    m_cookingTimeLabel->setTextFormat(Qt::PlainText);
    m_cookingTimeLabel->setFont(KTFont::regular(14));
    m_cookingTimeLabel->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
    m_cookingTimeLabel->hide();
    setPresentAnimator(m_presentAnimator.lock());
    viewDidLayoutSubviews();
    scrollViewDidScroll();
}

void KOMenuDetailController::viewDidLayoutSubviews() {
    if (!m_tableView)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // A card page lays out at the screen's size while it grows out of the recipe card, so the
    // card shows the top of the page as it will stand (its picture, cropped on the right as on
    // the card) and the bottom bar comes into view with the card's bottom edge, not at the
    // bottom of the small card.
    const bool card = !m_presentAnimator.expired();
    const int w = card ? qMax(view()->width(), phone.width) : view()->width();
    const int h = card ? qMax(view()->height(), phone.height) : view()->height();
    const double screenW = phone.width;
    m_headerImgView->setGeometry(0, 0, w, w * 14 / 15);
    // The strip sits where a recipe card's strip sits: its bottom 270/375 of the width down.
    const int stripBottom = qRound(270.0 * screenW / 375.0);
    m_bottomV->setGeometry(
        menuDetailSlid(m_bottomV, QRect(0, stripBottom - kMenuDetailStripHeight, w, kMenuDetailStripHeight)));
    m_headTLabel->setGeometry(QRectF(15.5, 12, w - 15.5 - 16, 16).toRect());
    m_subTLabel->setGeometry(QRectF(15.5, 12 + 16 + 12, w - 15.5 - 45, 14).toRect());
    m_heartBtn->setGeometry(w - 56 - 30, kMenuDetailStripHeight - 16 - 30, 30, 30);
    m_tableView->setGeometry(menuDetailSlid(m_tableView, QRect(0, 0, w, h)));
    const int barH = bottomBarHeight();
    // The bar lies over the foot of the table as it stands laid out; the content slides under it.
    m_bottomBar->setGeometry(0, h - barH, w, barH);
    m_hairline->setGeometry(0, 0, w, 1);
    // The button spans the bar between 16-point insets.
    m_commitBtn->setGeometry(16, 16, w - 32, 55);
    m_selectedSettingLabel->setGeometry(14, 16, qMax(0, m_commitBtn->x() - 20 - 14), 18);
    if (m_selectedSettingLabel->text().isEmpty())
        m_cookingTimeLabel->setGeometry(16, (barH - 14) / 2, qMax(0, m_commitBtn->x() - 16), 14);
    else
        m_cookingTimeLabel->setGeometry(16, 16 + 18 + 10, qMax(0, m_commitBtn->x() - 16), 14);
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
    // The card strip's texts and heart follow the recipe.
    auto strip = [this]() {
        if (!m_headTLabel)
            return;
        m_headTLabel->setText(m_viewModel.name);
        m_subTLabel->setText(m_viewModel.cookTime.isEmpty()
                                 ? QString()
                                 : KOLocalized(QStringLiteral("烹饪时长：")) +
                                       KODateText::showTimeFromSecond(
                                           KTJson::leadingInteger(m_viewModel.cookTime).value_or(0)));
        m_heartBtn->setSelected(m_viewModel.favoriteOn());
    };
    strip();
    connect(&m_viewModel, &KOMenuDetailViewModel::headerChanged, this, strip);
    connect(&m_viewModel, &KOMenuDetailViewModel::favoriteChanged, this, strip);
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
    refreshSummary();
    m_commitBtn->setEnabled(true);
    if (KOShadowStatus::isShowWaiting(m_oven.recipeMenuValue, m_oven.cookingStatusValue))
        m_commitBtn->setTitle(idleStartTitle());
}

QString KOMenuDetailController::idleStartTitle() {
    // A programme that preheats first says so on the button of an idle oven.
    const auto opts = m_viewModel.optsModel();
    return opts && opts->preHeatEnable ? KOLocalized(QStringLiteral("开始预热"))
                                       : KOLocalized(QStringLiteral("开始烹饪"));
}

void KOMenuDetailController::requestData() {
    KPTipsUtil::showHUD();
    // A recipe the cloud is slow to bring is no trap: its spinner holds the window meanwhile, yet
    // the back keys go through it and leave the page as its back arrow would, the load with it.
    const QPointer<KOMenuDetailController> weak(this);
    if (const QPointer<KTWindow> window = qobject_cast<KTWindow*>(KOWindowCate::mainWindow()))
        if (QWidget* spinner = window->modalLayer())
            KTBackKeys::setCancelAction(spinner, [weak, window] {
                if (!weak || weak->m_answered)
                    return;
                weak->m_viewModel.recipepackageCommand().cancel();
                KPTipsUtil::hideHUD();
                if (window)
                    KTBackKeys::goBack(window);
            });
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
    // Swiping back belongs to a pushed page; a card leaves by its own edge pan.
    if (KTNavigationController* nav = navigationController())
        if (nav->interactivePopGestureRecognizer())
            nav->interactivePopGestureRecognizer()->setEnabled(true);
}

KOCookingViewModel* KOMenuDetailController::cookingViewModel() {
    if (!m_cookingViewModel)
        m_cookingViewModel = std::make_unique<KOCookingViewModel>();
    return m_cookingViewModel.get();
}

void KOMenuDetailController::updateSmartShadow(const QJsonObject& shadow) {
    KPTipsUtil::hideHUDWithView(isViewLoaded() ? view() : nullptr);
    if (shadow.isEmpty())
        return;
    // The shared shadow model reads the oven's values, with the same defaults every page uses;
    // the start and the button's look both read them from this report.
    cookingViewModel()->updateSmartOvenShadow(shadow);
    if (const auto& report = cookingViewModel()->ovenShadow())
        m_oven = KOMenuOvenState::fromShadow(*report);
    m_haveShadow = true;
    if (KOShadowStatus::confirmsStart(m_oven.cookingStatusValue) && m_isClickedCookBtn) {
        m_isWaitControlSuccess = true;
        m_isClickedCookBtn = false;
    }
    refreshButton();
}

void KOMenuDetailController::refreshButton() {
    if (!m_commitBtn)
        return;
    // An oven that is not online keeps the button in its ready colour; the busy title, the
    // closing of open alerts and the move to the oven tab still follow the programme and cooking
    // status of its latest report, the one the start reads too, so the button never looks busy
    // over an oven the start finds idle.
    const bool online = m_oven.device_status_value == 1;
    if (!online)
        m_commitBtn->setBackgroundColor(kReady);
    if (!m_haveShadow)
        return;
    if (KOShadowStatus::isShowWaiting(m_oven.recipeMenuValue, m_oven.cookingStatusValue)) {
        m_commitBtn->setBackgroundColor(kReady);
        m_commitBtn->setTitle(idleStartTitle());
        return;
    }
    m_commitBtn->setBackgroundColor(online ? kBusy : kReady);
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
    // The programme is resolved once, here: its position and options come from the same reading.
    const KOMenuProgrammeChoice programme = m_viewModel.resolveProgramme();
    const KOMenuStartDecision d = KOMenuStartFlow::decide(m_oven.withCurrentRecord(),
                                                          KONetworkStatus::value(), m_datasource, programme);
    if (d.redirect) {
        switchTabbarSelectedControllerToWorking();
        return;
    }
    if (!d.tip.isEmpty()) {
        KPTipsUtil::showLargeTips(d.tip, KOWindowCate::KO_KeyWindow(), 2.0);
        return;
    }
    if (!d.alertTitle.isEmpty()) {
        KOStatusAlert::showWithImageName(QString(), d.alertTitle, d.alertMessage,
                                         KOLocalized(QStringLiteral("知道了")), {});
        return;
    }
    if (d.probePrompt) {
        m_alertView = KPAlertView::showSmartOvenAlertWithTitle(
            KOLocalized(QStringLiteral("请将食物探针插入烤箱内左侧接口")), true, QString(), QString(), {},
            KOLocalized(QStringLiteral("知道了")), [] {});
        return;
    }
    if (!d.send)
        return;
    // Only a start that went out waits for the oven; with the link down nothing was sent and
    // there is nothing to wait for, so the ready alert stays away too.
    if (!KOCookingStart::send(d.control))
        return;
    m_isClickedCookBtn = true;
    if (d.readyAlert)
        KOStatusAlert::showWithImageName(QString(), KOLocalized(QStringLiteral("烤箱已就绪")),
                                         KOLocalized(QStringLiteral("放入食物以开始烹饪")), {});
}

void KOMenuDetailController::switchTabbarSelectedControllerToWorking() {
    if (KTTabBarController* tabs = tabBarController()) {
        tabs->setSelectedIndex(TabIndexOven);
        m_isWaitControlSuccess.reset();
    }
    auto* window = qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow());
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
    // Undo the edge pan's scaling; the content returns to the top and the strip comes back as
    // the card shrinks onto the list.
    menuDetailSetDrawn(view(), QTransform());
    if (m_tableView) {
        QPointer<KTTableView> table(m_tableView);
        KTAnimator::value(m_tableView, "contentOffset", m_tableView->contentOffset().y(), 0,
                          kMenuDetailBackMs, KTTiming::easeInOut(), [table](double y) {
                              if (table)
                                  table->setContentOffset(QPointF(0, y), false);
                          });
    }
    if (m_bottomV)
        KTAnimator::alpha(m_bottomV, 0.8, kMenuDetailBackMs);
    if (!animated) {
        // Leaving at once: neither the page nor the blur behind the card may show while the
        // dismissal runs.
        view()->hide();
        if (QWidget* container = view()->parentWidget())
            for (KTBlurView* blur : container->findChildren<KTBlurView*>(Qt::FindDirectChildrenOnly))
                blur->hide();
    } else {
        view()->show();
    }
    presentingViewController()->dismissViewController(true);
}

void KOMenuDetailController::panRecognized() {
    if (m_pan)
        panRecognizedWith(m_pan->translation().x(), m_pan->state());
}

void KOMenuDetailController::panRecognizedWith(double translationX, int state) {
    if (m_presentAnimator.expired() || !isViewLoaded())
        return;
    // The card follows the finger down to 40 points narrower than the screen; reaching that
    // size sends it away at once, before the finger lifts.
    const double width = qMax(1, view()->width());
    const double p = qBound(0.0, translationX / width, 1.0);
    const double screenW = KTPhoneProfile::current().width;
    const double minScale = (screenW - 40) / screenW;
    m_progress = qMax(1 - p, minScale);
    switch (state) {
    case KTGestureRecognizer::StateBegan:
        m_progress = 1.0;
        break;
    case KTGestureRecognizer::StateChanged:
        if (m_progress <= minScale) {
            menuDetailSetDrawn(view(), QTransform::fromScale(minScale, minScale));
            back();
        } else {
            menuDetailSetDrawn(view(), QTransform::fromScale(m_progress, m_progress));
        }
        break;
    case KTGestureRecognizer::StateEnded:
    case KTGestureRecognizer::StateCancelled:
        if (m_progress <= minScale) {
            menuDetailSetDrawn(view(), QTransform::fromScale(minScale, minScale));
            back();
        } else {
            m_progress = 1.0;
            menuDetailSetDrawn(view(), QTransform());
        }
        break;
    default:
        break;
    }
}

void KOMenuDetailController::scrollViewDidScroll() {
    if (!m_tableView || !m_headerView)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const double w = phone.width;
    const double y = m_tableView->contentOffset().y();
    const double divisor = w * 14.0 / 15.0 - (phone.statusBarHeight + 44) - 40;
    const double p = qBound(0.0, divisor > 0 ? y / divisor : 1.0, 1.0);
    m_headerView->heartView()->setVisible(p < 1.0);
    m_statusBarStyle = p > 0.5 ? StatusBarStyleDefault : StatusBarStyleBlack;
    // As a card the page lies over the selected tab's top page, which owns the status bar then.
    KTViewController* owner = this;
    if (transitioningDelegate()) {
        auto* window = qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow());
        if (auto* tabs = qobject_cast<KTTabBarController*>(window ? window->rootViewController() : nullptr))
            if (auto* nav = qobject_cast<KTNavigationController*>(tabs->selectedViewController()))
                if (nav->topViewController())
                    owner = nav->topViewController();
    }
    m_statusBarStyleOwner = owner;
}

void KOMenuDetailController::setSlide(QWidget* widget, const QTransform& slide) {
    // A slide moves the widget itself rather than drawing it through an offscreen picture: the
    // window system repaints a changing child (the info row, a row's picture) straight into the
    // window at its unmoved place, so a drawn slide showed such parts twice.
    if (!widget)
        return;
    KTView::setTransform(widget, slide);
    viewDidLayoutSubviews();
}

void KOMenuDetailController::animateSlide(QWidget* widget, const QTransform& to, qint64 ms) {
    if (!widget)
        return;
    const QTransform from = KTView::transform(widget);
    QPointer<KOMenuDetailController> self(this);
    QPointer<QWidget> weak(widget);
    KTAnimator::value(widget, "transform", 0, 1, ms, KTTiming::easeInOut(), [self, weak, from, to](double t) {
        if (self && weak)
            self->setSlide(weak, KTAnimator::lerp(from, to, t));
    });
}

void KOMenuDetailController::unHideSelectedCell() {
    // The card is being presented: the content slides up into place and the heart grows in while
    // the card's strip fades away.
    if (!m_tableView || !m_headerView)
        return;
    setSlide(m_tableView, QTransform::fromTranslate(0, kMenuDetailSlide * m_progress));
    KTView::setTransform(m_headerView->heartView(), QTransform::fromScale(0, 0));
    KTAnimator::alpha(m_bottomV, 0, kMenuDetailCardMs);
    if (m_progress == 1.0)
        animateSlide(m_bottomV, QTransform::fromTranslate(0, kMenuDetailSlide * m_progress),
                     kMenuDetailCardMs);
    animateSlide(m_tableView, QTransform(), kMenuDetailCardMs);
    KTAnimator::transform(m_headerView->heartView(), QTransform(), kMenuDetailCardMs);
}

void KOMenuDetailController::hideSelectedCell() {
    // The card is being dismissed: back to the top, the strip returns, the heart shrinks and
    // the content slides away.
    if (!m_tableView || !m_headerView)
        return;
    m_tableView->setContentOffset(QPointF(0, 0), false);
    KTAnimator::alpha(m_bottomV, 0.8, kMenuDetailCardMs);
    if (m_progress == 1.0)
        animateSlide(m_bottomV, QTransform(), kMenuDetailCardMs);
    KTAnimator::transform(m_headerView->heartView(), QTransform::fromScale(0.01, 0.01), kMenuDetailCardMs);
    animateSlide(m_tableView, QTransform::fromTranslate(0, kMenuDetailSlide), kMenuDetailCardMs);
}

void KOMenuDetailController::favoriteBtnClicked() {
    KPTipsUtil::showHUD();
    const QString cookId = m_cookId;
    QPointer<KOMenuDetailController> weak(this);
    const bool removing = m_viewModel.favoriteOn();
    auto done = [weak, cookId, removing](const KPNetworkResponse& response) {
        if (!KOMenuViewModel::isFavoriteSuccess(response)) {
            const QString msg = response.content().toObject().value(QStringLiteral("msg")).toString();
            KPTipsUtil::showTips(msg.isEmpty() ? KOLocalized(QStringLiteral("操作失败，请重试!")) : msg);
            // The header flipped its heart at the tap; the state did not change, so it goes back.
            if (weak)
                weak->m_viewModel.setIsFavorite(weak->m_viewModel.isFavorite());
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
    // The last section is a spacer that keeps the last rows clear of the bottom bar.
    return int(m_viewModel.sections().size()) + 1;
}

int KOMenuDetailController::numberOfRows(KTTableView*, int section) {
    return section < m_viewModel.sections().size() ? int(m_viewModel.sections().at(section).items.size()) : 0;
}

double KOMenuDetailController::heightForHeader(KTTableView*, int section) {
    if (section < m_viewModel.sections().size())
        return 49;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    return 91.0 * phone.width / 375.0 + 72 + (phone.width >= 375 && phone.height >= 812 ? 34 : 0);
}

QWidget* KOMenuDetailController::viewForHeader(KTTableView*, int section) {
    auto* header = new KOMenuDetailSectionHeader;
    if (section < m_viewModel.sections().size())
        header->setViewModel(m_viewModel.sections().at(section));
    else
        header->clearTexts();
    return header;
}

double KOMenuDetailController::heightForRow(KTTableView*, const KTIndexPath&) {
    return KTTableView::AutomaticDimension;
}

void KOMenuDetailController::refreshSummary() {
    m_selectedSettingLabel->setText(m_viewModel.selectedSettingsText());
    const auto opts = m_viewModel.optsModel();
    m_cookingTimeLabel->setText(KOLocalized(QStringLiteral("烹饪时长")) + QLatin1Char(' ') +
                                KODateText::showTimeFromSecond(opts ? opts->cookTime : 0));
    viewDidLayoutSubviews();
}

KTTableViewCell* KOMenuDetailController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    const KOMenuDetailSectionViewModel section = m_viewModel.sections().value(indexPath.section);
    const KOMenuDetailItemViewModel item = section.items.value(indexPath.row);
    const int last = int(section.items.size()) - 1;
    switch (item.cellType) {
    case MenuDetailCellTypeSetting: {
        auto* cell = static_cast<KOMenuDetailSettingCell*>(
            table->dequeueReusableCell(KOMenuDetailSettingCell::ReuseIdentifier));
        cell->setViewModel(item);
        QPointer<KOMenuDetailController> weak(this);
        const int sectionIndex = indexPath.section;
        const int row = indexPath.row;
        cell->clickSettingIndex = [weak, sectionIndex, row](int index) {
            if (!weak)
                return;
            weak->m_viewModel.pickerSettingItem(sectionIndex, row, index);
            weak->refreshSummary();
            if (KOShadowStatus::isShowWaiting(weak->m_oven.recipeMenuValue, weak->m_oven.cookingStatusValue))
                weak->m_commitBtn->setTitle(weak->idleStartTitle());
        };
        return cell;
    }
    case MenuDetailCellTypeCookStep: {
        auto* cell = static_cast<KOMenuDetailCookStepCell*>(
            table->dequeueReusableCell(KOMenuDetailCookStepCell::ReuseIdentifier));
        cell->setViewModel(item);
        cell->updateBottomConstraint(indexPath.row == last);
        return cell;
    }
    case MenuDetailCellTypeIngredient: {
        auto* cell = static_cast<KOMenuDetailMajorCell*>(
            table->dequeueReusableCell(KOMenuDetailMajorCell::ReuseIdentifier));
        cell->setViewModel(item);
        MajorRowPosition position = MajorRowPositionMiddle;
        if (last == 0)
            position = MajorRowPositionOnly;
        else if (indexPath.row == 0)
            position = MajorRowPositionFirst;
        else if (indexPath.row == last)
            position = MajorRowPositionLast;
        cell->updateLabelConstraint(position);
        return cell;
    }
    case MenuDetailCellTypeTools:
    case MenuDetailCellTypeText:
    case MenuDetailCellTypeNoData: {
        auto* cell = static_cast<KOMenuDetailBlankCell*>(
            table->dequeueReusableCell(KOMenuDetailBlankCell::ReuseIdentifier));
        cell->setViewModel(item);
        return cell;
    }
    default: {
        auto* cell = static_cast<KOMenuDetailBlankCell*>(
            table->dequeueReusableCell(KOMenuDetailBlankCell::ReuseIdentifier));
        cell->setViewModel(std::nullopt);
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
