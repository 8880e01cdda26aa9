#include "modes/KOQuilOvenFunController.h"
#include "modes/KOModesFaultBanner.h"
#include "modes/KOModesLook.h"

#include "cooking/KOCookingStart.h"
#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenEmptyFooter.h"
#include "session/KONetworkStatus.h"
#include "session/KOTabIndex.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "shadow/KOShadowStatus.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KOButton.h"
#include "widgets/KONavigationController.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"
#include <KTImage.h>

#include <KTAnimator.h>
#include <KTBlurView.h>
#include <KTFocusShape.h>
#include <KTFont.h>
#include <KTGestureRecognizer.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPanGestureRecognizer.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTSnapshotView.h>
#include <KTTabBarController.h>
#include <KTTableViewCell.h>
#include <KTView.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

using KOQuilText::integerValue;

namespace {
const QString kSettingCellIdentifier = QStringLiteral("KOQuilOvenModeSetCell");
const QString kFooterIdentifier = QStringLiteral("KOQuilOvenEmptyFooter");

QString quoted(const QString& path) {
    return QStringLiteral("\"") + KOLocalized(path) + QStringLiteral("\"");
}

// The back arrow at the top left. A tap on it or on the title beside it goes back, so the two are
// one control to the keyboard: its ring goes around the arrow and the title's letters together.
class BackArrow : public QLabel, public KTFocusShape {
public:
    explicit BackArrow(QWidget* parent) : QLabel(parent) {}
    void setTitle(QLabel* title) { m_title = title; }
    KTOutline focusOutline() const override {
        // The arrow's stroke, as its picture (24 by 24) draws it.
        const double unit = width() / 24.0;
        QRectF drawn(7 * unit, 4 * unit, 9 * unit, 16 * unit);
        if (m_title && m_title->isVisible() && !m_title->text().isEmpty()) {
            const QFontMetricsF fm(m_title->font());
            const QRect box(m_title->mapTo(parentWidget(), QPoint(0, 0)) - pos(), m_title->size());
            const double w = std::min(double(box.width()), fm.horizontalAdvance(m_title->text()));
            const double h = std::min(double(box.height()), fm.height());
            drawn |= QRectF(box.left(), box.top() + (box.height() - h) / 2, w, h);
        }
        return KTOutline::rounded(drawn, 0, false);
    }

private:
    QPointer<QLabel> m_title;
};
} // namespace

KOQuilOvenFunController::KOQuilOvenFunController(QObject* parent) : KTViewController(parent) {}

KOQuilOvenFunController::~KOQuilOvenFunController() {
    m_bag.disposeAll();
}

void KOQuilOvenFunController::setBgImage(const QImage& image) {
    m_bgImage = image;
    if (m_bgView)
        m_bgView->setPixmap(QPixmap::fromImage(image));
    if (m_visualEffectView && !image.isNull())
        m_visualEffectView->setSourcePixmap(QPixmap::fromImage(image));
}

KOCookingViewModel* KOQuilOvenFunController::cookingViewModel() {
    if (!m_cookingViewModel)
        m_cookingViewModel = new KOCookingViewModel(this);
    return m_cookingViewModel;
}

KOQuilOvenModeViewModelPtr KOQuilOvenFunController::selectedMode() const {
    return m_viewModel ? m_viewModel->curSelectedViewModel() : nullptr;
}

void KOQuilOvenFunController::viewDidLoad() {
    QWidget* page = view();
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, KOModesLook::pageBackground());
    page->setPalette(palette);
    m_progress = 1.0;
    m_isWaitControlSuccess.set(false);
    setPrefersNavigationBarHidden(true);
    setBackSwipeEnabled(false);
    viewLayout();
    bindSingals();
    page->installEventFilter(this);
    // Anywhere on the page, not only at the edge; a mostly vertical move stays the table's.
    auto* pan = new KTPanGestureRecognizer(page, [this](KTGestureRecognizer* recognizer) {
        auto* p = static_cast<KTPanGestureRecognizer*>(recognizer);
        edgePanGesture(p->translation().x(), int(p->state()));
    });
    pan->setShouldBegin([](KTGestureRecognizer* recognizer) {
        const QPointF t = static_cast<KTPanGestureRecognizer*>(recognizer)->translation();
        return std::abs(t.x()) > std::abs(t.y());
    });
}

void KOQuilOvenFunController::viewWillAppear(bool animated) {
    KTViewController::viewWillAppear(animated);
    m_isWaitControlSuccess.set(false);
}

void KOQuilOvenFunController::viewDidAppear(bool animated) {
    KTViewController::viewDidAppear(animated);
    m_frameViewRect = view()->geometry();
    m_hasFrameView = true;
    // Once the push has settled, the tab bar is parked just below the screen's bottom edge, so a
    // tab bar the navigation controller shows again cannot slide over the start button.
    m_parkTabBar = KTScheduler::shared().after(
        100,
        [this]() {
            KTTabBarController* tabs = tabBarController();
            if (!tabs || !tabs->tabBar())
                return;
            const KTPhoneProfile& phone = KTPhoneProfile::current();
            const int height = KOModesLook::tabBarHeight();
            tabs->tabBar()->setGeometry(0, phone.height + height, phone.width, height);
        },
        this);
}

void KOQuilOvenFunController::viewLayout() {
    QWidget* page = view();
    m_tableView = new KTTableView(KTTableView::StyleGrouped, page);
    m_tableView->setObjectName(QStringLiteral("modeSetTable"));
    m_tableView->setBackgroundColor(KOModesLook::pageBackground());
    m_tableView->setSeparatorHidden(true);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->registerCell(kSettingCellIdentifier,
                              [] { return new KOQuilOvenModeSetCell(kSettingCellIdentifier); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    m_bottomBar = new QWidget(page);
    m_bottomBar->setAutoFillBackground(true);
    QPalette barPalette = m_bottomBar->palette();
    barPalette.setColor(QPalette::Window, KOModesLook::pageBackground());
    m_bottomBar->setPalette(barPalette);

    m_commitBtn = new KOButton(m_bottomBar);
    m_commitBtn->setObjectName(QStringLiteral("modeCommit"));
    m_commitBtn->setText(KOLocalized(QStringLiteral("开始烹饪")));
    m_commitBtn->setFont(KTFont::medium(18));
    m_commitBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(255, 63, 0); color: white; border: none;"
                       " border-radius: 12px; }"));
    m_commitBtn->setEventTimeInterval(0.5);
    // Through the repeat-tap guard: a quick second tap must not send a second start.
    connect(m_commitBtn, &KOButton::touchUpInside, this, [this]() { commitBtnClick(); });

    m_commitBtnMask = new QWidget(page);
    m_commitBtnMask->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 178);"));
    m_commitBtnMask->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_commitBtnMask->hide();

    m_customNaviView = new QWidget(page);
    m_customNaviView->setAutoFillBackground(true);
    m_customNaviView->setPalette(barPalette);
    auto* arrow = new BackArrow(m_customNaviView);
    m_backItem = arrow;
    m_backItem->setObjectName(QStringLiteral("modeBack"));
    m_backItem->setScaledContents(true);
    m_backItem->setPixmap(KTImage::named(QStringLiteral("common_btn_back_black"), QSize(80, 80)));
    m_backItem->installEventFilter(this);
    // The arrow is a picture that answers a release, not a button: the back keys do what it does,
    // and it is a stop of the keyboard's walk as any control is (Return taps it there).
    m_backItem->setFocusPolicy(Qt::TabFocus);
    m_backItem->setAccessibleName(KOLocalized(QStringLiteral("返回")));
    setBackAction([this]() { back(); });
    m_customNaviTitleLab = new QLabel(m_customNaviView);
    m_customNaviTitleLab->setObjectName(QStringLiteral("modeTitle"));
    m_customNaviTitleLab->setFont(KTFont::medium(24));
    m_customNaviTitleLab->setStyleSheet(QStringLiteral("color: #000000;"));
    m_customNaviTitleLab->installEventFilter(this);
    arrow->setTitle(m_customNaviTitleLab);
    m_customNaviView->raise();

    // What the back gesture shows around the shrinking page: the modes tab's picture under a
    // light blur. Both stay hidden until a pull begins.
    m_bgView = new QLabel(page);
    m_bgView->setObjectName(QStringLiteral("modeBackground"));
    m_bgView->setScaledContents(true);
    m_bgView->setPixmap(QPixmap::fromImage(m_bgImage));
    m_bgView->hide();
    m_visualEffectView = new KTBlurView(KTBlurView::StyleLight, page);
    m_visualEffectView->setObjectName(QStringLiteral("modeBlur"));
    if (!m_bgImage.isNull())
        m_visualEffectView->setSourcePixmap(QPixmap::fromImage(m_bgImage));
    m_visualEffectView->hide();
    layoutViews();
}

void KOQuilOvenFunController::layoutViews() {
    const QRect bounds = view()->rect();
    const int top = KOModesLook::statusBarHeight() + 55;
    const int barHeight = 38 + KOModesLook::tabBarHeight();
    m_customNaviView->setGeometry(0, 0, bounds.width(), top);
    m_backItem->setGeometry(18, top - 7 - 40, 40, 40);
    m_customNaviTitleLab->adjustSize();
    m_customNaviTitleLab->setGeometry(18 + 40 - 15, top - 7 - 40, qMax(m_customNaviTitleLab->width(), 40),
                                      40);
    // The table fills the page and runs under both bars; its content starts 20 pt below the top
    // bar and ends 140 pt above the bottom, clear of the start button.
    m_tableView->setGeometry(bounds);
    // A fault banner lies over the page under the top bar, as on the modes tab: the rows stay
    // where the user's finger knows them, whether it shows or not.
    const QMargins inset(0, KOModesLook::statusBarHeight() + 75, 0, 140);
    if (inset != m_tableContentInset || !m_tableView->tableHeaderView()) {
        m_tableContentInset = inset;
        auto* head = new QWidget;
        head->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->resize(bounds.width(), inset.top());
        auto* tail = new QWidget;
        tail->setAttribute(Qt::WA_TransparentForMouseEvents);
        tail->resize(bounds.width(), inset.bottom());
        m_tableView->setTableHeaderView(head);
        m_tableView->setTableFooterView(tail);
    }
    m_bottomBar->setGeometry(0, bounds.height() - barHeight, bounds.width(), barHeight);
    m_commitBtn->setGeometry(16, 16, bounds.width() - 32, 55);
    m_commitBtnMask->setGeometry(m_bottomBar->geometry());
    if (m_bgView)
        m_bgView->setGeometry(bounds);
    if (m_visualEffectView)
        m_visualEffectView->setGeometry(bounds);
}

bool KOQuilOvenFunController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::Resize)
        layoutViews();
    if ((watched == m_backItem || watched == m_customNaviTitleLab) &&
        event->type() == QEvent::MouseButtonRelease) {
        back();
        return true;
    }
    return KTViewController::eventFilter(watched, event);
}

void KOQuilOvenFunController::back() {
    if (navigationController())
        navigationController()->popViewController(true);
}

void KOQuilOvenFunController::bindSingals() {
    QPointer<KOQuilOvenFunController> weakSelf(this);
    m_bag += KRVMqttMsgService::share()->smartOvenShadow().subscribe(
        [weakSelf](const KRVShadowSnapshot& snapshot) {
            if (weakSelf)
                weakSelf->updateSmartShadow(snapshot);
        },
        this);
    const auto mode = selectedMode();
    if (mode && integerValue(mode->modeId()) == CookingModeProof) {
        m_bag += cookingViewModel()->ovenTemperatureValue.signal().ignoreNil().subscribe(
            [weakSelf](qint64 t) {
                if (weakSelf)
                    weakSelf->updateProofAlert(t);
            },
            this);
    }
    if (m_viewModel) {
        m_bag += m_viewModel->curSelectedObservable().subscribe(
            [weakSelf](const KOQuilOvenModeViewModelPtr& selected) {
                if (!weakSelf || !selected)
                    return;
                weakSelf->m_customNaviTitleLab->setText(selected->modeName());
                weakSelf->updateCommitTitle();
                weakSelf->m_tableView->reloadData();
                weakSelf->layoutViews();
            },
            this);
    }
    m_bag += cookingViewModel()->errorValue.signal().ignoreNil().distinct().subscribe(
        [weakSelf](qint64 code) {
            if (!weakSelf)
                return;
            if (code == 0)
                KOStatusHud::dismissFormView(weakSelf->view());
            else
                weakSelf->showDeviceErrorToast(QString(), code);
        },
        this);
    m_bag += cookingViewModel()->tempUnitValue.signal().ignoreNil().distinct().subscribe(
        [weakSelf](qint64 unit) {
            if (weakSelf)
                weakSelf->switchUnit(unit);
        },
        this);
    auto* state = cookingViewModel();
    m_bag += KTCombineLatest(state->cookingStatusValue.signal(), m_isWaitControlSuccess.signal().ignoreNil(),
                             state->ovenStatusValue.signal(), state->actionValue.signal(),
                             state->recipeMenuValue.signal())
                 .subscribe(
                     [weakSelf](const auto&) {
                         if (weakSelf)
                             weakSelf->applyWorkingLook();
                     },
                     this);
    m_bag += KONetworkStatus::observable().signal().skip(1).subscribe(
        [weakSelf](int status) {
            if (weakSelf)
                weakSelf->networkDidChange(status);
        },
        this);
}

void KOQuilOvenFunController::updateSmartShadow(const KRVShadowSnapshot& snapshot) {
    KPTipsUtil::hideHUDWithView(view());
    if (snapshot.isNull() || !m_viewModel || m_viewModel->modelArr().isEmpty())
        return;
    cookingViewModel()->updateSmartOvenShadow(snapshot);
}

void KOQuilOvenFunController::applyWorkingLook() {
    // The look follows the same report the start's checks read, so the button never looks busy
    // over an oven the start finds idle (the cooking card keeps its working values through a
    // report locked against the phone), nor closes the alert a tap on it then shows.
    const KOMenuOvenState oven = ovenReport();
    const bool working =
        KOShadowStatus::checkDeviceIsWorkingWithActionType(oven.actionValue, oven.ovenStatusValue);
    // The veil keeps its place just above the start bar: a sheet or the back gesture's picture
    // over the page stays over it.
    m_commitBtnMask->setVisible(working);
    updateCommitTitle();
    if (working) {
        KONoteAlert::dismissNoteAlert();
        KOStatusAlert::dismissStatusAlert();
        if (m_alertView)
            m_alertView->dismissActionCallBack(nullptr);
        if (isWaitControlSuccess())
            switchTabbarSelectedControllerToWorking();
    }
}

void KOQuilOvenFunController::updateCommitTitle() {
    // While the oven works the button names what it is doing; once it no longer works the
    // button starts the mode again and says so: a red "done" that starts a cook would tell the
    // user the opposite of what a tap does.
    const KOMenuOvenState oven = ovenReport();
    if (KOShadowStatus::checkDeviceIsWorkingWithActionType(oven.actionValue, oven.ovenStatusValue)) {
        m_commitBtn->setText(
            KOShadowStatus::showCookingBtnTitleWithMenu(oven.recipeMenuValue, oven.cookingStatusValue)
                .value_or(QString()));
        return;
    }
    if (const auto mode = selectedMode())
        m_commitBtn->setText(KOLocalized(KTFormat::string(QStringLiteral("开始%@"), {mode->modeNameKey()})));
}

void KOQuilOvenFunController::switchTabbarSelectedControllerToWorking() {
    m_isWaitControlSuccess.set(false);
    KTTabBarController* tabs = tabBarController();
    if (!tabs || tabs->selectedIndex() == TabIndexOven)
        return;
    tabs->setSelectedIndex(TabIndexOven);
    if (navigationController())
        navigationController()->popViewController(false);
}

QString KOQuilOvenFunController::unitText() {
    // Before the first shadow the unit reads as Celsius.
    return KOModesLook::ovenValue(cookingViewModel()->tempUnitValue) == 0 ? QStringLiteral("°C")
                                                                          : QStringLiteral("°F");
}

QString KOQuilOvenFunController::proofMessage(qint64 ovenTemperature) {
    return KTFormat::string(
        KOLocalized(QStringLiteral(
            "烤箱当前温度%@%@，高于您设置的发酵温度。建议打开箱门静置几分钟后再点击“开始发酵”")),
        {QString::number(ovenTemperature), unitText()});
}

void KOQuilOvenFunController::updateProofAlert(qint64 ovenTemperature) {
    if (!m_alertView || m_alertViewTag != kProofAlertTag)
        return;
    const auto mode = selectedMode();
    const auto temp = mode ? mode->getModeSetViewModelByType(ModeSetTypeTemperature) : nullptr;
    const qint64 set = temp ? integerValue(temp->currentValue()) : 0;
    if (ovenTemperature > set)
        m_alertView->messageLabel()->setText(proofMessage(ovenTemperature));
    else
        m_alertView->dismissActionCallBack(nullptr);
}

KOMenuOvenState KOQuilOvenFunController::ovenReport() {
    // The start's checks read the oven's latest report as it stands, as a recipe's start does: the
    // cooking card keeps naming the last programme when a report says none (after a self-clean
    // every start would go to the oven tab), and keeps its other values through an offline report.
    // Before the first report every value reads 0.
    const auto& report = cookingViewModel()->ovenShadow();
    return (report ? KOMenuOvenState::fromShadow(*report) : KOMenuOvenState()).withCurrentRecord();
}

void KOQuilOvenFunController::commitBtnClick() {
    startFlow(false);
}

void KOQuilOvenFunController::startFlow(bool confirmed) {
    // Run for the tap, and again when the user confirms a card that stood between the tap and the
    // start: the oven may have changed meanwhile (its unit, the link, remote control, a fault), so
    // the checks are made once more and the command is built from the page as it is now, never
    // from values prepared before the card opened.
    const KOMenuOvenState oven = ovenReport();
    // Phase A: states in which the oven tab is the place to be. The flow goes on regardless.
    const int network = KONetworkStatus::value();
    const qint64 ovenStatus = oven.ovenStatusValue;
    const bool handOver = !oven.isOnline() || oven.errorValue > 0 || network == NetworkStatusUnknown ||
                          network == NetworkStatusNotReachable || oven.recipeMenuValue == CookingModeClean ||
                          ovenStatus == OvenStatusUpgrading || ovenStatus == OvenStatusFirstBootSetup ||
                          ovenStatus == OvenStatusUnavailableA || ovenStatus == OvenStatusUnavailableB;
    if (handOver)
        switchTabbarSelectedControllerToWorking();
    // An oven off the link would never get the start, and a faulty one refuses every start: the
    // oven tab the user is now on says why (its card "烤箱已断开", its fault card and banner), and
    // nothing goes out for the page to wait on.
    if (!oven.isOnline() || oven.errorValue > 0)
        return;

    // Phase B: refusals and questions.
    if (KOShadowStatus::checkDeviceIsWorkingWithActionType(oven.actionValue, ovenStatus)) {
        KPTipsUtil::showLargeTips(KOLocalized(QStringLiteral("烤箱工作中")), KOWindowCate::KO_KeyWindow(), 2);
        return;
    }
    const qint64 remote = oven.remoteControlValue;
    if (remote == RemoteControlStateDisabled) {
        KOStatusAlert::showWithImageName(
            QString(), KOLocalized(QStringLiteral("烤箱已禁止远程控制")),
            KOLocalized(QStringLiteral("您无法对烤箱进行任何远程操作。可在烤箱的")) +
                quoted(QStringLiteral("设置-远程控制")) + KOLocalized(QStringLiteral("中修改。")),
            KOLocalized(QStringLiteral("知道了")), nullptr);
        return;
    }
    if (ovenStatus == OvenStatusProbeOverheat || ovenStatus == OvenStatusOvenOverheat) {
        const auto [title, advice] = KOCookingViewModel::overheatTexts(ovenStatus, false);
        KOStatusAlert::showWithImageName(QString(), title, advice, KOLocalized(QStringLiteral("知道了")),
                                         nullptr);
        return;
    }
    // The catalogue follows the oven's unit with every report; should a report not have reached it
    // yet, the command is still built in the unit the oven uses now.
    if (cookingViewModel()->tempUnitValue.value())
        switchUnit(KOModesLook::ovenValue(cookingViewModel()->tempUnitValue));
    const auto mode = selectedMode();
    if (!mode)
        return;
    const bool skipPreheat = oven.probeInsertValue != 0 || oven.loadedFoodValue != 0;
    const std::optional<QJsonObject> control = mode->getStartConfigOvenControlDict(skipPreheat);
    const bool preheatEnable = control && control->value(QStringLiteral("preheatEnable")).toInt() != 0;
    const bool probeEnable = control && control->value(QStringLiteral("probeEnable")).toInt() != 0;
    bool preheatSwitch = false;
    if (const auto probeSet = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp)) {
        const auto preheat = probeSet->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat);
        preheatSwitch = preheat && preheat->canControlled() && preheat->enable();
    }
    if (remote == RemoteControlStatePreheatDisabled && preheatEnable) {
        KOStatusAlert::showWithImageName(
            QString(), KOLocalized(QStringLiteral("烤箱已禁止远程预热")),
            KOLocalized(QStringLiteral("您可以查看并改变烹饪设置，但无法远程启动预热。您可在烤箱的")) +
                quoted(QStringLiteral("设置-远程控制")) + KOLocalized(QStringLiteral("中修改。")),
            nullptr);
        return;
    }
    QPointer<KOQuilOvenFunController> weakSelf(this);
    // Once the user has confirmed a card, the start goes ahead without asking again: the cards
    // carry nothing of their own to the start.
    if (!confirmed && preheatSwitch && !KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert()) {
        KONoteAlert::showMessage(
            KOLocalized(QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热")),
            [weakSelf](bool dontRemind) {
                if (dontRemind)
                    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
                if (weakSelf)
                    weakSelf->startFlow(true);
            },
            nullptr);
        return;
    }
    if (!confirmed && integerValue(mode->modeId()) == CookingModeProof) {
        const auto temp = mode->getModeSetViewModelByType(ModeSetTypeTemperature);
        const qint64 set = temp ? integerValue(temp->currentValue()) : 0;
        // The same reading as the warning follows while it is open.
        const qint64 temperature = KOModesLook::ovenValue(cookingViewModel()->ovenTemperatureValue);
        if (temperature > set) {
            m_alertView = KPAlertView::showSmartOvenAlertWithTitle(
                KOLocalized(QStringLiteral("烤箱温度过高")), true, proofMessage(temperature),
                KOLocalized(QStringLiteral("取消")), nullptr, KOLocalized(QStringLiteral("开始发酵")),
                [weakSelf]() {
                    if (weakSelf)
                        weakSelf->startFlow(true);
                });
            m_alertViewTag = kProofAlertTag;
            return;
        }
    }
    sendControl(control, probeEnable, preheatSwitch);
}

void KOQuilOvenFunController::sendControl(const std::optional<QJsonObject>& control, bool probeEnable,
                                          bool preheat) {
    const KOMenuOvenState oven = ovenReport();
    // A card confirmed after the oven went off the link: the start would be lost all the same, and
    // the oven tab says why.
    if (!oven.isOnline()) {
        switchTabbarSelectedControllerToWorking();
        return;
    }
    if (oven.doorValue == OvenDoorStateOpen) {
        KOStatusAlert::showWithImageName(QString(), KOLocalized(QStringLiteral("箱门未关闭，请先关闭箱门")),
                                         QString(), KOLocalized(QStringLiteral("知道了")), nullptr);
        return;
    }
    if (probeEnable && oven.probeInsertValue == OvenProbeStateOut && !preheat) {
        m_alertView = KPAlertView::showSmartOvenAlertWithTitle(
            KOLocalized(QStringLiteral("请将食物探针插入烤箱内左侧接口")), true, QString(), QString(),
            nullptr, KOLocalized(QStringLiteral("知道了")), []() {});
        m_alertViewTag = 0;
        return;
    }
    // A mode whose table gives no start command cannot start: nothing would reach the oven, so
    // the page must not wait for it either.
    if (!control)
        return;
    if (!KOCookingStart::send(*control))
        return;
    m_isWaitControlSuccess.set(true);
}

void KOQuilOvenFunController::showDeviceErrorToast(const QString& text, qint64 code) {
    Q_UNUSED(text);
    Q_UNUSED(code);
    QPointer<KOQuilOvenFunController> weakSelf(this);
    m_errorHud = KOModesFaultBanner::show(this, KOModesLook::statusBarHeight() + 55, [weakSelf]() {
        return weakSelf ? KOModesLook::ovenValue(weakSelf->cookingViewModel()->errorValue) : 0;
    });
}

void KOQuilOvenFunController::switchUnit(qint64 unit) {
    // Every unit but 0 is Fahrenheit: a report of another number while the catalogue already is
    // in Fahrenheit changes nothing.
    const uint to = unit == 0 ? 0 : 1;
    if (!m_viewModel || m_viewModel->tempType() == to)
        return;
    const auto before = selectedMode();
    m_viewModel->switchToTempType(to);
    if (!m_popupSettingView || !m_popupSettingView->viewModel())
        return;
    // Only a selection that moved into the other unit's list has values in the new unit; a mode
    // that list lacks keeps its own, and so does the open sheet.
    const auto mode = selectedMode();
    if (!mode || mode == before)
        return;
    const auto own = mode->getModeSetViewModelByType(m_popupSettingView->viewModel()->type());
    if (!own)
        return;
    const auto edited = m_popupSettingView->viewModel();
    auto copy = own->copyMyselfObject();
    auto associate = mode->getModeSetViewModelByType(ModeSetTypeTemperature);
    if (!associate)
        associate = mode->getModeSetViewModelByType(ModeSetTypeTempGear);
    // The probe keeps the state the user left on the sheet.
    const auto editedProbe = edited->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
    if (const auto probe = copy->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe); probe && editedProbe)
        probe->updateMoreSetIsEnable(editedProbe->enable());
    // Only a temperature changes with the unit: a time or a gear is carried over as it is.
    if (edited->type() == ModeSetTypeTemperature || edited->type() == ModeSetTypeProbeTemp) {
        const qint64 converted =
            KOQuilOvenFunViewModel::converTemp(integerValue(edited->currentValue()), 1 - to, to);
        copy->updateCurrentValue(KOQuilOvenFunViewModel::locationRulerValueWith(converted, *copy));
    } else if (edited->type() == ModeSetTypeTempGear && edited->curGearSelectViewModel()) {
        copy->setSelectedGearByGearId(edited->curGearSelectViewModel()->gearId());
    } else {
        copy->updateCurrentValue(edited->currentValue());
    }
    m_popupSettingView->updateTitle(m_popupSettingView->titleLabel()->text(), QString(), copy, associate,
                                    m_popupSettingView->unitStr(), m_popupSettingView->isInCooking(),
                                    m_popupSettingView->isShowRulerOnly());
}

void KOQuilOvenFunController::networkDidChange(int status) {
    if (status != NetworkStatusUnknown && status != NetworkStatusNotReachable)
        return;
    if (!m_popupSettingView)
        return;
    QPointer<KOQuilOvenFunController> weakSelf(this);
    m_popupSettingView->hide([weakSelf]() {
        if (weakSelf)
            weakSelf->m_popupSettingView = nullptr;
    });
}

void KOQuilOvenFunController::edgePanGesture(double translationX, int state) {
    if (!qobject_cast<KONavigationController*>(navigationController()) || m_popping)
        return;
    QWidget* page = view();
    const double width = qMax(1, page->width());
    const double ratio = qBound(0.0, translationX / width, 1.0);
    m_progress = qMax(0.8, 1.0 - ratio);
    const auto hideBackdrop = [this]() {
        m_bgView->hide();
        m_visualEffectView->hide();
    };
    const auto pop = [this, page, hideBackdrop]() {
        m_popping = true;
        KTView::setAlpha(m_backItem, 0.2);
        hideBackdrop();
        if (m_snapView) {
            m_snapView->hide();
            m_snapView->deleteLater();
        }
        m_snapView = nullptr;
        // The zoom transition takes over from the shrunken page.
        KTView::setTransform(page, KTView::scale(0.8, 0.8));
        if (navigationController())
            navigationController()->popViewController(true);
    };
    switch (state) {
    case KTGestureRecognizer::StateBegan: {
        if (KTAnimator::isAnimating(this, "backGesture")) {
            // A spring-back still running ends where it was going.
            KTAnimator::stopAll(this, "backGesture");
            KTView::setAlpha(m_backItem, 1.0);
            KTView::setTransform(page, QTransform());
        }
        // A picture left by a spring-back that is still running leaves the page before the new
        // picture is taken, so that it is not drawn into it.
        if (m_snapView) {
            m_snapView->hide();
            m_snapView->deleteLater();
        }
        // One picture of the page as it is, taken before anything of the gesture lies on it.
        hideBackdrop();
        const QPixmap picture = KTView::snapshot(page);
        m_bgView->show();
        m_visualEffectView->show();
        m_bgView->raise();
        m_visualEffectView->raise();
        m_snapView = new KTSnapshotView(picture, page);
        m_snapView->setObjectName(QStringLiteral("modeSnapshot"));
        m_snapView->setGeometry(page->rect());
        m_snapView->show();
        m_snapView->raise();
        return;
    }
    case KTGestureRecognizer::StateChanged:
        if (m_progress <= 0.8) {
            pop();
            return;
        }
        KTView::setAlpha(m_backItem, 1 - 4.000000000000001 * (1 - m_progress));
        if (m_snapView) {
            m_snapView->setCornerRadius(transitionSourceViewCornerRadius().value_or(36) * (1 - m_progress) /
                                        0.3);
            KTView::setTransform(m_snapView, KTView::scale(m_progress, m_progress));
        }
        return;
    case KTGestureRecognizer::StateEnded:
    case KTGestureRecognizer::StateCancelled:
    case KTGestureRecognizer::StateFailed: {
        if (m_progress <= 0.8) {
            pop();
            return;
        }
        m_progress = 1.0;
        // Everything springs back in 0.3 s; the backdrop goes once the page is whole again.
        QPointer<KTSnapshotView> snap = m_snapView;
        const double alphaFrom = KTView::alpha(m_backItem);
        const QTransform snapFrom = snap ? KTView::transform(snap) : QTransform();
        const double radiusFrom = snap ? snap->cornerRadius() : 0;
        const QTransform pageFrom = KTView::transform(page);
        KTAnimator::animate(
            this, "backGesture", 300, KTTiming::easeInOut(),
            [this, page, snap, alphaFrom, snapFrom, radiusFrom, pageFrom](double t) {
                KTView::setAlpha(m_backItem, KTAnimator::lerp(alphaFrom, 1.0, t));
                KTView::setTransform(page, KTAnimator::lerp(pageFrom, QTransform(), t));
                if (snap) {
                    KTView::setTransform(snap, KTAnimator::lerp(snapFrom, QTransform(), t));
                    snap->setCornerRadius(KTAnimator::lerp(radiusFrom, 0.0, t));
                }
            },
            [this, snap, hideBackdrop](bool) {
                hideBackdrop();
                if (snap) {
                    snap->hide();
                    snap->deleteLater();
                }
            });
        return;
    }
    default:
        return;
    }
}

QRectF KOQuilOvenFunController::transitionSourceViewFrameInCornerView(QWidget* target) {
    if (!target)
        return view()->rect();
    const QRectF frame = m_hasFrameView ? m_frameViewRect : QRectF(view()->geometry());
    QWidget* parent = view()->parentWidget();
    if (!parent)
        return frame;
    const QPoint origin =
        parent->mapTo(parent->window(), QPoint(0, 0)) - target->mapTo(target->window(), QPoint(0, 0));
    return frame.translated(origin);
}

// The table: one section per setting; the extras group has one row per extra.

int KOQuilOvenFunController::numberOfSections(KTTableView* table) {
    const auto mode = selectedMode();
    if (!mode)
        return 0;
    table->setScrollEnabled(mode->canControlledModeViewModelCount() > 1);
    return int(mode->modeSet().size());
}

int KOQuilOvenFunController::numberOfRows(KTTableView*, int section) {
    const auto mode = selectedMode();
    if (!mode || section < 0 || section >= mode->modeSet().size())
        return 0;
    const auto set = mode->modeSet().at(section);
    if (set->type() == ModeSetTypeProbeTemp)
        return int(set->moreSet().size());
    return set->canControlled() ? 1 : 0;
}

KTTableViewCell* KOQuilOvenFunController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOQuilOvenModeSetCell*>(table->dequeueReusableCell(kSettingCellIdentifier));
    const auto mode = selectedMode();
    if (!mode || indexPath.section >= mode->modeSet().size())
        return cell;
    const auto set = mode->modeSet().at(indexPath.section);
    cell->setViewModel(set);
    // An extra that cannot be set keeps its row, out of sight and out of reach.
    if (set->type() == ModeSetTypeProbeTemp && indexPath.row < set->moreSet().size()) {
        const auto extra = set->moreSet().at(indexPath.row);
        cell->setMoreType(extra->moreType());
        cell->setRowHidden(!extra->canControlled());
    } else {
        cell->setMoreType(std::nullopt);
        cell->setRowHidden(false);
    }
    const int rows = numberOfRows(table, indexPath.section);
    unsigned corner = 0;
    if (rows <= 1 || set->canControlledMoreSetCount() <= 1)
        corner = 3;
    else if (indexPath.row == 0)
        corner = 1;
    else if (indexPath.row == rows - 1)
        corner = 2;
    else
        corner = set->checkIsFirstCanControlledMoreSet(set->moreSet().value(indexPath.row)) ? 1 : 0;
    cell->setCellCornerType(corner);
    return cell;
}

double KOQuilOvenFunController::heightForRow(KTTableView*, const KTIndexPath& indexPath) {
    const auto mode = selectedMode();
    if (mode && indexPath.section < mode->modeSet().size()) {
        const auto set = mode->modeSet().at(indexPath.section);
        if (set->type() == ModeSetTypeProbeTemp && indexPath.row < set->moreSet().size() &&
            !set->moreSet().at(indexPath.row)->canControlled())
            return 0.01;
    }
    return 90;
}

double KOQuilOvenFunController::heightForHeader(KTTableView*, int) {
    return 0.01;
}

double KOQuilOvenFunController::heightForFooter(KTTableView* table, int section) {
    const auto mode = selectedMode();
    if (!mode || section != mode->modeSet().size() - 1)
        return 16;
    if (mode->canControlledModeViewModelCount() > 0)
        return 48;
    // The whole visible area between the bars, so that the note stands in its middle.
    return qMax(0, table->height() - m_tableContentInset.top() - m_tableContentInset.bottom());
}

QWidget* KOQuilOvenFunController::viewForFooter(KTTableView*, int section) {
    const auto mode = selectedMode();
    if (!mode || section != mode->modeSet().size() - 1)
        return nullptr;
    auto* footer = new KOQuilOvenEmptyFooter(kFooterIdentifier);
    footer->noteLab()->setVisible(mode->canControlledModeViewModelCount() == 0);
    return footer;
}

void KOQuilOvenFunController::didSelectRow(KTTableView*, const KTIndexPath& indexPath) {
    const auto mode = selectedMode();
    if (!mode || indexPath.section >= mode->modeSet().size())
        return;
    const auto set = mode->modeSet().at(indexPath.section);
    QPointer<KOQuilOvenFunController> weakSelf(this);
    const auto reload = [weakSelf](bool) {
        if (weakSelf && weakSelf->m_tableView)
            weakSelf->m_tableView->reloadData();
    };
    if (set->type() != ModeSetTypeProbeTemp) {
        updateModeSetViewModel(set, nullptr, false, reload);
        return;
    }
    KOQuilOvenModeSetViewModel::showShockByCallView(view());
    if (indexPath.row >= set->moreSet().size())
        return;
    const auto extra = set->moreSet().at(indexPath.row);
    if (extra->moreType() == MoreSetTypeProbe) {
        updateModeSetViewModel(set, extra, false, reload);
        return;
    }
    extra->updateMoreSetIsEnable(!extra->enable());
    set->checkMoreSetViewModelMutex(extra);
}

void KOQuilOvenFunController::updateModeSetViewModel(const KOQuilOvenModeSetViewModelPtr& set,
                                                     const KOQuilOvenFunMoreSetViewModelPtr& extra,
                                                     bool fromSwitch, std::function<void(bool)> callback) {
    const auto mode = selectedMode();
    if (!set || !mode)
        return;
    QPointer<KOQuilOvenFunController> weakSelf(this);
    const auto cancel = [weakSelf, extra, fromSwitch, callback]() {
        if (fromSwitch && extra && !extra->enable())
            extra->updateMoreSetIsEnable(false);
        if (weakSelf)
            weakSelf->m_popupSettingView = nullptr;
        if (callback)
            callback(false);
    };
    if (set->type() == ModeSetTypeProbeTemp && extra && extra->moreType() == MoreSetTypeProbe) {
        auto copy = set->copyMyselfObject();
        auto associate = mode->getModeSetViewModelByType(ModeSetTypeTemperature);
        if (!associate)
            associate = mode->getModeSetViewModelByType(integerValue(copy->ownModelId()) == CookingModeBroil
                                                            ? ModeSetTypePowerGear
                                                            : ModeSetTypeTempGear);
        if (const auto probe = copy->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe))
            probe->updateMoreSetIsEnable(true);
        m_popupSettingView = KOPopupSettingView::popupInView(
            view(), KOLocalized(QStringLiteral("设置探针")), QString(), copy, associate, QString(), false,
            true,
            [weakSelf, set, extra, callback](const KOQuilOvenModeSetViewModelPtr& edited) {
                // A unit switch while the sheet was open moved the selection to the mode of the
                // other unit's list: the probe goes on there, so its rotation is the one to go off.
                auto live = set;
                auto liveExtra = extra;
                if (weakSelf) {
                    if (const auto m = weakSelf->selectedMode()) {
                        m->updateModeSetArrayModeSetViewModel(edited);
                        if (const auto own = m->getModeSetViewModelByType(set->type())) {
                            live = own;
                            liveExtra = own->getMoreSetViewModelbyMoreSetType(extra->moreType());
                        }
                    }
                    weakSelf->m_popupSettingView = nullptr;
                }
                live->checkMoreSetViewModelMutex(liveExtra);
                if (callback)
                    callback(true);
                return true;
            },
            cancel);
        return;
    }
    if (set->type() == ModeSetTypeProbeTemp) {
        if (extra) {
            extra->updateMoreSetIsEnable(!extra->enable());
            set->checkMoreSetViewModelMutex(extra);
        }
        if (callback)
            callback(true);
        return;
    }
    auto copy = set->copyMyselfObject();
    m_popupSettingView = KOPopupSettingView::popupInView(
        view(), set->modeSetTitle(), QString(), copy, nullptr, QString(), false, true,
        [weakSelf, callback](const KOQuilOvenModeSetViewModelPtr& edited) {
            if (!weakSelf)
                return true;
            const auto m = weakSelf->selectedMode();
            if (!m)
                return true;
            QString probeTarget;
            const int sections = weakSelf->m_tableView ? weakSelf->m_tableView->numberOfSections() : 0;
            if (sections > 0 && sections - 1 < m->modeSet().size()) {
                const auto last = m->modeSet().at(sections - 1);
                const auto probe = last->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
                if (probe && probe->enable())
                    probeTarget = last->currentValue();
            }
            // The probe target is a food temperature: only an oven temperature below it is
            // refused. Times and gear ids are not temperatures and are never compared with it.
            const bool comparable = edited->type() == ModeSetTypeTemperature;
            if (integerValue(m->modeId()) != CookingModeBroil && !probeTarget.isEmpty() && comparable &&
                integerValue(edited->currentValue()) < integerValue(probeTarget)) {
                // Over the dimmed page above the sheet: the sheet's title and wheel stay readable.
                KPTipsUtil::showTipsAbove(
                    KOLocalized(QStringLiteral("不可低于当前设置的探针温度")) + probeTarget +
                        weakSelf->unitText(),
                    weakSelf->m_popupSettingView ? weakSelf->m_popupSettingView->contentView() : nullptr);
                if (callback)
                    callback(false);
                return false;
            }
            m->updateModeSetArrayModeSetViewModel(edited);
            weakSelf->m_popupSettingView = nullptr;
            if (callback)
                callback(true);
            return true;
        },
        cancel);
}
