#pragma once

#include <optional>

#include "cooking/KOOvenTabPage.h"
#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "shadow/KRVShadowSnapshot.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTScheduler.h>
#include <KTViewController.h>

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class KOCategoryTitleView;
class KOControlCookSetting;
class KOControlLiveStream;
class KOControlViewModel;
class KOCookingView;
class KOCookingViewModel;
class KOPreheatSheet;
class KOPreheatTemp;
class KOQuilOvenFunModeCatalogue;
class KOQuilOvenFunViewModel;
class KOStatusView;
class KOStatusViewModel;
class KOVideoView;
class KOWaitingView;
class KRVMqttMsgService;
class KTScrollView;

// The oven tab's root page. Three pages under a title bar -- the cooking card, the status page
// (temperatures and curves) and the camera -- and, over them, the waiting card whenever the oven
// cannot be driven from the phone. It follows every shadow the device gateway accepts: the
// shadow goes to its oven-state view model, the cooking card's and the status page's, and the
// page's bindings turn their values into the card, the fault banner, the page in front, the title
// bar and which sheets stay open. It sends the tab's preheat command itself; the cook-setting
// changes and the camera stream are run by the two helpers it owns.
//
// The tab bar creates it by name and reads its view at once, so everything below is set up while
// the tab bar is built, except the status and camera pages: they are built when they first come to
// the front, the status page over a model that has followed every shadow since. Main thread only.
class KOControlViewController : public KTViewController, public KOOvenTabPage {
    Q_OBJECT
public:
    // Navigation-bar styles the page asks for: default while idle, black while the oven works.
    enum BarStyle : int { BarStyleDefault = 0, BarStyleBlack = 1 };

    // How long a preheat start may go unanswered before the page stops waiting for it.
    static constexpr qint64 kPreheatReplyTimeoutMs = 10000;
    // Leaving the tab with the camera in front closes the stream this much later.
    static constexpr qint64 kLeaveCloseDelayMs = 1000;
    static constexpr int kTitleBarHeight = 55;

    explicit KOControlViewController(QObject* parent = nullptr);
    ~KOControlViewController() override;

    // The parts of the page (built with the view; the cooking card once the window's first frame
    // is on screen, the status and camera pages when they first come to the front, each when
    // first asked for if sooner).
    KOCategoryTitleView* categoryView() const;
    KTScrollView* scrollerView() const;
    KOCookingView* cookingView();
    KOCookingViewModel* cookingViewModel() const { return m_cookingViewModel; }
    KOStatusView* statusView();
    KOVideoView* videoView();
    KOWaitingView* waitingView() const;
    KOControlViewModel* controlViewModel() const { return m_controlViewModel; }
    KOQuilOvenFunViewModel* funViewModel() const { return m_funViewModel; }
    KOControlCookSetting* cookSetting() const { return m_cookSetting; }
    KOControlLiveStream* liveStream() const { return m_liveStream; }

    // 0 cook, 1 status, 2 camera.
    int selectedIndex() const { return m_selectedIndex; }
    KOPreheatSheet* preHeatSheet() const;
    KOPreheatTemp* tempView() const;
    const QStringList& preheatIds() const { return m_preheatIds; }
    const QJsonObject& reConnectedShadow() const { return m_reConnectedShadow; }
    BarStyle barStyle() const { return m_barStyle; }
    // Whether the screen is kept awake (from appearing to disappearing).
    bool keepsScreenAwake() const { return m_keepsScreenAwake; }
    // A preheat start went out and the oven has not answered it yet.
    bool isWaitPreheatReply() const { return m_preheatReply.isActive(); }

    // The pages end this far above the paging view's bottom, where the tab bar lies: 83 under a
    // tall status bar (status bar + 44 > 64), else 49.
    static int pagesBottomGap();

    // Sends one control document with an action; true when it went out. By default the
    // gateway's controlSmartOven; tests put a fake in its place.
    std::function<bool(const QJsonObject& control, int action)> sendControl;

    // Every reported shadow: the reconnect compare, then the three view models. A null one is
    // ignored.
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot);
    // Switches to page index (0 to 2) through the title bar; other values and the current page
    // do nothing. The floating cooking ball's list shows the cook page through it.
    void setSelectedItemAtIndex(int index) override;

    // Shows the fault banner when the oven reports a fault code of 193 to 201 and returns true;
    // otherwise takes every banner off the page and returns false.
    bool showErrorView();
    // The waiting card's preheat button.
    void clickOvenPreheat();

    void networkDidChange(const KTNotification& notification);
    void applicationWillTerminate();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void viewsLayout();
    void layoutPages();
    // Page index's place in the paging view.
    QRect pageRect(int index);
    template <class Page> Page* placePage(Page* page, const QString& name, int index);
    void createRAC();
    void observeDeviceRecordStatus();
    void titleBarDidSelect(int index);
    void applyWaitingType(qint64 showWaitingType);
    // Brings the waiting card to the front, under the fault banner.
    void raiseWaitingCard();
    void idleOrWorkingStep(qint64 recipeMenu, qint64 cookingStatus);
    // The camera page's cook-settings button, shown while a programme runs.
    void offerCookSettingsOnCamera(bool offered);
    void closeSettingSheets();
    void closePreheatSheets();
    void setBarStyle(BarStyle style);
    void openErrorDetail();
    void refreshOpenPanelRows(bool onlyWhenOnWindow);
    // The oven is working for the appearance rule: cooking status 1, 2, 3, 4, 7 or 9 with a mode
    // other than 0 and 12.
    bool isPageWorking() const;

    // Preheat flow.
    bool preheatDialogRefusal(bool withProbeOverheat);
    void showPreheatModeSheet();
    void preheatModeChosen(int index);
    void preheatTemperatureConfirmed(qint64 modeId, const QString& temperature,
                                     const KOQuilOvenModeSetViewModelPtr& probe);
    void sendPreheatStart(qint64 modeId, qint64 temperature, const KOQuilOvenModeSetViewModelPtr& probe);
    void preheatReplyArrived();

    // The status and camera pages as the page drives them.
    void statusPageShown(bool shown);
    void statusPageShadow();
    void statusPageScrollToTop();
    // Page 0 in front, the status page back at its top.
    void bringCookPageToFront();

    QPointer<KOCategoryTitleView> m_categoryView;
    QPointer<KTScrollView> m_scrollerView;
    QPointer<QWidget> m_pagesContent;
    QPointer<KOCookingView> m_cookingView;
    QPointer<KOStatusView> m_statusView;
    QPointer<KOVideoView> m_videoView;
    QPointer<KOWaitingView> m_waitingView;
    KOControlViewModel* m_controlViewModel = nullptr;
    KOStatusViewModel* m_statusViewModel = nullptr;
    KOCookingViewModel* m_cookingViewModel = nullptr;
    KOQuilOvenFunViewModel* m_funViewModel = nullptr;
    std::shared_ptr<KOQuilOvenFunModeCatalogue> m_catalogue;
    KOControlCookSetting* m_cookSetting = nullptr;
    KOControlLiveStream* m_liveStream = nullptr;
    QPointer<KRVMqttMsgService> m_gateway;

    int m_selectedIndex = 0;
    // Whether the idle / working step last found the oven idle (unset before its first report).
    std::optional<bool> m_stepFoundIdle;
    QPointer<KOPreheatSheet> m_preHeatSheet;
    QPointer<KOPreheatTemp> m_tempView;
    // Set when the preheat temperature sheet opened last is closed from outside: a start pressed
    // on it that has not gone out yet then sends nothing.
    std::shared_ptr<bool> m_preheatWithdrawn;
    QStringList m_preheatIds;
    QJsonObject m_reConnectedShadow;
    BarStyle m_barStyle = BarStyleDefault;
    bool m_keepsScreenAwake = false;
    KTScopedTimer m_preheatReply;

    KTDisposeBag m_bag;
    QList<KTObserverToken> m_tokens;
};
