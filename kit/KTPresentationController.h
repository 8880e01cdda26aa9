#pragma once

#include <functional>

class KTViewController;
class KTWindow;
class QWidget;

// Modal presentation: places presented pages on the window above the root page and below the
// overlays, runs the default or the custom animation and sends the appearance calls.
// KTViewController::presentViewController / dismissViewController are the public entry points.
class KTPresentationController {
public:
    static void present(KTViewController* presenting, KTViewController* vc, bool animated,
                        std::function<void()> completion);
    static void dismiss(KTViewController* from, bool animated, std::function<void()> completion);
    // Removes, without animation, every page presented over root (used when the root goes).
    static void dismissAll(KTViewController* root);
    // The default animation's length (ms).
    static constexpr qint64 DefaultDuration = 350;
    // The dim behind a card.
    static constexpr double CardDimAlpha = 0.4;

    // Housekeeping for the window and the controllers.
    static void layoutContainers(KTWindow* window);
    static void forget(KTViewController* vc);
    // The container that holds vc's view while it is presented (nullptr otherwise).
    static QWidget* containerOf(const KTViewController* vc);
};
