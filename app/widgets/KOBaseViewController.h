#pragma once

#include <KTViewController.h>

// The plain base of the app's own pages; it adds nothing to the platform page.
class KOBaseViewController : public KTViewController {
    Q_OBJECT
public:
    using KTViewController::KTViewController;
};
