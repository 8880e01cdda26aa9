#pragma once

#include <QRect>

#include "KTViewController.h"

// The list page and the detail page of the card modal transition: the list names the tapped
// card's frame (in window coordinates) and hides or shows it; the detail page uses the same
// calls to scroll back to its top and to run its own entrance.
class KOCardPresentTranstionAnimating : public KTViewControllerTransitioningDelegate {
public:
    virtual QRect selectedCellFrameInWindow() = 0;
    virtual void hideSelectedCell() = 0;
    virtual void unHideSelectedCell() = 0;
};
