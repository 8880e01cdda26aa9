#include "widgets/KONavigationController.h"

#include "widgets/KOPageFactory.h"
#include "widgets/KOShellImages.h"
#include "widgets/KOZoomTransitionAnimating.h"
#include "widgets/KOZoomTransitionAnimator.h"

#include <KTFont.h>
#include <KTNavigationBar.h>
#include <KTNavigationItem.h>
#include <KTScheduler.h>
#include <KTTabBarController.h>

#include <QPainter>
#include <QToolButton>

namespace {

// The back arrow in the bar's tint, as the bar's own items are drawn: dark on the usual white
// bar, white on a page's black one.
QIcon backArrow(const QColor& tint) {
    QPixmap arrow = KOShellImages::pixmapNamed(QStringLiteral("common_btn_back_black"), QSize(24, 24));
    QPainter painter(&arrow);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), arrow.size()), tint);
    painter.end();
    return QIcon(arrow);
}

} // namespace

const QString KONavigationController::ErrorDetailClassName = QStringLiteral("KOErrorDetailViewController");
const QString KONavigationController::ModeDetailClassName = QStringLiteral("KOQuilOvenFunController");

bool KONavigationController::conformsToZoomTransition(const KTViewController* page) {
    return dynamic_cast<const KOZoomTransitionAnimating*>(page) != nullptr;
}

KONavigationController::KONavigationController(KTViewController* root, QObject* parent)
    : KTNavigationController(root, parent) {}

void KONavigationController::viewDidLoad() {
    KTNavigationController::viewDidLoad();
    KTNavigationBar* bar = navigationBar();
    bar->setBarTintColor(Qt::white);
    bar->setTintColor(QColor(0, 0, 0));
    bar->setTitleColor(QColor(0, 0, 0));
    bar->setTitleFont(KTFont::semibold(18));
    m_tabBarIsShow = true;
}

void KONavigationController::pushViewController(KTViewController* vc, bool animated) {
    if (!vc)
        return;
    const int count = int(viewControllers().size());
    if (count >= 1) {
        auto* back = new QToolButton;
        back->setObjectName(QStringLiteral("backButton"));
        back->setAutoRaise(true);
        KTNavigationBar* bar = navigationBar();
        back->setIcon(backArrow(bar ? bar->tintColor() : QColor(Qt::black)));
        if (bar)
            connect(bar, &KTNavigationBar::tintColorChanged, back,
                    [back](const QColor& tint) { back->setIcon(backArrow(tint)); });
        back->setIconSize(QSize(24, 24));
        back->setFixedSize(44, 44);
        back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        connect(back, &QToolButton::clicked, this, [this]() { popViewControllerAnimated(); });
        vc->navigationItem()->setLeftBarWidget(back);
        vc->setBackControl(back);
    }
    bool hides;
    if (conformsToZoomTransition(vc)) {
        hides = false;
    } else if (KOPageFactory::isPageOfClass(vc, ErrorDetailClassName) && count >= 2 && tabBarController() &&
               tabBarController()->selectedIndex() == 1) {
        // The fault page opened from the mode detail page: the bar is already away.
        hides = false;
    } else {
        hides = count >= 1;
    }
    vc->setHidesBottomBarWhenPushed(hides);
    KTNavigationController::pushViewController(vc, animated);
}

void KONavigationController::popViewControllerAnimated() {
    popViewController(true);
}

std::shared_ptr<KTAnimatedTransitioning>
KONavigationController::animationControllerForOperation(Operation operation, KTViewController* from,
                                                        KTViewController* to) {
    if (!conformsToZoomTransition(from) || !conformsToZoomTransition(to))
        return nullptr;
    auto animator = std::make_shared<KOZoomTransitionAnimator>();
    animator->setGoingForward(operation == OperationPush);
    animator->setSourceTransition(from);
    animator->setDestinationTransition(to);
    return animator;
}

namespace {

// True when page is in nav's stack with nothing but fault pages above it.
bool onlyFaultPagesAbove(const KONavigationController* nav, const KTViewController* page) {
    const QList<KTViewController*> stack = nav->viewControllers();
    const qsizetype at = stack.indexOf(const_cast<KTViewController*>(page));
    if (at < 0)
        return false;
    for (qsizetype i = at + 1; i < stack.size(); ++i)
        if (!KOPageFactory::isPageOfClass(stack[i], KONavigationController::ErrorDetailClassName))
            return false;
    return true;
}

} // namespace

void KONavigationController::willShowViewController(KTViewController* vc, bool) {
    if (KOPageFactory::isPageOfClass(vc, ErrorDetailClassName))
        return;
    const bool modeDetail = KOPageFactory::isPageOfClass(vc, ModeDetailClassName);
    // The container settles the bar for the new stack right after this call; the slide starts
    // once it has, so the two do not undo each other.
    QPointer<KONavigationController> self(this);
    QPointer<KTViewController> page(vc);
    KTScheduler::shared().after(0, [self, page, modeDetail]() {
        if (!self)
            return;
        // Meanwhile another tab may have come to the front (a start hands the person over to the
        // oven tab and takes the mode page away): the bar is that tab's then, and this tab gets
        // the bar its stack asks for when it is in front again.
        KTTabBarController* tab = self->tabBarController();
        if (!tab || tab->selectedViewController() != self) {
            self->m_tabBarIsShow = !self->hidesTabBar();
            return;
        }
        // Another page may have come onto this tab: its own call settles the bar. Fault pages put
        // on the mode page keep the bar away as the mode page does, so its wish still holds.
        if (!page || (self->topViewController() != page && !(modeDetail && onlyFaultPagesAbove(self, page))))
            return;
        if (modeDetail) {
            if (self->m_tabBarIsShow)
                self->hideTabBar();
        } else if (!self->m_tabBarIsShow) {
            self->showTabBar();
        }
    });
}

void KONavigationController::hideTabBar() {
    KTTabBarController* tab = tabBarController();
    if (!m_tabBarIsShow || !tab)
        return;
    QPointer<KONavigationController> self(this);
    tab->setTabBarHidden(true, true, [self]() {
        if (!self)
            return;
        self->m_tabBarIsShow = false;
    });
}

void KONavigationController::showTabBar() {
    KTTabBarController* tab = tabBarController();
    if (m_tabBarIsShow || !tab)
        return;
    QPointer<KONavigationController> self(this);
    tab->setTabBarHidden(false, true, [self]() {
        if (!self)
            return;
        self->m_tabBarIsShow = true;
    });
}
