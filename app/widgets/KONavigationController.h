#pragma once

#include <KTNavigationController.h>

#include <memory>

// The navigation controller of every tab and of the login and binding start screens: styles
// the bar, gives every pushed page a back button, runs the zoom transition between pages that
// take part in it, and decides when the tab bar goes away for a pushed page.
//
// The mode detail page slides the tab bar away (and keeps it away while a fault page is shown
// above it on the modes tab); any other page brings it back.
class KONavigationController : public KTNavigationController {
    Q_OBJECT
public:
    static const QString ErrorDetailClassName; // "KOErrorDetailViewController"
    static const QString ModeDetailClassName;  // "KOQuilOvenFunController"

    // Pages that adopt KOZoomTransitionAnimating take part in the zoom transition.
    static bool conformsToZoomTransition(const KTViewController* page);

    explicit KONavigationController(KTViewController* root = nullptr, QObject* parent = nullptr);

    void pushViewController(KTViewController* vc, bool animated) override;
    // The back button's action.
    void popViewControllerAnimated();

    bool isTabBarIsShow() const { return m_tabBarIsShow; }
    // Slide the owning tab bar out of the screen or back in, over 0.35 s.
    void hideTabBar();
    void showTabBar();

protected:
    void viewDidLoad() override;
    std::shared_ptr<KTAnimatedTransitioning> animationControllerForOperation(Operation operation,
                                                                             KTViewController* from,
                                                                             KTViewController* to) override;
    void willShowViewController(KTViewController* vc, bool animated) override;

private:
    bool m_tabBarIsShow = true;
};
