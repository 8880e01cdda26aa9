#pragma once

#include "cooking/KOCookingViewModel.h"
#include "cooking/KOFloatBallView.h"
#include "cooking/KOFloatListView.h"
#include "session/KOShellGateway.h"

#include "KTDisposable.h"

#include <QObject>
#include <QPointer>
#include <memory>

class KTViewController;
class KTWindow;

// The way back to the cooking in progress: while the oven works and another tab is in front, a
// small floating ball lies over the pages and shows the cooking phase with a ring; a tap opens a
// one-item list with the clock text, and choosing the item returns to the oven tab. The entrance
// feeds its own cooking view model every shadow the tab bar hands it and maps the model's
// outputs onto the ball and the item. It refuses to show the ball on the oven tab, over its own
// open list and without network; the tab bar decides the rest.
class KOSuspendEntrance : public QObject, public KOFloatBall {
    Q_OBJECT
public:
    static std::shared_ptr<KOSuspendEntrance> ko_shareEntrance();
    KOSuspendEntrance();
    ~KOSuspendEntrance() override;

    // KOFloatBall
    void updateSmartOvenShadow(const QJsonObject& shadow) override;
    void ko_showFloatBall() override;
    void ko_dimissFloatBall() override;
    int selectedTabBarIndex() const override { return m_selectedTabBarIndex; }
    void setSelectedTabBarIndex(int index) override { m_selectedTabBarIndex = index; }
    void setSnapVc(KTViewController* page) override;
    KTViewController* snapVc() const override;
    void disposableCookingTimer() override { m_viewModel->disposableCookingTimer(); }

    KOCookingViewModel* viewModel() const { return m_viewModel; }
    KOFloatBallView* floatingBall() { return views().ball; }
    KOFloatListView* floatingList() { return views().list; }
    // The window the ball and the list lie on (the key window).
    KTWindow* window() const;
    bool isBallShown() const;

    // Ball and list reactions.
    void floatingBallDidClicked(KOFloatBallView* ball);
    void floatingListWillShow(KOFloatListView* list);
    void floatingListWillHide(KOFloatListView* list);
    void didSelectItem(KOFloatListView* list, KOFloatItemView* item);
    KTViewController* visibleViewController() const;
    static KTViewController* getVisibleViewControllerFrom(KTViewController* vc);

private:
    // The ball, the list and the list's item, as one pair of views that exist together.
    struct Views {
        KOFloatBallView* ball;
        KOFloatListView* list;
        KOFloatItemView* item;
    };
    // The current pair, built anew (both views) when a rebuild of the screen took either.
    Views views();
    bool isLive(const QWidget* view) const;
    void bindViewModel();
    void buildViews();
    void cookingPhase(qint64 menu, qint64 status);
    void clockKind(qint64 type);
    void ringProgress(double value);
    void clockText(const KOFloatStrDict& dict);
    // The same animation message to the ball and then to the list.
    void keepWarmSpin(bool on);
    void pauseSpins();
    void resumeSpins();
    bool listOnScreen() const;

    KOCookingViewModel* m_viewModel;
    QPointer<KOFloatBallView> m_ball;
    QPointer<KOFloatListView> m_list;
    QPointer<KTViewController> m_snapVc;
    int m_selectedTabBarIndex = 0;
    KTDisposeBag m_bag;
};
