#pragma once

#include "cooking/KOSelfClosingPage.h"
#include "recipedetail/KOMenuDetailViewModel.h"
#include "recipedetail/KOMenuStartFlow.h"
#include "recipes/KOMenuDetailPage.h"

#include "widgets/KOCardModalTranstionAnimator.h"
#include "widgets/KOCardPresentTranstionAnimating.h"

#include <KTDisposable.h>
#include <KTTableView.h>
#include <KTViewController.h>

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <memory>
#include <optional>

class KOCookingViewModel;
class KOMenuCellBottomView;
class KOMenuDetailHeaderView;
class KPAlertView;
class KTButton;
class KTImageView;
class KTScreenEdgePanGestureRecognizer;
class QLabel;

// One cloud recipe: picture header, its settings (weight, doneness), ingredients, tools and steps,
// and a bottom bar whose button starts the chosen programme on the oven. Shown as a card growing
// out of a recipe card, or pushed. After a start it waits for the oven to report that it runs,
// then moves the app to the oven tab and leaves.
class KOMenuDetailController : public KTViewController,
                               public KTTableViewDataSource,
                               public KTTableViewDelegate,
                               public KOCardPresentTranstionAnimating,
                               public KOMenuDetailPage,
                               public KOSelfClosingPage {
    Q_OBJECT
public:
    // The detail load goes through sender (the shared HTTP module when null).
    explicit KOMenuDetailController(KORequestSender* sender = nullptr, QObject* parent = nullptr);
    ~KOMenuDetailController() override;

    QString cookId() const { return m_cookId; }
    void setCookId(const QString& v) override { m_cookId = v; }
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& v) override { m_deviceId = v; }
    void setTitleStr(const QString& v) override;
    void setCookTime(const QString& v) override;
    void setPrepareTime(const QString& v) override;
    void setTotalTime(const QString& v) override;
    void setFoodWeight(const QString& v) override;
    void setFavorite(bool v) override;
    void setHeaderImage(const QImage& image) override;
    void setPresentAnimator(const std::shared_ptr<KOCardModalTranstionAnimator>& animator) override;
    KOCardPresentTranstionAnimating* cardTransitionSource() override { return this; }

    KOMenuDetailViewModel* viewModel() { return &m_viewModel; }
    KTTableView* tableView() const { return m_tableView; }
    KTButton* commitBtn() const { return m_commitBtn; }
    KOMenuDetailHeaderView* headerView() const { return m_headerView; }
    KTImageView* headerImgView() const { return m_headerImgView; }
    KOMenuCellBottomView* bottomV() const { return m_bottomV; }
    QLabel* headTLabel() const { return m_headTLabel; }
    QLabel* subTLabel() const { return m_subTLabel; }
    KTButton* heartBtn() const { return m_heartBtn; }
    QLabel* selectedSettingLabel() const { return m_selectedSettingLabel; }
    QLabel* cookingTimeLabel() const { return m_cookingTimeLabel; }
    double progress() const { return m_progress; }
    KTScreenEdgePanGestureRecognizer* panGestureRecognizer() const { return m_pan; }

    // The status-bar content over the page: dark (default) once the picture has mostly scrolled
    // away, light (black style) over the picture. This platform draws no status bar; the style
    // is kept on the page that owns the bar at the moment, for whoever draws one.
    enum StatusBarStyle : int { StatusBarStyleDefault = 0, StatusBarStyleBlack = 1 };
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    KTViewController* statusBarStyleOwner() const { return m_statusBarStyleOwner; }
    // The scroll handler: status-bar style and the header heart's visibility follow the offset.
    void scrollViewDidScroll();
    // The edge pan's step with its horizontal translation and state (the recognizer feeds it).
    void panRecognizedWith(double translationX, int state);
    void back() { backWithAnimate(true); }
    QJsonObject datasource() const { return m_datasource; }
    bool isClickedCookBtn() const { return m_isClickedCookBtn; }
    std::optional<bool> isWaitControlSuccess() const { return m_isWaitControlSuccess; }
    KOMenuOvenState ovenState() const { return m_oven; }
    // The oven as this page follows it: every shadow the gateway holds is handed over here.
    KOCookingViewModel* cookingViewModel();

    void startCookingBtnClicked();
    void updateSmartShadow(const QJsonObject& shadow);
    void switchTabbarSelectedControllerToWorking();
    // The floating cooking ball closes the page through it when it returns to the oven tab.
    void backWithAnimate(bool animated) override;
    void favoriteBtnClicked();

    // KTTableViewDataSource / KTTableViewDelegate
    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int section) override;
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath& indexPath) override;
    double heightForHeader(KTTableView*, int) override;
    double heightForFooter(KTTableView*, int) override { return 0.0001; }
    QWidget* viewForHeader(KTTableView*, int section) override;
    bool shouldSelectRow(KTTableView*, const KTIndexPath&) override { return false; }

    // KOCardPresentTranstionAnimating
    QRect selectedCellFrameInWindow() override;
    void hideSelectedCell() override;
    void unHideSelectedCell() override;
    std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForDismissed(KTViewController* dismissed) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // The content's slide into place while the card grows, and away while it shrinks.
    void setSlide(QWidget* widget, const QTransform& slide);
    void animateSlide(QWidget* widget, const QTransform& to, qint64 ms);
    void setupUI();
    void bindVM();
    void bindSingals();
    void requestData();
    void detailArrived(const QJsonObject& answer);
    void refreshButton();
    // The start button's title while the oven is idle: the chosen programme's preheat decides it.
    QString idleStartTitle();
    void panRecognized();
    void refreshSummary();

    QString m_cookId;
    QString m_deviceId;
    KOMenuDetailViewModel m_viewModel;
    QJsonObject m_datasource;
    bool m_isClickedCookBtn = false;
    std::optional<bool> m_isWaitControlSuccess;
    bool m_answered = false;
    KOMenuOvenState m_oven;
    std::unique_ptr<KOCookingViewModel> m_cookingViewModel;
    bool m_haveShadow = false;
    double m_progress = 1.0;
    QImage m_headerImage;
    std::weak_ptr<KOCardModalTranstionAnimator> m_presentAnimator;
    KTTableView* m_tableView = nullptr;
    KOMenuDetailHeaderView* m_headerView = nullptr;
    KTImageView* m_headerImgView = nullptr;
    KOMenuCellBottomView* m_bottomV = nullptr;
    QLabel* m_headTLabel = nullptr;
    QLabel* m_subTLabel = nullptr;
    KTButton* m_heartBtn = nullptr;
    QWidget* m_hairline = nullptr;
    StatusBarStyle m_statusBarStyle = StatusBarStyleBlack;
    QPointer<KTViewController> m_statusBarStyleOwner;
    QWidget* m_bottomBar = nullptr;
    KTButton* m_commitBtn = nullptr;
    QLabel* m_selectedSettingLabel = nullptr;
    QLabel* m_cookingTimeLabel = nullptr;
    QPointer<KPAlertView> m_alertView;
    KTScreenEdgePanGestureRecognizer* m_pan = nullptr;
    KTDisposeBag m_bag;
};
