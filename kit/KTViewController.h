#pragma once

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class KTNavigationController;
class KTNavigationItem;
class KTTabBarController;
class KTAnimatedTransitioning;
class KTWindow;
class KTViewController;

// How a presented page covers the one below it.
enum KTModalPresentationStyle : int {
    // The page covers the window; the page below disappears (gets its disappear calls).
    KTModalPresentationFullScreen = 0,
    // A card over a dimmed page: the page starts below the status bar with rounded top corners;
    // the page below stays (no appearance calls).
    KTModalPresentationCard = 1,
    // Covers the window, the page below stays visible under it (no appearance calls).
    KTModalPresentationOverFullScreen = 2,
    // Like OverFullScreen, animated by the transitioning delegate's animators.
    KTModalPresentationCustom = 3,
};

// Supplies animators for presenting and dismissing a page. Return nullptr for the default.
class KTViewControllerTransitioningDelegate {
public:
    virtual ~KTViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForPresented(KTViewController* /*presented*/, KTViewController* /*presenting*/) {
        return nullptr;
    }
    virtual std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForDismissed(KTViewController* /*dismissed*/) {
        return nullptr;
    }
};

// A page: owns its root widget and receives the life-cycle calls in the phone's order:
// viewDidLoad (once, when the view is first asked for), viewWillAppear, viewDidAppear,
// viewWillDisappear, viewDidDisappear. The calls come from the containers (navigation, tab bar,
// presentation, window) and always alternate will/did appear and will/did disappear; a call that
// would repeat the current state is dropped.
//
// Ownership: a controller owns its view (deleted with it); containers own their children
// (QObject parent). Removing a page from a container deletes it unless someone took it back.
class KTViewController : public QObject {
    Q_OBJECT
public:
    enum AppearanceState : int { Disappeared = 0, Appearing = 1, Appeared = 2, Disappearing = 3 };

    explicit KTViewController(QObject* parent = nullptr);
    ~KTViewController() override;

    // The root widget, built on first use (loadView, then viewDidLoad).
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Replaces the root widget (before or instead of loadView).
    void setView(QWidget* view);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    KTNavigationItem* navigationItem();

    // Page preferences read by the containers.
    bool prefersNavigationBarHidden() const { return m_navBarHidden; }
    void setPrefersNavigationBarHidden(bool hidden);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }
    bool isBackSwipeEnabled() const { return m_backSwipe; }
    void setBackSwipeEnabled(bool enabled) { m_backSwipe = enabled; }

    // The page's way back for the desktop's back keys (Escape, the mouse's back button, Alt+Left;
    // see KTBackKeys). A page that draws its own back arrow names it: the keys click it while it
    // is shown and enabled, so they do exactly what the arrow does. A page whose edge pan leaves
    // it some other way than its navigation controller's pop gives that way as its back action.
    // Without either, the keys do what the navigation controller's edge pan or bar arrow does.
    void setBackControl(QAbstractButton* control) { m_backControl = control; }
    QAbstractButton* backControl() const { return m_backControl; }
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    const std::function<void()>& backAction() const { return m_backAction; }
    // A page whose purpose is a field (a number, a code, a name) opens with the keyboard in it:
    // the field takes the focus each time the page has appeared, its text as it was; a page the
    // keyboard comes back to gets the focus back where it left it.
    void setInitialFocus(QWidget* field) { m_initialFocus = field; }
    QWidget* initialFocus() const { return m_initialFocus; }

    // Containment.
    KTViewController* parentViewController() const;
    QList<KTViewController*> childViewControllers() const { return m_children; }
    void addChildViewController(KTViewController* child);
    void removeFromParentViewController();
    KTNavigationController* navigationController() const;
    KTTabBarController* tabBarController() const;
    // The window the page is shown in (through its container chain), or nullptr.
    KTWindow* window() const;

    // Modal presentation. The presented page covers the window above the current content and
    // below the overlays. Presenting from a page that already presents one presents from the
    // top of that chain.
    void presentViewController(KTViewController* vc, bool animated, std::function<void()> completion = {});
    // Dismisses the page this one presents (and everything above it), or, when it presents
    // nothing, itself.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    KTViewController* presentedViewController() const { return m_presented; }
    KTViewController* presentingViewController() const { return m_presenting; }
    KTModalPresentationStyle modalPresentationStyle() const { return m_modalStyle; }
    void setModalPresentationStyle(KTModalPresentationStyle style) { m_modalStyle = style; }
    KTViewControllerTransitioningDelegate* transitioningDelegate() const;
    // Not owned; when the delegate is a QObject it is held weakly.
    void setTransitioningDelegate(KTViewControllerTransitioningDelegate* delegate);
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }

    // Appearance transitions; containers and animators call these. Children named by
    // childViewControllersForAppearance() follow.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return m_appearance; }
    bool isVisible() const { return m_appearance == Appeared || m_appearance == Appearing; }

    // Which children receive this page's appearance calls (all children by default; containers
    // narrow it to what they show).
    virtual QList<KTViewController*> childViewControllersForAppearance() const { return m_children; }

signals:
    // For observers (tests, analytics) after each life-cycle call.
    void lifecycle(const QString& call);
    void titleChanged(const QString& title);

protected:
    // Builds the root widget; the default is a plain white widget.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // After the root widget changed size.
    virtual void viewDidLayoutSubviews() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KTPresentationController;
    friend class KTNavigationController;
    friend class KTTabBarController;
    friend class KTWindow;
    void setParentViewController(KTViewController* parent);

    QPointer<QWidget> m_view;
    bool m_loading = false;
    QString m_title;
    KTNavigationItem* m_navigationItem = nullptr;
    bool m_navBarHidden = false;
    bool m_hidesBottomBar = false;
    bool m_backSwipe = true;
    bool m_hasAppeared = false;
    QPointer<QAbstractButton> m_backControl;
    QPointer<QWidget> m_initialFocus;
    std::function<void()> m_backAction;
    QPointer<KTViewController> m_parent;
    QList<KTViewController*> m_children;
    QPointer<KTViewController> m_presented;
    QPointer<KTViewController> m_presenting;
    KTModalPresentationStyle m_modalStyle = KTModalPresentationFullScreen;
    KTViewControllerTransitioningDelegate* m_transitioningDelegate = nullptr;
    QPointer<QObject> m_transitioningDelegateObject;
    bool m_transitioningDelegateIsObject = false;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    AppearanceState m_appearance = Disappeared;
    bool m_appearanceAnimated = false;
};
