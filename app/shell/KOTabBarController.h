#pragma once

#include "session/KOTabIndex.h"
#include "shadow/KOControlViewModel.h"
#include "shell/KOTabAnimationView.h"
#include "shell/KOTabBar.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTTabBarController.h>

#include <QJsonObject>
#include <QPointer>
#include <QStringList>

// The look of the bar and what happens to the floating cooking ball.
struct KOTabBarDecision {
    bool white = true;
    bool showBall = false;
    bool operator==(const KOTabBarDecision&) const = default;
};

// The four-tab main screen (recipes, modes, oven, personal centre), each tab a
// KONavigationController over a page made by class name. Each item carries a vector animation
// that plays when the tab is chosen; the bar is white or black after the oven's state, the
// selected tab and the network; over the other tabs it shows the floating cooking ball while
// the oven cooks. Debug aids: a right swipe on the bar toggles the gateway's overlay, and the
// floating debug dot is placed once per process (both only where the debug tools are on).
class KOTabBarController : public KTTabBarController {
    Q_OBJECT
public:
    explicit KOTabBarController(QObject* parent = nullptr);
    ~KOTabBarController() override;

    // The bar's height: 83 on a phone at least 375 x 812 points, else 49.
    static int barHeight();
    // The oven's state as the tab bar's own state view model holds it; recordOffLink is the oven's
    // own word that it left the link (its record's status), which no reported shadow carries.
    static KOTabBarDecision decide(const KOControlViewModel& oven, bool recordOffLink, int selectedIndex,
                                   int networkStatus);

    QStringList jsons() const { return m_jsons; }
    QStringList images() const { return m_images; }
    QList<KOTabAnimationView*> animations() const { return m_animations; }
    KOTabAnimationView* currentAnimation() const { return m_currentAnimation; }
    const KOControlViewModel& viewModel() const { return *m_viewModel; }
    QWidget* lineView() const;
    KOTabBar* koTabBar() const { return m_bar; }
    bool isWhite() const { return m_isWhite; }

    void setControllerWithClassName(const QString& className, const QString& title, const QString& imageName,
                                    const QString& selectedImageSuffix);
    // An empty shadow is "none".
    void updateSmartOvenShadow(const QJsonObject& shadow);
    void updateTabBarStatus();
    void updateTabBarColor(bool white);
    void updateAnimationViewStatus();
    void hideTabBar();
    void showTabBar();
    void networkDidChange(const KTNotification& notification);
    // The oven's record went off the link (true) or came back.
    void deviceLinkDidChange(bool offLink);
    void swipeGesture();
    void configFlex();

    // The delegate answers (public for tests; the bar's taps go through selectIndexByUser).
    bool shouldSelectViewController(KTViewController* vc) override;
    void didSelectViewController(KTViewController* vc) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void startAnimation(int index);
    void applyBarRules(int index);
    void selectedIndexObserved(int index);
    void applyItemLook(bool white);
    QString variantName(const QString& name, const QString& suffix) const;

    // The tabs built while loading, handed to the container together.
    QList<KTViewController*> m_builtTabs;
    QList<KOTabBarItem*> m_builtItems;
    QStringList m_jsons;
    QStringList m_titles;
    QStringList m_images;
    QList<KOTabAnimationView*> m_animations;
    QPointer<KOTabAnimationView> m_currentAnimation;
    // The tab bar's own oven-state view model, fed every shadow the tab bar sees.
    KOControlViewModel* m_viewModel = nullptr;
    QPointer<KOTabBar> m_bar;
    bool m_isWhite = true;
    KTDisposeBag m_bag;
    KTObserverToken m_networkToken;
    // The oven tab's page this bar gave the floating ball.
    QPointer<KTViewController> m_ovenPage;
};
