#include "oven/KOControlViewController.h"

#include "cooking/KOCookingView.h"
#include "cooking/KOCookingViewModel.h"
#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/NotificationName.h"
#include "modes/KOQuilOvenFunModeCatalogue.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOControlLiveStream.h"
#include "oven/KOErrorDetailViewController.h"
#include "oven/KOStatusView.h"
#include "oven/KOStatusViewModel.h"
#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "oven/KOWaitingView.h"
#include "session/KOUserInfo.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "shadow/KOControlViewModel.h"
#include "shadow/KOShadowStatus.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPTipsUtil.h"

#include <KTAppLifecycle.h>
#include <KTButton.h>
#include <KTIdleTimer.h>
#include <KTJson.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>
#include <KTReachability.h>
#include <KTScrollView.h>
#include <KTView.h>
#include <KTWindow.h>

#include <QJsonValue>

namespace {

// Dialog texts built around a quoted setting name, as the oven's menus spell it.
QString controlPageQuoted(const QString& key) {
    return QStringLiteral("\"") + KOLocalized(key) + QStringLiteral("\"");
}

qint64 controlPageNumber(const KOControlViewModel::Value<qint64>& value) {
    return value.value().value_or(0);
}

} // namespace

KOControlViewController::KOControlViewController(QObject* parent) : KTViewController(parent) {
    m_gateway = KRVMqttMsgService::share();
    QPointer<KRVMqttMsgService> gateway = m_gateway;
    sendControl = [gateway](const QJsonObject& control, int action) {
        return gateway && gateway->controlSmartOven(control, action);
    };
}

KOControlViewController::~KOControlViewController() {
    // The tab is built anew (another language, another oven) while its camera plays or within the
    // ten seconds after: the viewer clear would go with this page, and the oven would go on naming
    // this user as its viewer.
    if (m_liveStream)
        m_liveStream->endNow(false);
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    for (const auto& token : m_tokens)
        center.removeObserver(token);
    m_tokens.clear();
    m_bag.disposeAll();
    if (m_cookingViewModel)
        m_cookingViewModel->disposableCookingTimer();
    if (m_statusViewModel)
        m_statusViewModel->disposableCookingAllTimer();
    // The cooking card and the status page bind to models this page owns: they go first.
    delete m_cookingView.data();
    delete m_statusView.data();
    // A page that goes while it keeps the screen awake must not leave it so.
    if (m_keepsScreenAwake)
        KTIdleTimer::release(this);
}

KOCategoryTitleView* KOControlViewController::categoryView() const {
    return m_categoryView;
}

KTScrollView* KOControlViewController::scrollerView() const {
    return m_scrollerView;
}

KOWaitingView* KOControlViewController::waitingView() const {
    return m_waitingView;
}

KOPreheatSheet* KOControlViewController::preHeatSheet() const {
    return m_preHeatSheet;
}

KOPreheatTemp* KOControlViewController::tempView() const {
    return m_tempView;
}

int KOControlViewController::pagesBottomGap() {
    return KTPhoneProfile::current().statusBarHeight + 44 > 64 ? 83 : 49;
}

// MARK: set-up

void KOControlViewController::viewDidLoad() {
    KTView::setBackgroundColor(view(), Qt::black);
    setPrefersNavigationBarHidden(true);
    setBarStyle(BarStyleDefault);

    m_preheatIds = {QString::number(CookingModeBake), QString::number(CookingModeRoast),
                    QString::number(CookingModeAirFry)};
    m_controlViewModel = new KOControlViewModel(this);
    m_funViewModel = new KOQuilOvenFunViewModel(this);
    m_catalogue = std::make_shared<KOQuilOvenFunModeCatalogue>(m_funViewModel);

    viewsLayout();
    createRAC();
    observeDeviceRecordStatus();
    if (m_gateway)
        updateSmartOvenShadow(m_gateway->smartOvenShadow().value());

    if (m_gateway) {
        QPointer<KOControlViewController> weakSelf(this);
        QPointer<KRVMqttMsgService> gateway = m_gateway;
        m_gateway->reconnectSmartOven = [weakSelf, gateway]() {
            if (weakSelf && gateway)
                weakSelf->m_reConnectedShadow = gateway->smartOvenShadow().value().dict();
        };
    }

    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    QPointer<KOControlViewController> weakSelf(this);
    m_tokens << center.addObserver(KTReachability::DidChangeNotification, this,
                                   [weakSelf](const KTNotification& n) {
                                       // Both handlers change views: on the main thread only.
                                       if (KTScheduler::isMainThread()) {
                                           if (weakSelf)
                                               weakSelf->networkDidChange(n);
                                           return;
                                       }
                                       KTScheduler::runOnMain([weakSelf, n] {
                                           if (weakSelf)
                                               weakSelf->networkDidChange(n);
                                       });
                                   });
    m_tokens << center.addObserver(KTAppLifecycle::WillTerminate, this, [weakSelf](const KTNotification&) {
        if (weakSelf)
            weakSelf->applicationWillTerminate();
    });
}

void KOControlViewController::viewsLayout() {
    QWidget* root = view();
    QPointer<KOControlViewController> weakSelf(this);

    m_categoryView = new KOCategoryTitleView(root);
    m_categoryView->setObjectName(QStringLiteral("controlCategoryView"));
    m_categoryView->setTitles({KOLocalized(QStringLiteral("烹饪")), KOLocalized(QStringLiteral("状态")),
                               KOLocalized(QStringLiteral("视频"))});
    connect(m_categoryView, &KOCategoryTitleView::didSelectedItemAtIndex, this,
            [this](int index) { titleBarDidSelect(index); });

    m_scrollerView = new KTScrollView(root);
    m_scrollerView->setObjectName(QStringLiteral("controlScrollerView"));
    m_scrollerView->setPagingEnabled(true);
    m_scrollerView->setScrollEnabled(false);
    m_scrollerView->setBounces(false);
    m_scrollerView->setFrameShape(QFrame::NoFrame);
    m_scrollerView->setAutoFillBackground(false);
    m_scrollerView->viewport()->setAutoFillBackground(false);
    m_pagesContent = new QWidget;
    m_pagesContent->setAutoFillBackground(false);
    m_scrollerView->setWidget(m_pagesContent);

    // Under the waiting card at start the pages would only slow the first frame: the cooking card
    // is built once that frame is on screen (cookingView()), the status and camera pages when
    // they first come to the front (statusView(), videoView()). The models of the card and the
    // status page follow every shadow from now on, so each page starts from its model.
    m_cookingViewModel = new KOCookingViewModel(this);
    m_cookingViewModel->setUserTimer(true);
    m_cookingViewModel->followAppLifecycle();
    m_cookingViewModel->setFunViewModel(m_catalogue);
    m_statusViewModel = new KOStatusViewModel(this);
    if (auto* window = qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow()))
        window->afterFirstFrame([weakSelf] {
            if (weakSelf)
                weakSelf->cookingView();
        });
    else
        cookingView();

    m_waitingView = new KOWaitingView(root);
    m_waitingView->setObjectName(QStringLiteral("controlWaitingView"));
    m_waitingView->clickWaitingViewBtn = [weakSelf](KTButton*) {
        if (weakSelf)
            weakSelf->clickOvenPreheat();
    };
    // The fault card sends the user to the banner at the top; once the banner has been closed,
    // a tap on the card brings it back, and with it the way to the fault page.
    m_waitingView->clickWaitingViewCard = [weakSelf]() {
        if (weakSelf &&
            weakSelf->m_waitingView->dress() == KOWaitingView::dressForWaitingType(ShowWaitingTypeFault))
            weakSelf->showErrorView();
    };
    m_waitingView->show();
    m_waitingView->raise();

    m_cookSetting = new KOControlCookSetting(this, m_controlViewModel, m_cookingViewModel, m_funViewModel,
                                             m_gateway, this);
    m_liveStream =
        new KOControlLiveStream(this, m_controlViewModel, m_funViewModel, m_gateway, nullptr, this);
    m_liveStream->selectedIndex = [weakSelf]() { return weakSelf ? weakSelf->m_selectedIndex : 0; };
    m_liveStream->setSelectedItemAtIndex = [weakSelf](int index) {
        if (weakSelf)
            weakSelf->setSelectedItemAtIndex(index);
    };
    m_liveStream->hideStatusView = [weakSelf]() {
        if (weakSelf)
            weakSelf->statusPageShown(false);
    };
    m_liveStream->pagesCovered = [weakSelf]() {
        return weakSelf && weakSelf->m_waitingView && !weakSelf->m_waitingView->isHidden();
    };

    layoutPages();
}

// The cooking card and the status page: the index-th page of the pager, their buttons opening
// the cook settings.
template <class Page> Page* KOControlViewController::placePage(Page* page, const QString& name, int index) {
    QPointer<KOControlViewController> weakSelf(this);
    page->setObjectName(name);
    page->clickCookingViewBtn = [weakSelf](int tag) {
        if (weakSelf && weakSelf->m_cookSetting)
            weakSelf->m_cookSetting->showCookSettingView(tag);
    };
    page->setGeometry(pageRect(index));
    page->show();
    // The oven tab is opened for the cook: coming to the front with no control to go back to (a
    // start handed over from a mode page), the focus starts on the settings of the page in view,
    // not on the titles above it, which nobody opens the tab for.
    KTKeyboard::setFirstFocus(page->cookSettingBtn());
    return page;
}

KOCookingView* KOControlViewController::cookingView() {
    if (!m_cookingView && m_pagesContent)
        m_cookingView = placePage(new KOCookingView(m_cookingViewModel, m_pagesContent),
                                  QStringLiteral("controlCookingView"), 0);
    return m_cookingView;
}

KOStatusView* KOControlViewController::statusView() {
    if (!m_statusView && m_pagesContent)
        m_statusView = placePage(new KOStatusView(m_statusViewModel, m_pagesContent),
                                 QStringLiteral("controlStatusView"), 1);
    return m_statusView;
}

KOVideoView* KOControlViewController::videoView() {
    if (m_videoView || !m_pagesContent)
        return m_videoView;
    QPointer<KOControlViewController> weakSelf(this);
    m_videoView = new KOVideoView(m_pagesContent);
    m_videoView->setObjectName(QStringLiteral("controlVideoView"));
    KTView::setBackgroundColor(m_videoView, Qt::black);
    m_videoView->setParentVc(this);
    KTKeyboard::setFirstFocus(m_videoView->cancelPauseBtn());
    m_videoView->setClickCookingViewBtn([weakSelf](int tag) {
        if (weakSelf && weakSelf->m_cookSetting)
            weakSelf->m_cookSetting->showCookSettingView(tag);
    });
    m_videoView->setPlayBtnAction([weakSelf]() {
        if (weakSelf && weakSelf->m_liveStream)
            weakSelf->m_liveStream->videoViewSelected();
    });
    m_videoView->setPlayStatusCallback([weakSelf](bool playing) {
        // A stream that stops or fails by itself ends the live state as a close does, so that the
        // play button starts it again.
        if (weakSelf && weakSelf->m_liveStream)
            weakSelf->m_liveStream->playLiveStatusChange(playing);
    });
    m_videoView->setGeometry(pageRect(2));
    offerCookSettingsOnCamera(m_statusViewModel->runInProgress.value().value_or(true));
    m_videoView->show();
    m_liveStream->setVideoView(m_videoView);
    return m_videoView;
}

QRect KOControlViewController::pageRect(int index) {
    const QWidget* root = isViewLoaded() ? view() : nullptr;
    if (!root)
        return QRect();
    const int width = root->width();
    const int scrollerHeight =
        std::max(0, root->height() - KTPhoneProfile::current().statusBarHeight - kTitleBarHeight);
    return QRect(index * width, 0, width, std::max(0, scrollerHeight - pagesBottomGap()));
}

void KOControlViewController::viewDidLayoutSubviews() {
    layoutPages();
}

void KOControlViewController::layoutPages() {
    QWidget* root = isViewLoaded() ? view() : nullptr;
    if (!root || !m_scrollerView)
        return;
    const int width = root->width();
    const int height = root->height();
    const int statusBar = KTPhoneProfile::current().statusBarHeight;
    m_categoryView->setGeometry(0, statusBar, width, kTitleBarHeight);
    const int scrollerTop = statusBar + kTitleBarHeight;
    const int scrollerHeight = std::max(0, height - scrollerTop);
    m_scrollerView->setGeometry(0, scrollerTop, width, scrollerHeight);
    m_scrollerView->setContentSize(QSize(width * 3, scrollerHeight));
    if (m_cookingView)
        m_cookingView->setGeometry(pageRect(0));
    if (m_statusView)
        m_statusView->setGeometry(pageRect(1));
    if (m_videoView)
        m_videoView->setGeometry(pageRect(2));
    m_scrollerView->setContentOffset(QPointF(m_selectedIndex * width, 0), false);
    m_waitingView->setGeometry(0, 0, width, height);
}

// MARK: page switch

void KOControlViewController::setSelectedItemAtIndex(int index) {
    if (index < 0 || index > 2 || index == m_selectedIndex || !m_categoryView)
        return;
    m_categoryView->selectItemAtIndex(index);
}

void KOControlViewController::titleBarDidSelect(int index) {
    // The page's own rectangle: pages are placed by the page view's width, not the profile's.
    const QRect page = pageRect(index);
    m_scrollerView->scrollRectToVisible(QRect(page.x(), 0, page.width(), 1), false);
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    switch (index) {
    case 0:
        m_liveStream->closePullLiveStreamingAction(true);
        statusPageShown(false);
        break;
    case 1:
        m_liveStream->closePullLiveStreamingAction(true);
        statusView();
        statusPageShown(true);
        statusPageShadow();
        break;
    default:
        // The player's library and its media stack (tens of megabytes) are loaded on the way to
        // the camera page, not by every user who opens the oven tab: the load runs beside the
        // stream's address request.
        KOLiveStreamPlayer::prepare();
        videoView();
        m_liveStream->videoViewSelected();
        break;
    }
}

// MARK: appearing and disappearing

bool KOControlViewController::isPageWorking() const {
    if (!m_controlViewModel)
        return false;
    const qint64 status = controlPageNumber(m_controlViewModel->recipeCookingStatusValue);
    static const QList<qint64> working{CookingStatusPreheating,    CookingStatusPreheatDone,
                                       CookingStatusCooking,       CookingStatusCookingAlt,
                                       CookingStatusCountdownDone, CookingStatusPreheatingAlt};
    return working.contains(status) &&
           KOShadowStatus::isShowWorkingMenu(m_controlViewModel->recipeMenuValue.value());
}

void KOControlViewController::viewWillAppear(bool animated) {
    KTViewController::viewWillAppear(animated);
    // The camera's player page is a child of this page and comes back with it, whichever of the
    // three pages is in front. Coming back to the cook or status page (by the tab bar, the
    // floating ball or a start that hands over to this tab), no stream runs and this user is
    // not left as the oven's viewer: the stream closes before the player page could resume it.
    if (m_selectedIndex != 2 && m_videoView)
        m_liveStream->closePullLiveStreamingAction(true);
}

void KOControlViewController::viewDidAppear(bool animated) {
    KTViewController::viewDidAppear(animated);
    m_keepsScreenAwake = true;
    KTIdleTimer::hold(this);
    navigationItem()->setTitle(QString());
    if (!isPageWorking() ||
        controlPageNumber(m_controlViewModel->remoteControlValue) == RemoteControlStateDisabled)
        return;
    switch (m_selectedIndex) {
    case 0:
        statusPageShown(false);
        break;
    case 1:
        statusPageShown(true);
        statusPageShadow();
        break;
    default:
        statusPageShown(false);
        KOLiveStreamPlayer::prepare();
        if (m_waitingView->isHidden())
            m_liveStream->pullLiveStreamingAction();
        break;
    }
}

void KOControlViewController::viewWillDisappear(bool animated) {
    KTViewController::viewWillDisappear(animated);
    m_keepsScreenAwake = false;
    KTIdleTimer::release(this);
    statusPageShown(false);
    if (m_selectedIndex == 2 && m_waitingView->isHidden())
        m_liveStream->scheduleDelayedClose();
}

// MARK: network and termination

void KOControlViewController::networkDidChange(const KTNotification& notification) {
    if (!m_waitingView)
        return;
    const std::optional<int> status = KTReachability::notifiedStatus(notification.userInfo);
    if (!status)
        return;
    switch (*status) {
    case KTReachability::StatusUnknown:
    case KTReachability::StatusNotReachable:
        m_waitingView->setDress(KOWaitingView::networkLostDress());
        m_waitingView->show();
        raiseWaitingCard();
        m_controlViewModel->clearControlViewModelData();
        setBarStyle(BarStyleDefault);
        break;
    case KTReachability::StatusViaWWAN:
    case KTReachability::StatusViaWiFi:
        if (m_gateway)
            updateSmartOvenShadow(m_gateway->smartOvenShadow().value());
        break;
    default:
        break;
    }
}

void KOControlViewController::applicationWillTerminate() {
    if (m_liveStream)
        m_liveStream->endNow(true);
}

void KOControlViewController::setBarStyle(BarStyle style) {
    // The phone's status-bar text follows the page; this platform draws no status bar, so the
    // style is kept for whoever draws one.
    m_barStyle = style;
}

// MARK: shadow dispatch

void KOControlViewController::updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
    if (snapshot.isNull() || snapshot.dict().isEmpty() || !m_controlViewModel)
        return;
    if (!m_reConnectedShadow.isEmpty()) {
        const auto menuOf = [](const QJsonObject& shadow) {
            return KTJson::integer(
                shadow.value(QStringLiteral("control")).toObject().value(QStringLiteral("recipeMenu")), 0);
        };
        // Another programme ran while the network was away: whatever the user had open is stale.
        if (menuOf(snapshot.dict()) != menuOf(m_reConnectedShadow)) {
            closeSettingSheets();
            closePreheatSheets();
        }
        m_reConnectedShadow = QJsonObject();
    }
    m_controlViewModel->updateSmartOvenShadow(snapshot);
    m_cookingViewModel->updateSmartOvenShadow(snapshot);
    m_statusViewModel->updateSmartOvenShadow(snapshot);
}

void KOControlViewController::closeSettingSheets() {
    if (!m_cookSetting)
        return;
    m_cookSetting->closeChangeSheet();
    m_cookSetting->closePanel();
}

void KOControlViewController::closePreheatSheets() {
    if (m_preheatWithdrawn)
        *m_preheatWithdrawn = true;
    if (m_preHeatSheet)
        m_preHeatSheet->dismiss();
    if (m_tempView)
        m_tempView->dismiss();
}

void KOControlViewController::refreshOpenPanelRows(bool onlyWhenOnWindow) {
    if (!m_cookSetting || (onlyWhenOnWindow && !m_cookSetting->isPanelOnWindow()))
        return;
    m_cookSetting->rebuildRows();
}

void KOControlViewController::createRAC() {
    KOControlViewModel* state = m_controlViewModel;

    // 1. Every shadow the gateway accepts.
    if (m_gateway)
        m_bag += m_gateway->smartOvenShadow()
                     .signal()
                     .filter([](const KRVShadowSnapshot& s) { return !s.isNull(); })
                     .subscribe([this](const KRVShadowSnapshot& s) { updateSmartOvenShadow(s); }, this);

    // 2. The device link's connection, every change, handled queued on the main loop.
    {
        QPointer<KOControlViewController> weakSelf(this);
        auto connectionStep = [weakSelf](bool connected) {
            KTScheduler::runOnMain([weakSelf, connected] {
                if (weakSelf && weakSelf->m_liveStream)
                    weakSelf->m_liveStream->connectionChanged(connected);
            });
        };
        KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
        m_tokens << center.addObserver(NotificationName::rawValue(NotificationName::MQTT_didConnect_sucess),
                                       this,
                                       [connectionStep](const KTNotification&) { connectionStep(true); });
        m_tokens << center.addObserver(NotificationName::rawValue(NotificationName::MQTT_didDisconnect), this,
                                       [connectionStep](const KTNotification&) { connectionStep(false); });
        connectionStep(m_gateway && m_gateway->isConnectedSucc());
    }

    // 3. The waiting card.
    m_bag += state->showWaitingType.signal().ignoreNil().subscribe(
        [this](const qint64& type) { applyWaitingType(type); }, this);

    // 4. The fault banner. A faulty oven takes no change: the fault card says it cannot cook, so
    // nothing the user holds open may still send one.
    m_bag += state->errorValue.signal().ignoreNil().distinct().subscribe(
        [this](const qint64& code) {
            if (controlPageNumber(m_controlViewModel->device_status_value) == 1) {
                showErrorView();
                if (code > 0)
                    closeSettingSheets();
            } else {
                KOStatusHud::dismissFormView(view());
            }
        },
        this);

    // 5. An oven that is not online can be set up from nothing the user holds open.
    m_bag += state->device_status_value.signal().ignoreNil().subscribe(
        [this](const qint64& status) {
            if (status == 1)
                return;
            closeSettingSheets();
            closePreheatSheets();
        },
        this);

    // 6. Idle or working, from the running mode and the cooking status.
    m_bag += KTCombineLatest(state->recipeMenuValue.signal().ignoreNil(),
                             state->recipeCookingStatusValue.signal().ignoreNil())
                 .subscribe(
                     [this](const std::tuple<qint64, qint64>& pair) {
                         idleOrWorkingStep(std::get<0>(pair), std::get<1>(pair));
                     },
                     this);

    // 7-9. Rows of an open cook-setting panel follow the probe and the hot air.
    m_bag += state->probeInsertValue.signal().ignoreNil().distinct().subscribe(
        [this](const qint64&) {
            if (controlPageNumber(m_controlViewModel->recipeMenuValue) == CookingModeSlowCook)
                refreshOpenPanelRows(true);
        },
        this);
    m_bag += state->probeEnableValue.signal().ignoreNil().distinct().subscribe(
        [this](const qint64&) { refreshOpenPanelRows(true); }, this);
    m_bag += m_cookingViewModel->hotWindEnableValue.signal().ignoreNil().distinct().subscribe(
        [this](const qint64&) { refreshOpenPanelRows(false); }, this);

    // 10. The catalogue follows the oven's temperature unit. What the user holds open shows
    // numbers in the old unit and would send them to an oven that now reads them in the new one:
    // it closes, and opened again it shows the oven's values in its unit.
    m_bag += state->tempUnitValue.signal().ignoreNil().distinct().subscribe(
        [this](const qint64& unit) {
            if (unit == qint64(m_funViewModel->tempType()))
                return;
            m_funViewModel->switchToTempType(uint(unit));
            closeSettingSheets();
            closePreheatSheets();
        },
        this);

    // 11-12. The camera's play-address request: answers and failures.
    m_bag += m_funViewModel->queryVideoPullUrlCommand().values().subscribe(
        [this](const bool& hasPublicAddress) { m_liveStream->addressResult(hasPublicAddress); }, this);
    m_bag += m_funViewModel->queryVideoPullUrlCommand().errors().subscribe(
        [this](const KTError& error) { m_liveStream->addressRetry(error); }, this);

    // 13. The stream address the oven reports, repeats included.
    m_bag += state->pullLiveUrlValue.signal().ignoreNil().subscribe(
        [this](const QString& url) { m_liveStream->streamAddressReported(url); }, this);

    // 14. The stop step: the camera follows the oven stopping or working.
    m_bag += KTCombineLatest(state->recipeCookingStatusValue.signal().ignoreNil().distinct(),
                             state->recipeMenuValue.signal().ignoreNil().distinct(),
                             state->device_status_value.signal().ignoreNil())
                 .subscribe(
                     [this](const std::tuple<qint64, qint64, qint64>& triple) {
                         const bool idle =
                             KOShadowStatus::isShowWhiteTabBar(std::get<1>(triple), std::get<0>(triple));
                         m_liveStream->ovenWorkingChanged(!idle);
                     },
                     this);

    // 15. Remote control switched off on the oven, or on again.
    m_bag += state->remoteControlValue.signal().ignoreNil().subscribe(
        [this](const qint64& remote) {
            if (remote == RemoteControlStateDisabled)
                closeSettingSheets();
            else
                m_liveStream->ovenTakesCommandsAgain();
        },
        this);

    // The camera page offers the cook settings of the running programme only, as the status page
    // does: an oven at rest (an overheated one cooling) has none to set.
    m_bag += m_statusViewModel->runInProgress.signal().ignoreNil().distinct().subscribe(
        [this](const bool& running) { offerCookSettingsOnCamera(running); }, this);

    // 16. The current oven went away.
    m_bag += KOUserInfo::userInfo()->currDeviceDidSignal().skip(1).distinct().subscribe(
        [this](const QString& did) {
            if (did.isEmpty())
                m_liveStream->deviceIdCleared();
        },
        this);
}

void KOControlViewController::observeDeviceRecordStatus() {
    m_bag += KOUserInfo::userInfo()->workingDeviceStatusSignal().distinct().subscribe(
        [this](const qint64& status) {
            m_waitingView->setDress(KOWaitingView::dressForDeviceStatus(status));
            m_waitingView->show();
            raiseWaitingCard();
            m_liveStream->ovenLinkChanged(!KOUserInfo::isOffLinkStatus(status));
            // The oven's own word that it went off line reaches the record before any report
            // could: nothing the user holds open may still send to it.
            if (KOUserInfo::isOffLinkStatus(status)) {
                closeSettingSheets();
                closePreheatSheets();
            }
        },
        this);
}

void KOControlViewController::applyWaitingType(qint64 showWaitingType) {
    m_waitingView->applyWaitingType(showWaitingType);
    if (m_waitingView->isHidden())
        return;
    raiseWaitingCard();
    // The card covers the camera page (remote control switched off, a fault, an upgrade): the
    // stream stops as when the page is left, and the viewer is cleared after it.
    if (m_selectedIndex == 2)
        m_liveStream->closePullLiveStreamingAction(true);
}

void KOControlViewController::offerCookSettingsOnCamera(bool offered) {
    if (m_videoView)
        m_videoView->cancelPauseBtn()->setVisible(offered);
}

void KOControlViewController::raiseWaitingCard() {
    m_waitingView->raise();
    // The fault banner stays over the card, which is dressed again with every report: the card's
    // second line sends the user to the banner, and only the user or a cleared fault removes it.
    for (KOStatusHud* banner : view()->findChildren<KOStatusHud*>(Qt::FindDirectChildrenOnly))
        banner->raise();
}

void KOControlViewController::idleOrWorkingStep(qint64 recipeMenu, qint64 cookingStatus) {
    // Idle for this step: no programme, cleaning, or a cooking status of 0, 6, 8, 10 or 11.
    const bool idle = KOShadowStatus::isShowWhiteTabBar(recipeMenu, cookingStatus);
    const bool becameIdle = idle && m_stepFoundIdle != true;
    const bool programmeBegan = !idle && m_stepFoundIdle == true;
    m_stepFoundIdle = idle;
    if (idle) {
        setBarStyle(BarStyleDefault);
        if (const auto mode = m_funViewModel->curSelectedViewModel())
            mode->restoreViewWithModel();
        closeSettingSheets();
        // The cook page comes to the front as the oven goes idle, not again with each report of an
        // idle oven: a page the user then opens by its title (the status page, to watch an
        // overheated oven cool) stays in front.
        if (becameIdle)
            bringCookPageToFront();
        m_funViewModel->updateVideoPullUrl(QString());
        m_funViewModel->updatePullLiveIp(QString());
        return;
    }
    // A programme that begins on an oven at rest opens on the cook page, whatever the user last
    // looked at while it rested (the status page, as an overheated oven cooled). An oven that comes
    // back on the link still at the same programme is no new one: the page the user had stays.
    if (programmeBegan)
        bringCookPageToFront();
    preheatReplyArrived();
    if (m_preHeatSheet)
        m_preHeatSheet->dismiss();
    // A programme waiting for its food was started with the word to put the food in: that stays.
    if (!KOShadowStatus::isWaitingForFood(recipeMenu, cookingStatus)) {
        KOStatusAlert::dismissStatusAlert();
        KONoteAlert::dismissNoteAlert();
    }
    if (recipeMenu == CookingModeRecipe) {
        if (m_cookSetting->panelRowCount() > 2)
            m_cookSetting->closePanel();
        m_cookSetting->closeChangeSheet();
    }
    if (cookingStatus == CookingStatusComplete) {
        closeSettingSheets();
        bringCookPageToFront();
        m_categoryView->hide();
        m_funViewModel->updateVideoPullUrl(QString());
        m_funViewModel->updatePullLiveIp(QString());
    } else {
        m_categoryView->show();
    }
    setBarStyle(BarStyleBlack);
}

// MARK: fault banner

bool KOControlViewController::showErrorView() {
    const qint64 code = controlPageNumber(m_controlViewModel->errorValue);
    if (code < OvenDeviceErrorUpperSensorOpen || code > OvenDeviceErrorProbeShort) {
        KOStatusHud::dismissFormView(view());
        return false;
    }
    QPointer<KOControlViewController> weakSelf(this);
    KOStatusHud::showWithImageName(QStringLiteral("common_icon_fault"),
                                   KOLocalized(QStringLiteral("烤箱故障")),
                                   KTPhoneProfile::current().statusBarHeight + 20, view(), [weakSelf]() {
                                       if (weakSelf)
                                           weakSelf->openErrorDetail();
                                   });
    return true;
}

void KOControlViewController::openErrorDetail() {
    KTNavigationController* navigation = navigationController();
    if (!navigation)
        return;
    auto* detail = new KOErrorDetailViewController;
    detail->setDomain(KOLocalized(QStringLiteral("烤箱故障")));
    detail->setTitle(KOLocalized(QStringLiteral("智能烤箱")));
    detail->navigationItem()->setTitle(KOLocalized(QStringLiteral("智能烤箱")));
    // The code when the button is tapped, not when the banner came up.
    detail->setCode(controlPageNumber(m_controlViewModel->errorValue));
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
}

// MARK: preheat

bool KOControlViewController::preheatDialogRefusal(bool withProbeOverheat) {
    const KOControlViewModel* state = m_controlViewModel;
    const qint64 ovenStatus = controlPageNumber(state->ovenStatusValue);
    if (controlPageNumber(state->remoteControlValue) == RemoteControlStatePreheatDisabled &&
        controlPageNumber(state->probeInsertValue) == OvenProbeStateOut &&
        controlPageNumber(state->loadedFoodValue) == OvenLoadedFoodEmpty) {
        KOStatusAlert::showWithImageName(
            QString(), KOLocalized(QStringLiteral("烤箱已禁止远程预热")),
            KOLocalized(QStringLiteral("您可以查看并改变烹饪设置，但无法远程启动预热。您可在烤箱的")) +
                controlPageQuoted(QStringLiteral("设置-远程控制")) + KOLocalized(QStringLiteral("中修改。")),
            KOLocalized(QStringLiteral("确定")), nullptr);
        return true;
    }
    if ((withProbeOverheat && ovenStatus == OvenStatusProbeOverheat) ||
        ovenStatus == OvenStatusOvenOverheat) {
        const auto [title, advice] = KOCookingViewModel::overheatTexts(ovenStatus, false);
        KOStatusAlert::showWithImageName(QString(), title, advice, KOLocalized(QStringLiteral("知道了")),
                                         nullptr);
        return true;
    }
    const qint64 status = controlPageNumber(state->recipeCookingStatusValue);
    if (controlPageNumber(state->doorValue) == OvenDoorStateOpen && status != CookingStatusPreheating &&
        status != CookingStatusPreheatingAlt && status != CookingStatusPreheatDone) {
        KOStatusAlert::showWithImageName(QString(), KOLocalized(QStringLiteral("箱门未关闭，请先关闭箱门")),
                                         QString(), KOLocalized(QStringLiteral("知道了")), nullptr);
        return true;
    }
    return false;
}

void KOControlViewController::clickOvenPreheat() {
    if (!m_controlViewModel || preheatDialogRefusal(true))
        return;
    if (KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert()) {
        showPreheatModeSheet();
        return;
    }
    QPointer<KOControlViewController> weakSelf(this);
    KONoteAlert::showMessage(
        KOLocalized(QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热")),
        [weakSelf](bool dontRemind) {
            if (dontRemind)
                KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
            if (weakSelf)
                weakSelf->showPreheatModeSheet();
        },
        nullptr);
}

void KOControlViewController::showPreheatModeSheet() {
    QPointer<KOControlViewController> weakSelf(this);
    m_preHeatSheet = KOPreheatSheet::showWithOperationCallBack([weakSelf](bool chosen, int index) {
        if (chosen && weakSelf)
            weakSelf->preheatModeChosen(index);
    });
}

void KOControlViewController::preheatModeChosen(int index) {
    if (index < 0 || index >= m_preheatIds.size())
        return;
    const QString modeId = m_preheatIds[index];
    m_funViewModel->setSelectedModeByModeId(modeId);
    const auto mode = m_funViewModel->curSelectedViewModel();
    if (!mode)
        return;
    const QString nameKey = mode->modeNameKey();
    const auto temperature = mode->getModeSetViewModelByType(ModeSetTypeTemperature);
    const auto probe = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    QPointer<KOControlViewController> weakSelf(this);
    const qint64 chosenMode = modeId.toLongLong();
    // The page closes the sheet when the oven moves on under it (off line, another unit); a start
    // already pressed and on its way out as the sheet closed is withdrawn with it, so the oven
    // never reads a temperature in the unit it left.
    auto withdrawn = std::make_shared<bool>(false);
    m_preheatWithdrawn = withdrawn;
    m_tempView = KOPreheatTemp::showInView(
        view()->window(), QString(), nameKey, temperature,
        [weakSelf, chosenMode, probe, withdrawn](const KOQuilOvenModeSetViewModelPtr& chosen) {
            if (!weakSelf || !chosen || *withdrawn)
                return;
            weakSelf->preheatTemperatureConfirmed(chosenMode, chosen->currentValue(), probe);
        });
    if (m_tempView)
        m_tempView->updateTempUnitImage(controlPageNumber(m_controlViewModel->tempUnitValue));
}

void KOControlViewController::preheatTemperatureConfirmed(qint64 modeId, const QString& temperature,
                                                          const KOQuilOvenModeSetViewModelPtr& probe) {
    const KOControlViewModel* state = m_controlViewModel;
    const qint64 ovenStatus = controlPageNumber(state->ovenStatusValue);
    const qint64 menu = controlPageNumber(state->recipeMenuValue);
    const qint64 status = controlPageNumber(state->recipeCookingStatusValue);
    // States in which the oven cannot preheat; the card or the banner already says why.
    if (ovenStatus == OvenStatusFirstBootSetup || ovenStatus == OvenStatusUpgrading ||
        menu == CookingModeClean ||
        controlPageNumber(state->remoteControlValue) == RemoteControlStateDisabled)
        return;
    if (showErrorView())
        return;
    if (ovenStatus == OvenStatusUnavailableA || status == CookingStatusCooking ||
        status == CookingStatusCookingAlt || status == CookingStatusComplete ||
        status == CookingStatusCountdownDone)
        return;
    if (preheatDialogRefusal(false))
        return;
    if (menu != CookingModeNone && menu != modeId)
        return;
    sendPreheatStart(modeId, KTJson::integer(QJsonValue(temperature), 0), probe);
}

void KOControlViewController::sendPreheatStart(qint64 modeId, qint64 temperature,
                                               const KOQuilOvenModeSetViewModelPtr& probe) {
    const KOControlViewModel* state = m_controlViewModel;
    QJsonObject control;
    control.insert(QStringLiteral("recipeMenu"), modeId);
    const bool skipPreheat = controlPageNumber(state->probeInsertValue) == OvenProbeStateInserted ||
                             controlPageNumber(state->loadedFoodValue) == OvenLoadedFoodLoaded;
    control.insert(QStringLiteral("preheatEnable"), skipPreheat ? 0 : 1);
    if (controlPageNumber(state->probeEnableValue) == 1) {
        control.insert(QStringLiteral("probeEnable"), 0);
        control.insert(QStringLiteral("probeTargetTemp"), 0);
        control.insert(QStringLiteral("probeTime"), 0);
    }
    control.insert(QStringLiteral("downPipeEnable"), 1);
    control.insert(QStringLiteral("upPipeEnable"), modeId == CookingModeBake ? 0 : 1);
    control.insert(QStringLiteral("upPipeTime"), 0);
    control.insert(QStringLiteral("upPipeTemp"), temperature);
    // Only a mode with a probe setting carries the hot-air switch in its start.
    if (probe) {
        const auto hotWind = probe->getMoreSetViewModelbyMoreSetType(MoreSetTypeHotWind);
        control.insert(QStringLiteral("hotWindEnable"), hotWind && hotWind->enable() ? 1 : 0);
    }
    if (!sendControl || !sendControl(control, ActionTypeStart)) {
        // Nothing went out (the link is down): say so rather than wait for an answer.
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("请检查网络连接")), view());
        return;
    }
    // Wait a bounded time for the oven to take the programme up; the button stays off meanwhile
    // so one tap sends one start.
    if (KTButton* button = m_waitingView->ovenPreheatBtn())
        button->setEnabled(false);
    QPointer<KOControlViewController> weakSelf(this);
    m_preheatReply = KTScheduler::shared().after(
        kPreheatReplyTimeoutMs,
        [weakSelf]() {
            if (!weakSelf)
                return;
            if (KTButton* button = weakSelf->m_waitingView->ovenPreheatBtn())
                button->setEnabled(true);
            KPTipsUtil::showTips(KOLocalized(QStringLiteral("操作失败，请重试!")), weakSelf->view());
        },
        this);
}

void KOControlViewController::preheatReplyArrived() {
    if (!m_preheatReply.isActive())
        return;
    m_preheatReply.cancel();
    if (KTButton* button = m_waitingView->ovenPreheatBtn())
        button->setEnabled(true);
}

// MARK: the status page as the page drives it

void KOControlViewController::statusPageShown(bool shown) {
    // A status page not built yet has never been shown: there is nothing to hide.
    if (m_statusView)
        m_statusView->showStatusView(shown);
}

void KOControlViewController::statusPageShadow() {
    if (m_statusViewModel && m_gateway)
        m_statusViewModel->updateSmartOvenShadow(m_gateway->smartOvenShadow().value());
}

void KOControlViewController::bringCookPageToFront() {
    setSelectedItemAtIndex(0);
    statusPageScrollToTop();
}

void KOControlViewController::statusPageScrollToTop() {
    if (m_statusView)
        m_statusView->scrollToTop();
}
