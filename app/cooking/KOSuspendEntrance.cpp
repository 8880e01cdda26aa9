#include "cooking/KOSuspendEntrance.h"

#include "cooking/KOOvenTabPage.h"
#include "cooking/KOSelfClosingPage.h"

#include "session/KONetworkStatus.h"
#include "widgets/KOWindowCate.h"

#include "KTAnimator.h"
#include "KTAppLifecycle.h"
#include "KTFont.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTLog.h"
#include "KTNavigationController.h"
#include "KTNotificationCenter.h"
#include "KTPhoneProfile.h"
#include "KTTabBarController.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

namespace {
constexpr int kOvenTab = 2;
// How often the ball looks again at what lies beneath it while it is shown: pages change under it
// without telling it (a pushed page, a scrolled list).
constexpr qint64 kClearWatchMs = 1000;

// What the window shows in a column (window coordinates) with the ball and its list left out: the
// window's layers bottom to top, each drawn as it draws itself.
QImage pictureBeneath(QWidget* window, const QRect& column, const QWidget* ball, const QWidget* list) {
    QImage picture(column.size(), QImage::Format_RGB32);
    picture.fill(window->palette().color(QPalette::Window));
    for (QObject* o : window->children()) {
        auto* layer = qobject_cast<QWidget*>(o);
        if (!layer || layer == ball || layer == list || layer->isHidden() || layer->isWindow() ||
            !layer->geometry().intersects(column))
            continue;
        const QRect part = column.intersected(layer->geometry()).translated(-layer->pos());
        layer->render(&picture, layer->pos() + part.topLeft() - column.topLeft(), QRegion(part));
    }
    return picture;
}

// The y on the ball's edge, within the band the ball docks in, nearest to where the user left it,
// where the ball hides nothing the page shows: every line of the page under it is of one colour
// (the page's ground, an empty stretch of a list). Where every place hides something, the one that
// hides least.
int clearDockY(QWidget* window, const QWidget* ball, const QWidget* list, const QRect& resting, int topY,
               int bottomY) {
    const int side = resting.height();
    const QRect column(resting.x(), topY, resting.width(), bottomY + side - topY);
    const QImage picture = pictureBeneath(window, column.intersected(window->rect()), ball, list);
    // A line the page draws something on.
    QList<int> busy(picture.height(), 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        busy[y] = std::any_of(line + 1, line + picture.width(), [&](QRgb c) { return c != line[0]; });
    }
    // Busy lines within each placement, by a running sum.
    QList<int> sum(busy.size() + 1, 0);
    for (int i = 0; i < busy.size(); ++i)
        sum[i + 1] = sum[i] + busy[i];
    const auto costAt = [&](int y) {
        const int from = qBound(0, y - topY, int(busy.size()));
        const int to = qBound(0, y - topY + side, int(busy.size()));
        return sum[to] - sum[from];
    };
    int best = qBound(topY, resting.y(), bottomY);
    int bestCost = costAt(best);
    for (int y = topY; y <= bottomY; ++y) {
        const int c = costAt(y);
        if (c < bestCost || (c == bestCost && qAbs(y - resting.y()) < qAbs(best - resting.y()))) {
            best = y;
            bestCost = c;
        }
    }
    return best;
}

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

KOFloatBallView* KOSuspendEntrance::ball() {
    if (!m_ball)
        buildViews();
    return m_ball;
}

KOFloatListView* KOSuspendEntrance::list() {
    if (!m_list)
        buildViews();
    return m_list;
}

// The ball and the list live on the key window once shown; until then they have no parent. A
// rebuild of the whole screen takes the window's overlays with it, and they are made again.
void KOSuspendEntrance::buildViews() {
    if (m_ball && m_list)
        return;
    delete m_ball.data();
    delete m_list.data();
    m_ball = new KOFloatBallView;
    m_ball->floatingBallDidClicked = [this](KOFloatBallView* ball) { floatingBallDidClicked(ball); };
    m_ball->floatingBallDidDock = [this](KOFloatBallView*) { keepClearOfPage(); };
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
    return m_ball && !m_ball->isHidden() && KTView::alpha(m_ball) > 0;
}

bool KOSuspendEntrance::listOnScreen() const {
    return m_list && m_list->isOnScreen();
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

void KOSuspendEntrance::ko_showFloatBall() {
    if (m_selectedTabBarIndex == kOvenTab || listOnScreen() || KONetworkStatus::value() <= 0)
        return;
    KTWindow* w = window();
    if (!w)
        return;
    KOFloatBallView* b = ball();
    if (!b->parentWidget()) {
        const QRect frame = b->geometry();
        w->addOverlay(b, KTWindow::OverlayFloating);
        b->setGeometry(frame);
    }
    // In front of the pages, under the dialogs and sheets: they dim the ball with the page.
    w->raiseOverlay(b);
    KTView::setAlpha(b, 1);
    b->show();
    keepClearOfPage();
    if (!m_clearWatch.isActive() || m_clearWatchGeneration != KTScheduler::generation()) {
        m_clearWatchGeneration = KTScheduler::generation();
        QPointer<KOSuspendEntrance> self(this);
        m_clearWatch = KTScheduler::shared().every(
            kClearWatchMs,
            [self] {
                if (self)
                    self->keepClearOfPage();
            },
            this);
    }
}

// The ball docks where the user left it as long as the page beneath keeps nothing there; over a
// value, a row's end or a control it slides along its edge to the nearest place that hides
// nothing, and goes back once the page lets it. A dialog or sheet in front leaves it where it is.
void KOSuspendEntrance::keepClearOfPage() {
    KTWindow* w = window();
    KOFloatBallView* b = m_ball.data();
    if (!w || !b || b->parentWidget() != w || !isBallShown() || b->isDragging() || b->isGliding() ||
        listOnScreen() || w->modalLayer())
        return;
    const QRect resting = b->restingFrame();
    const QMargins safe = KTPhoneProfile::current().safeArea;
    const int topY = safe.top();
    const int bottomY = w->height() - resting.height() - safe.bottom();
    const int y = clearDockY(w, b, m_list.data(), resting, topY, bottomY);
    const QRect target(resting.x(), y, resting.width(), resting.height());
    if (target == b->geometry())
        return;
    KTAnimator::geometry(b, target, 150, KTTiming());
}

void KOSuspendEntrance::ko_dimissFloatBall() {
    m_clearWatch.cancel();
    if (m_ball) {
        ball()->hide();
        KTView::setAlpha(m_ball, 0);
    }
    if (m_list)
        list()->dismissWithAnimated(true);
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
    if (on) {
        ball()->addKeepwarmAnimation();
        list()->addKeepwarmAnimation();
    } else {
        ball()->removeKeepwarmAnimation();
        list()->removeKeepwarmAnimation();
    }
}

void KOSuspendEntrance::cookingPhase(qint64 menu, qint64 s) {
    KOFloatItemView* item = list()->itemView();
    const auto rings = [&](bool preheat, bool keepWarm, bool working, bool done) {
        const std::tuple<QWidget*, QWidget*, bool> views[] = {
            {ball()->preHeatProgressView(), item->preHeatProgressView(), preheat},
            {ball()->keepWarmProgressView(), item->keepWarmProgressView(), keepWarm},
            {ball()->workingProgressView(), item->workingProgressView(), working},
            {ball()->completeImageView(), item->completeImageView(), done}};
        for (const auto& [ballView, itemView, shown] : views) {
            ballView->setVisible(shown);
            itemView->setVisible(shown);
        }
    };
    switch (s) {
    case CookingStatusIdle:
        ko_dimissFloatBall();
        break;
    case CookingStatusPreheating:
    case CookingStatusPreheatingAlt:
    case CookingStatusPreheatDone:
        ko_showFloatBall();
        rings(true, false, false, false);
        list()->setItemType(1);
        keepWarmSpin(false);
        break;
    case CookingStatusCooking:
    case CookingStatusCookingAlt:
        ball()->completeImageView()->hide();
        item->completeImageView()->hide();
        ko_showFloatBall();
        rings(false, menu == CookingModeKeepWarm, menu != CookingModeKeepWarm, false);
        list()->setItemType(0);
        break;
    case CookingStatusComplete:
        rings(false, false, false, true);
        break;
    case CookingStatusQuit:
    case CookingStatusInactiveA:
    case CookingStatusWaitFood:
    case CookingStatusInactiveB:
    case CookingStatusTimeout:
        ball()->workingProgressView()->setProgress(1, false, 1);
        ball()->preHeatProgressView()->setProgress(0, true, 1);
        item->workingProgressView()->setProgress(1, false, 1);
        item->preHeatProgressView()->setProgress(0, true, 1);
        ko_dimissFloatBall();
        break;
    case CookingStatusCountdownDone:
        ko_showFloatBall();
        rings(false, false, true, false);
        list()->setItemType(0);
        break;
    default:
        break;
    }
}

void KOSuspendEntrance::clockKind(qint64 type) {
    KOFloatItemView* item = list()->itemView();
    const auto show = [&](bool working, bool keepWarm) {
        ball()->workingProgressView()->setVisible(working);
        item->workingProgressView()->setVisible(working);
        ball()->keepWarmProgressView()->setVisible(keepWarm);
        item->keepWarmProgressView()->setVisible(keepWarm);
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
    const double v = value >= 1 ? 1.0 : (value <= 0 ? 0.0 : value);
    KOFloatItemView* item = list()->itemView();
    if (!ball()->workingProgressView()->isHidden()) {
        ball()->workingProgressView()->setProgress(v, true, 1);
        item->workingProgressView()->setProgress(v, true, 1);
    }
    if (!ball()->preHeatProgressView()->isHidden()) {
        ball()->preHeatProgressView()->setProgress(v, true, 1);
        item->preHeatProgressView()->setProgress(v, true, 1);
    }
}

void KOSuspendEntrance::clockText(const KOFloatStrDict& dict) {
    KOFloatItemView* item = list()->itemView();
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
    if (!w)
        return;
    if (list()->parentWidget() != w)
        w->addOverlay(list(), KTWindow::OverlayFillWindow);
    // The list's frost is a still picture of what lies under it, taken as it opens. The ball fades
    // out beneath the frost, so the picture is taken without it: the frost shows the page alone.
    const bool ballHidden = ball->isHidden();
    ball->hide();
    list()->showAtRect(ball->geometry(), true);
    ball->setHidden(ballHidden);
}

void KOSuspendEntrance::floatingListWillShow(KOFloatListView*) {
    KTAnimator::alpha(ball(), 0, 250);
}

void KOSuspendEntrance::floatingListWillHide(KOFloatListView*) {
    KTAnimator::alpha(ball(), 1, 250);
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
    ball()->keepWarmProgressView()->rotateLayer()->pause();
    list()->itemView()->keepWarmProgressView()->rotateLayer()->pause();
}

void KOSuspendEntrance::resumeSpins() {
    ball()->keepWarmProgressView()->rotateLayer()->resume();
    list()->itemView()->keepWarmProgressView()->rotateLayer()->resume();
}
