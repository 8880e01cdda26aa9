#pragma once

// A page over the tabs that closes itself its own way rather than through a navigation stack
// or a plain dismissal (the recipe page, with its card transition). The floating cooking ball
// closes it without animation when it returns to the oven tab.
class KOSelfClosingPage {
public:
    virtual ~KOSelfClosingPage() = default;

    virtual void backWithAnimate(bool animated) = 0;
};
