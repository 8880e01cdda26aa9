#include "cooking/KOSuspendEntrance.h"

#include "cooking/KOOvenTabPage.h"
#include "cooking/KOSelfClosingPage.h"

#include "session/KONetworkStatus.h"
#include "shadow/KOShadowStatus.h"
#include "widgets/KOWindowCate.h"

#include "KTAnimator.h"
#include "KTAppLifecycle.h"
#include "KTFont.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTLog.h"
#include "KTNavigationController.h"
#include "KTNotificationCenter.h"
#include "KTTabBarController.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr int kOvenTab = 2;
// The page growing out of the item's pill: the page as its widgets draw it at this moment, drawn
// afresh on every frame through a rounded shape that grows from the pill to the page's bounds, over
// what lies beneath the page. A countdown ticking or a report arriving during the reveal shows in
// it. The cover stands right over the page as its sibling, not its child, so its picture of the
// page never holds the cover itself; the page is never masked, so it is drawn whole the moment
// the cover goes.
class RevealCover : public QWidget {
public:
    RevealCover(QWidget* page, const QColor& beneath)
        : QWidget(page->parentWidget()), m_page(page), m_beneath(beneath) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        follow();
        show();
        stackUnder(page);
        page->stackUnder(this);
    }
    void setShape(const QRectF& rect, double radius) {
        m_rect = rect;
        m_radius = qMin(radius, qMin(rect.width(), rect.height()) / 2);
        follow();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_beneath);
        if (!m_page)
            return;
        const qreal dpr = devicePixelRatioF();
        QPixmap picture((QSizeF(size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(m_beneath);
        m_page->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(m_rect, m_radius, m_radius);
        p.setClipPath(shape);
        p.drawPixmap(0, 0, picture);
    }

private:
    // Over the page wherever the page stands, also when its container lays it out again.
    void follow() {
        if (m_page && geometry() != m_page->geometry())
            setGeometry(m_page->geometry());
    }

    QPointer<QWidget> m_page;
    QColor m_beneath;
    QRectF m_rect;
    double m_radius = 0;
};

void revealPage(QWidget* view, const QRect& pill) {
    // A page outside any container is the window itself: nothing to draw it over.
    if (!view->parentWidget())
        return;
    const QRect bounds = view->rect();
    auto* cover = new RevealCover(view, view->parentWidget()->palette().color(QPalette::Window));
    cover->setShape(pill, pill.width() * 0.5);
    QPointer<RevealCover> guard(cover);
    // The pill grows to the bounds over the first 0.2 s, easing out, then its corners square off
    // evenly over the last 0.05 s.
    KTAnimator::value(
        cover, "reveal", 0, 1, 250, KTTiming::linear(),
        [guard, pill, bounds](double t) {
            if (!guard)
                return;
            constexpr double grown = 0.8;
            const double radius = pill.width() * 0.5;
            if (t < grown)
                guard->setShape(KTAnimator::lerp(pill, bounds, KTTiming::easeOut().value(t / grown)), radius);
            else
                guard->setShape(bounds, KTAnimator::lerp(radius, 0.1, (t - grown) / (1 - grown)));
        },
        [guard](bool) {
            if (!guard)
                return;
            guard->hide();
            guard->deleteLater();
        });
}
} // namespace

std::shared_ptr<KOSuspendEntrance> KOSuspendEntrance::ko_shareEntrance() {
    // Never released: it lives to the end of the process, past the application object and the
    // notification centre, which its destructor would otherwise reach.
    static std::shared_ptr<KOSuspendEntrance> entrance(new KOSuspendEntrance, [](KOSuspendEntrance*) {});
    return entrance;
}

KOSuspendEntrance::KOSuspendEntrance() : m_viewModel(new KOCookingViewModel(this)) {
    m_viewModel->setUserTimer(true);
    // The ball and the list are built when first needed: most starts show neither, and the
    // first screen should not wait for them.
    bindViewModel();
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    center.addObserver(KTAppLifecycle::DidBecomeActive, this,
                       [this](const KTNotification&) { resumeSpins(); });
    center.addObserver(KTAppLifecycle::DidEnterBackground, this,
                       [this](const KTNotification&) { pauseSpins(); });
    center.addObserver(KTAppLifecycle::WillResignActive, this,
                       [this](const KTNotification&) { pauseSpins(); });
}

KOSuspendEntrance::~KOSuspendEntrance() {
    KTNotificationCenter::defaultCenter().removeObserver(this);
    m_bag.disposeAll();
    // The process-wide entrance outlives the application object; widgets are only freed while
    // it still exists.
    if (QCoreApplication::instance()) {
        delete m_ball.data();
        delete m_list.data();
    }
}

KOSuspendEntrance::Views KOSuspendEntrance::views() {
    if (!isLive(m_ball) || !isLive(m_list))
        buildViews();
    return {m_ball.data(), m_list.data(), m_list->itemView()};
}

// A view is live while it is this entrance's to use: not yet shown anywhere, or an overlay of the
// key window. A rebuild of the whole screen removes the window's overlays (the ball, an open
// list), which then only wait to be deleted; a ball left on another window is gone with it.
bool KOSuspendEntrance::isLive(const QWidget* view) const {
    if (!view)
        return false;
    QWidget* parent = view->parentWidget();
    if (!parent)
        return true;
    auto* w = qobject_cast<KTWindow*>(parent);
    return w && w == window() && w->overlays().contains(const_cast<QWidget*>(view));
}

// The ball and the list are built as a pair and replaced as a pair: the list's item repeats the
// ball's rings, and a ball rebuilt beside an old list (or the reverse) would leave the two apart.
// Whatever a rebuild left of the old pair goes once the event loop is back, never at once: a
// reaction or a press that holds the old views runs to its end on views that still exist.
void KOSuspendEntrance::buildViews() {
    for (QWidget* old : {static_cast<QWidget*>(m_ball.data()), static_cast<QWidget*>(m_list.data())}) {
        if (!old)
            continue;
        if (auto* w = qobject_cast<KTWindow*>(old->parentWidget()); w && w->overlays().contains(old))
            w->removeOverlay(old);
        old->hide();
        old->deleteLater();
    }
    m_ball = new KOFloatBallView;
    m_ball->floatingBallDidClicked = [this](KOFloatBallView* ball) { floatingBallDidClicked(ball); };
    m_ball->hide();
    m_list = new KOFloatListView;
    m_list->floatingListWillShow = [this](KOFloatListView* list) { floatingListWillShow(list); };
    m_list->floatingListWillHide = [this](KOFloatListView* list) { floatingListWillHide(list); };
    m_list->didSelectItem = [this](KOFloatListView* list, KOFloatItemView* item) {
        didSelectItem(list, item);
    };
    m_list->hide();
}

KTWindow* KOSuspendEntrance::window() const {
    return qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow());
}

bool KOSuspendEntrance::isBallShown() const {
    return isLive(m_ball) && !m_ball->isHidden() && KTView::alpha(m_ball) > 0;
}

bool KOSuspendEntrance::listOnScreen() const {
    return isLive(m_list) && m_list->isOnScreen();
}

void KOSuspendEntrance::setSnapVc(KTViewController* page) {
    KTLog::debug(QStringLiteral("cooking"),
                 QStringLiteral("snapVc = %1").arg(page ? page->metaObject()->className() : "(null)"));
    m_snapVc = page;
}

KTViewController* KOSuspendEntrance::snapVc() const {
    return m_snapVc.data();
}

// ---- Shadow and showing ----

void KOSuspendEntrance::updateSmartOvenShadow(const QJsonObject& shadow) {
    if (shadow.isEmpty()) {
        ko_dimissFloatBall();
        return;
    }
    m_viewModel->updateSmartOvenShadow(shadow);
}

// The ball keeps the frame the user gave it (or its first one) on every page: showing it only
// puts it on the window and in front of the pages.
void KOSuspendEntrance::ko_showFloatBall() {
    if (m_selectedTabBarIndex == kOvenTab || listOnScreen() || KONetworkStatus::value() <= 0)
        return;
    KTWindow* w = window();
    if (!w)
        return;
    KOFloatBallView* b = views().ball;
    if (!b->parentWidget()) {
        const QRect frame = b->geometry();
        w->addOverlay(b, KTWindow::OverlayFloating);
        b->setGeometry(frame);
    }
    // In front of the pages, under the dialogs and sheets: they dim the ball with the page.
    w->raiseOverlay(b);
    KTView::setAlpha(b, 1);
    b->show();
}

void KOSuspendEntrance::ko_dimissFloatBall() {
    // Nothing to hide before the pair is first needed: most starts never build it.
    if (!m_ball && !m_list)
        return;
    const Views v = views();
    v.ball->hide();
    KTView::setAlpha(v.ball, 0);
    v.list->dismissWithAnimated(true);
}

// ---- Reactions to the view model ----

void KOSuspendEntrance::bindViewModel() {
    KOCookingViewModel* vm = m_viewModel;
    m_bag +=
        KTCombineLatest(vm->recipeMenuValue.signal().ignoreNil(), vm->cookingStatusValue.signal().ignoreNil())
            .subscribe([this](const std::tuple<qint64, qint64>& v) {
                cookingPhase(std::get<0>(v), std::get<1>(v));
            });
    m_bag += vm->progressType.signal().ignoreNil().subscribe([this](qint64 t) { clockKind(t); });
    m_bag += vm->progressValue.signal().ignoreNil().subscribe([this](double v) { ringProgress(v); });
    m_bag +=
        vm->floatStrDict.signal().ignoreNil().subscribe([this](const KOFloatStrDict& d) { clockText(d); });
}

void KOSuspendEntrance::keepWarmSpin(bool on) {
    const Views v = views();
    if (on) {
        v.ball->addKeepwarmAnimation();
        v.list->addKeepwarmAnimation();
    } else {
        v.ball->removeKeepwarmAnimation();
        v.list->removeKeepwarmAnimation();
    }
}

// Each reaction takes the pair once, before it touches either view, and keeps to it: the views
// it holds outlive it whatever it calls meanwhile.
void KOSuspendEntrance::cookingPhase(qint64 menu, qint64 s) {
    const Views v = views();
    const auto rings = [&](bool preheat, bool keepWarm, bool working, bool done) {
        const std::tuple<QWidget*, QWidget*, bool> pairs[] = {
            {v.ball->preHeatProgressView(), v.item->preHeatProgressView(), preheat},
            {v.ball->keepWarmProgressView(), v.item->keepWarmProgressView(), keepWarm},
            {v.ball->workingProgressView(), v.item->workingProgressView(), working},
            {v.ball->completeImageView(), v.item->completeImageView(), done}};
        for (const auto& [ballView, itemView, shown] : pairs) {
            ballView->setVisible(shown);
            itemView->setVisible(shown);
        }
    };
    // A programme that holds for its food is the oven at work, as the oven tab and the tab bar
    // show it: the ball stands for it as for a finished preheat (the oven waits for the food), and
    // its list leads to the oven tab. Taken as ended, every report would close the list the ball
    // had just opened while the tab bar showed the ball again.
    if (KOShadowStatus::isWaitingForFood(menu, s))
        s = CookingStatusPreheatDone;
    switch (s) {
    case CookingStatusIdle:
        ko_dimissFloatBall();
        break;
    case CookingStatusPreheating:
    case CookingStatusPreheatingAlt:
    case CookingStatusPreheatDone:
        ko_showFloatBall();
        rings(true, false, false, false);
        v.list->setItemType(1);
        keepWarmSpin(false);
        break;
    case CookingStatusCooking:
    case CookingStatusCookingAlt:
        v.ball->completeImageView()->hide();
        v.item->completeImageView()->hide();
        ko_showFloatBall();
        rings(false, menu == CookingModeKeepWarm, menu != CookingModeKeepWarm, false);
        v.list->setItemType(0);
        break;
    case CookingStatusComplete:
        rings(false, false, false, true);
        break;
    case CookingStatusQuit:
    case CookingStatusInactiveA:
    case CookingStatusWaitFood:
    case CookingStatusInactiveB:
    case CookingStatusTimeout:
        v.ball->workingProgressView()->setProgress(1, false, 1);
        v.ball->preHeatProgressView()->setProgress(0, true, 1);
        v.item->workingProgressView()->setProgress(1, false, 1);
        v.item->preHeatProgressView()->setProgress(0, true, 1);
        ko_dimissFloatBall();
        break;
    case CookingStatusCountdownDone:
        ko_showFloatBall();
        rings(false, false, true, false);
        v.list->setItemType(0);
        break;
    default:
        break;
    }
}

void KOSuspendEntrance::clockKind(qint64 type) {
    const Views v = views();
    const auto show = [&](bool working, bool keepWarm) {
        v.ball->workingProgressView()->setVisible(working);
        v.item->workingProgressView()->setVisible(working);
        v.ball->keepWarmProgressView()->setVisible(keepWarm);
        v.item->keepWarmProgressView()->setVisible(keepWarm);
    };
    if (type == ProgressTypeCountUp || type == ProgressTypeCalculating) {
        show(false, true);
        keepWarmSpin(true);
    } else if (type == ProgressTypeCountDown) {
        show(true, false);
        keepWarmSpin(false);
    } else {
        show(false, false);
        ko_dimissFloatBall();
        keepWarmSpin(false);
    }
}

void KOSuspendEntrance::ringProgress(double value) {
    const double p = value >= 1 ? 1.0 : (value <= 0 ? 0.0 : value);
    const Views v = views();
    if (!v.ball->workingProgressView()->isHidden()) {
        v.ball->workingProgressView()->setProgress(p, true, 1);
        v.item->workingProgressView()->setProgress(p, true, 1);
    }
    if (!v.ball->preHeatProgressView()->isHidden()) {
        v.ball->preHeatProgressView()->setProgress(p, true, 1);
        v.item->preHeatProgressView()->setProgress(p, true, 1);
    }
}

void KOSuspendEntrance::clockText(const KOFloatStrDict& dict) {
    const Views v = views();
    KOFloatItemView* item = v.item;
    const double w = QFontMetricsF(dict.font).horizontalAdvance(dict.value);
    item->timeLabel()->setTextFont(dict.font);
    item->timeLabel()->setText(dict.value);
    const QSize size(qMax(KOFloatItemView::kItemWidth, int(std::ceil(w + 80))), KOFloatItemView::kItemHeight);
    QPoint origin = item->pos();
    // The open list's item beside a ball on the right stands against the right edge: it grows to
    // the left, so that its words stay on the screen.
    if (listOnScreen() && item->x() > 0)
        origin.setX(item->x() + item->width() - size.width());
    item->setFrame(QRect(origin, size));
}

// ---- Ball and list ----

void KOSuspendEntrance::floatingBallDidClicked(KOFloatBallView* ball) {
    KTWindow* w = window();
    const Views v = views();
    // A press on a ball a rebuild has just taken away opens nothing.
    if (!w || ball != v.ball)
        return;
    if (v.list->parentWidget() != w)
        w->addOverlay(v.list, KTWindow::OverlayFillWindow);
    // The list's frost is a still picture of what lies under it, taken as it opens. The ball fades
    // out beneath the frost, so the picture is taken without it: the frost shows the page alone.
    const bool ballHidden = ball->isHidden();
    ball->hide();
    v.list->showAtRect(ball->geometry(), true);
    ball->setHidden(ballHidden);
}

void KOSuspendEntrance::floatingListWillShow(KOFloatListView* list) {
    if (list == m_list && m_ball)
        KTAnimator::alpha(m_ball, 0, 250);
}

void KOSuspendEntrance::floatingListWillHide(KOFloatListView* list) {
    if (list == m_list && m_ball)
        KTAnimator::alpha(m_ball, 1, 250);
}

void KOSuspendEntrance::didSelectItem(KOFloatListView*, KOFloatItemView* item) {
    KTViewController* page = m_snapVc.data();
    KTWindow* w = window();
    QRect pill;
    if (page) {
        // The oven page's cook page first, then the page grows out of the item's pill.
        if (auto* ovenPage = dynamic_cast<KOOvenTabPage*>(page))
            ovenPage->setSelectedItemAtIndex(0);
        QWidget* view = page->view();
        // Through screen coordinates: the oven page need not lie in the window yet.
        pill = w ? QRect(view->mapFromGlobal(w->mapToGlobal(item->geometry().topLeft())), item->size())
                 : item->geometry();
    }
    ko_dimissFloatBall();
    KTViewController* top = visibleViewController();
    if (auto* tabs = w ? qobject_cast<KTTabBarController*>(w->rootViewController()) : nullptr)
        tabs->setSelectedIndex(kOvenTab);
    if (page)
        revealPage(page->view(), pill);
    if (!top)
        return;
    if (KTNavigationController* nav = top->navigationController())
        nav->popToRootViewController(false);
    else if (auto* closing = dynamic_cast<KOSelfClosingPage*>(top))
        closing->backWithAnimate(false);
    else if (top->presentingViewController())
        top->dismissViewController(false);
}

KTViewController* KOSuspendEntrance::visibleViewController() const {
    KTWindow* w = window();
    return w ? getVisibleViewControllerFrom(w->rootViewController()) : nullptr;
}

KTViewController* KOSuspendEntrance::getVisibleViewControllerFrom(KTViewController* vc) {
    if (!vc)
        return nullptr;
    if (auto* nav = qobject_cast<KTNavigationController*>(vc))
        return getVisibleViewControllerFrom(nav->visibleViewController());
    if (auto* tabs = qobject_cast<KTTabBarController*>(vc))
        return getVisibleViewControllerFrom(tabs->selectedViewController());
    if (vc->presentedViewController())
        return getVisibleViewControllerFrom(vc->presentedViewController());
    return vc;
}

// The keep-warm spin freezes while the app is away and goes on from where it stood.
void KOSuspendEntrance::pauseSpins() {
    if (!m_ball && !m_list)
        return;
    const Views v = views();
    v.ball->keepWarmProgressView()->rotateLayer()->pause();
    v.item->keepWarmProgressView()->rotateLayer()->pause();
}

void KOSuspendEntrance::resumeSpins() {
    if (!m_ball && !m_list)
        return;
    const Views v = views();
    v.ball->keepWarmProgressView()->rotateLayer()->resume();
    v.item->keepWarmProgressView()->rotateLayer()->resume();
}
