#pragma once

#include "cooking/KOCookingStart.h"
#include "cooking/KOCookingViewModel.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "settingsheets/KOPopupSettingView.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOZoomTransitionAnimating.h"
#include "widgets/KPAlertView.h"

#include <KTDisposable.h>
#include <KTScheduler.h>
#include <KTSnapshotView.h>
#include <KTTableView.h>
#include <KTViewController.h>

#include <QImage>
#include <QJsonObject>
#include <QMargins>
#include <QPointer>

class QLabel;
class KOButton;
class KTBlurView;

// The mode detail page: the selected mode's settings as a grouped table, the value sheets that
// edit them, and the start button that checks the oven's reported state and hands the mode's
// start command to the device gateway. After a start it waits for the oven to report working
// and then hands over to the oven tab.
class KOQuilOvenFunController : public KTViewController,
                                public KTTableViewDataSource,
                                public KTTableViewDelegate,
                                public KOZoomTransitionAnimating {
    Q_OBJECT
public:
    static constexpr int kProofAlertTag = 100000;

    explicit KOQuilOvenFunController(QObject* parent = nullptr);
    ~KOQuilOvenFunController() override;

    void setViewModel(KOQuilOvenFunViewModel* viewModel) { m_viewModel = viewModel; }
    KOQuilOvenFunViewModel* viewModel() const { return m_viewModel; }
    // The modes tab behind the page, shown around it while the back gesture runs.
    void setBgImage(const QImage& image);
    QImage bgImage() const { return m_bgImage; }
    KOCookingViewModel* cookingViewModel();
    KOQuilOvenModeViewModelPtr selectedMode() const;

    bool isWaitControlSuccess() const { return m_isWaitControlSuccess.value().value_or(false); }
    KTTableView* tableView() const { return m_tableView; }
    KOButton* commitBtn() const { return m_commitBtn; }
    QWidget* commitBtnMask() const { return m_commitBtnMask; }
    QLabel* customNaviTitleLab() const { return m_customNaviTitleLab; }
    KOPopupSettingView* popupSettingView() const { return m_popupSettingView; }
    KPAlertView* alertView() const { return m_alertView; }
    int alertViewTag() const { return m_alertViewTag; }
    KOStatusHud* errorHud() const { return m_errorHud; }

    void back();
    void commitBtnClick();
    // The start's checks, questions and command; confirmed once the user has accepted a card that
    // stood between the tap and the start.
    void startFlow(bool confirmed);
    void sendControl(const std::optional<QJsonObject>& control, bool probeEnable, bool preheat);
    void switchTabbarSelectedControllerToWorking();
    void showDeviceErrorToast(const QString& text, qint64 code);
    void networkDidChange(int status);
    // The back gesture: a horizontal pull of 20 % of the width pops the page; less springs back.
    void edgePanGesture(double translationX, int state);
    double progress() const { return m_progress; }
    KTSnapshotView* snapView() const { return m_snapView; }
    QLabel* bgView() const { return m_bgView; }
    KTBlurView* visualEffectView() const { return m_visualEffectView; }
    QLabel* backItem() const { return m_backItem; }
    // The table's content runs under both bars: its rows start this far below the page's top
    // and end this far above its bottom.
    QMargins tableContentInset() const { return m_tableContentInset; }
    void updateSmartShadow(const KRVShadowSnapshot& snapshot);
    // Edits one setting or extra; the callback learns whether a value was taken.
    void updateModeSetViewModel(const KOQuilOvenModeSetViewModelPtr& set,
                                const KOQuilOvenFunMoreSetViewModelPtr& extra, bool fromSwitch,
                                std::function<void(bool)> callback);
    // Table.
    int numberOfSections(KTTableView* table) override;
    int numberOfRows(KTTableView* table, int section) override;
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForHeader(KTTableView* table, int section) override;
    double heightForFooter(KTTableView* table, int section) override;
    QWidget* viewForFooter(KTTableView* table, int section) override;
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

    // Zoom transition.
    QWidget* transitionSourceView() override { return view(); }
    QRectF transitionSourceViewFrameInCornerView(QWidget* view) override;
    QColor transitionSourceMaskColor() override { return QColor(137, 137, 137, 153); }
    std::optional<double> transitionSourceViewCornerRadius() override { return 36; }
    std::optional<double> transitionSourceViewScaleProgress() override { return m_progress; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewLayout();
    void layoutViews();
    void bindSingals();
    void applyWorkingLook();
    void updateCommitTitle();
    void switchUnit(qint64 unit);
    void updateProofAlert(qint64 ovenTemperature);
    QString unitText();
    QString proofMessage(qint64 ovenTemperature);
    KOMenuOvenState ovenReport();

    QPointer<KOQuilOvenFunViewModel> m_viewModel;
    KOCookingViewModel* m_cookingViewModel = nullptr;
    QImage m_bgImage;
    KTObservable<std::optional<bool>> m_isWaitControlSuccess;
    double m_progress = 1.0;
    QRectF m_frameViewRect;
    bool m_hasFrameView = false;

    QWidget* m_customNaviView = nullptr;
    QLabel* m_backItem = nullptr;
    QLabel* m_customNaviTitleLab = nullptr;
    KTTableView* m_tableView = nullptr;
    QWidget* m_bottomBar = nullptr;
    KOButton* m_commitBtn = nullptr;
    QWidget* m_commitBtnMask = nullptr;
    QPointer<KOPopupSettingView> m_popupSettingView;
    QPointer<KPAlertView> m_alertView;
    int m_alertViewTag = 0;
    QPointer<KOStatusHud> m_errorHud;
    QLabel* m_bgView = nullptr;
    KTBlurView* m_visualEffectView = nullptr;
    QPointer<KTSnapshotView> m_snapView;
    QMargins m_tableContentInset;
    KTScopedTimer m_parkTabBar;
    bool m_popping = false;
    KTDisposeBag m_bag;
};
