#pragma once

#include "KTViewController.h"

#include <QHash>
#include <QPointer>

// Tabs, each usually a navigation controller, with a selected index and a tab bar the app draws
// itself: the controller places the app's bar widget along the bottom edge (its height is the
// phone's tab bar plus the bottom safe area unless set), keeps it above the pages and slides it
// out of the screen and back.
//
// Tapping a tab in the app's bar should call selectIndexByUser(), which asks
// shouldSelectViewController() first; setSelectedIndex() selects without asking. Every
// assignment of the index emits selectedIndexChanged, also of the same index.
class KTTabBarController : public KTViewController {
    Q_OBJECT
public:
    explicit KTTabBarController(QObject* parent = nullptr);
    ~KTTabBarController() override;

    void setViewControllers(const QList<KTViewController*>& vcs);
    QList<KTViewController*> viewControllers() const { return m_tabs; }

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    KTViewController* selectedViewController() const;
    void setSelectedViewController(KTViewController* vc);
    // What a tap on the app's bar calls: asks shouldSelectViewController, selects, then
    // didSelectViewController.
    void selectIndexByUser(int index);

    // The app's bar; the controller takes ownership and places it.
    void setTabBar(QWidget* bar);
    QWidget* tabBar() const { return m_bar; }
    int tabBarHeight() const;
    void setTabBarHeight(int height);
    QRect tabBarShownFrame() const;
    QRect tabBarHiddenFrame() const;
    bool isTabBarHidden() const { return m_barHidden; }
    // Slides the bar out below the screen (or back) over TabBarAnimationDuration.
    void setTabBarHidden(bool hidden, bool animated, std::function<void()> completion = {});
    // Translucent: pages run under the bar (the default); opaque: pages end above it.
    bool isTabBarTranslucent() const { return m_translucent; }
    void setTabBarTranslucent(bool translucent);

    static constexpr qint64 TabBarAnimationDuration = 350;

    QList<KTViewController*> childViewControllersForAppearance() const override;

signals:
    void selectedIndexChanged(int index);

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    virtual bool shouldSelectViewController(KTViewController* /*vc*/) { return true; }
    virtual void didSelectViewController(KTViewController* /*vc*/) {}

private:
    friend class KTNavigationController;
    // Navigation controllers ask for the bar to go when a page that hides it is pushed; each
    // navigation's own wish is remembered so that a bar the app moved itself is left alone until
    // that wish changes.
    void setTabBarHiddenForNavigation(KTViewController* nav, bool hidden, bool animated);
    // The bar as a widget: a bar out of the screen is hidden and disabled, so that neither the
    // keyboard's focus nor a tap reaches it.
    void showBarWidget(bool shown);
    // Paints the shown bar over the pages once a slide of theirs or the bar's own move has ended
    // (see the .cpp), once, after whatever the caller and the tab's announcement still change.
    void paintTabBarOnTop();
    QRect contentFrame() const;
    void layoutContent();

    QList<KTViewController*> m_tabs;
    int m_selected = -1;
    int m_wishedIndex = -1; // chosen before the tabs were set
    QPointer<QWidget> m_bar;
    int m_barHeight = -1;
    bool m_barHidden = false;
    bool m_barPaintPosted = false;
    bool m_translucent = true;
    QWidget* m_content = nullptr;
    QHash<const KTViewController*, bool> m_navWish;
};
