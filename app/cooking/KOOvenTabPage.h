#pragma once

// What the floating cooking ball asks of the oven tab's page it returns to: to show one of its
// pages (the cook page is index 0) before the page grows out of the ball's item.
class KOOvenTabPage {
public:
    virtual ~KOOvenTabPage() = default;

    virtual void setSelectedItemAtIndex(int index) = 0;
};
