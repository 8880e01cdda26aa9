#include "KTTabBarController.h"

#include <utility>

#include "KTAnimator.h"
#include "KTNavigationController.h"
#include "KTPhoneProfile.h"
#include "KTScheduler.h"

KTTabBarController::KTTabBarController(QObject* parent) : KTViewController(parent) {}

KTTabBarController::~KTTabBarController() = default;

void KTTabBarController::loadView() {
    KTViewController::loadView();
    QWidget* v = view();
    m_content = new QWidget(v);
    m_content->setObjectName(QStringLiteral("kt_tabContent"));
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (i == m_selected) {
            m_tabs[i]->view()->setParent(m_content);
            m_tabs[i]->view()->show();
        }
    }
    if (m_bar) {
        m_bar->setParent(v);
        showBarWidget(!m_barHidden);
    }
}

void KTTabBarController::setViewControllers(const QList<KTViewController*>& vcs) {
    const bool visible = isVisible();
    KTViewController* old = selectedViewController();
    for (KTViewController* vc : std::as_const(m_tabs)) {
        if (vcs.contains(vc))
            continue;
        if (vc == old && visible) {
            vc->beginAppearanceTransition(false, false);
            vc->endAppearanceTransition();
        }
        vc->removeFromParentViewController();
        if (vc->isViewLoaded())
            vc->view()->hide();
        vc->deleteLater();
    }
    m_tabs.clear();
    for (KTViewController* vc : vcs) {
        if (!vc || m_tabs.contains(vc))
            continue;
        addChildViewController(vc);
        m_tabs.append(vc);
        if (vc->isViewLoaded())
            vc->view()->hide();
    }
    m_selected = -1;
    // A tab chosen before there were tabs is the first one shown: no other tab's page is made.
    const int wished = std::exchange(m_wishedIndex, -1);
    if (m_tabs.contains(old))
        setSelectedIndex(int(m_tabs.indexOf(old)));
    else if (!m_tabs.isEmpty())
        setSelectedIndex(wished >= 0 && wished < m_tabs.size() ? wished : 0);
}

KTViewController* KTTabBarController::selectedViewController() const {
    return m_selected >= 0 && m_selected < m_tabs.size() ? m_tabs[m_selected] : nullptr;
}

QList<KTViewController*> KTTabBarController::childViewControllersForAppearance() const {
    KTViewController* s = selectedViewController();
    return s ? QList<KTViewController*>{s} : QList<KTViewController*>{};
}

void KTTabBarController::setSelectedIndex(int index) {
    if (m_tabs.isEmpty() && index >= 0) {
        m_wishedIndex = index;
        return;
    }
    if (index < 0 || index >= m_tabs.size())
        return;
    if (index != m_selected) {
        KTViewController* from = selectedViewController();
        KTViewController* to = m_tabs[index];
        const bool visible = isVisible();
        if (visible) {
            if (from)
                from->beginAppearanceTransition(false, false);
            to->beginAppearanceTransition(true, false);
        }
        m_selected = index;
        if (m_content) {
            QWidget* v = to->view();
            v->setParent(m_content);
            v->setGeometry(m_content->rect());
            v->show();
            if (from && from->isViewLoaded())
                from->view()->hide();
        }
        if (visible) {
            if (from)
                from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        // The bar shows as the new tab's own pages want it, whatever the tab before left it as:
        // no tab is shown without its bar, and no pushed page with the bar over its foot.
        auto* nav = qobject_cast<KTNavigationController*>(to);
        const bool wish = nav ? nav->hidesTabBar() : m_navWish.value(to, false);
        m_navWish.insert(to, wish);
        if (wish != m_barHidden)
            setTabBarHidden(wish, false);
    }
    emit selectedIndexChanged(index);
}

void KTTabBarController::setSelectedViewController(KTViewController* vc) {
    const int i = int(m_tabs.indexOf(vc));
    if (i >= 0)
        setSelectedIndex(i);
}

void KTTabBarController::selectIndexByUser(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    KTViewController* vc = m_tabs[index];
    if (!shouldSelectViewController(vc))
        return;
    setSelectedIndex(index);
    didSelectViewController(vc);
}

void KTTabBarController::setTabBar(QWidget* bar) {
    if (m_bar == bar)
        return;
    if (m_bar)
        m_bar->deleteLater();
    m_bar = bar;
    if (!bar)
        return;
    bar->setParent(isViewLoaded() ? view() : nullptr);
    if (isViewLoaded()) {
        bar->setGeometry(m_barHidden ? tabBarHiddenFrame() : tabBarShownFrame());
        showBarWidget(!m_barHidden);
        bar->raise();
    }
}

int KTTabBarController::tabBarHeight() const {
    return m_barHeight >= 0 ? m_barHeight : KTPhoneProfile::current().tabBarTotalHeight();
}

void KTTabBarController::setTabBarHeight(int height) {
    m_barHeight = height;
    if (isViewLoaded())
        viewDidLayoutSubviews();
}

QRect KTTabBarController::tabBarShownFrame() const {
    const QSize s = isViewLoaded() ? m_content->parentWidget()->size() : KTPhoneProfile::current().size();
    return QRect(0, s.height() - tabBarHeight(), s.width(), tabBarHeight());
}

QRect KTTabBarController::tabBarHiddenFrame() const {
    const QSize s = isViewLoaded() ? m_content->parentWidget()->size() : KTPhoneProfile::current().size();
    return QRect(0, s.height() + tabBarHeight(), s.width(), tabBarHeight());
}

void KTTabBarController::setTabBarHidden(bool hidden, bool animated, std::function<void()> completion) {
    m_barHidden = hidden;
    if (!m_bar || !isViewLoaded()) {
        if (completion)
            completion();
        return;
    }
    const QRect target = hidden ? tabBarHiddenFrame() : tabBarShownFrame();
    QPointer<KTTabBarController> self(this);
    auto done = [self, animated, completion = std::move(completion)](bool) {
        if (self) {
            self->layoutContent();
            // Out of the screen, the bar is hidden as a widget too: nothing can reach it. Back in
            // place after a move, it is painted once more over the pages that slid beneath it; put
            // back at once, it is painted as any widget shown.
            if (self->m_bar && self->m_barHidden)
                self->m_bar->hide();
            else if (animated)
                self->paintTabBarOnTop();
            else if (self->m_bar)
                self->m_bar->update();
        }
        if (completion)
            completion();
    };
    // A bar on its way out takes no keys or taps any more.
    m_bar->setEnabled(!hidden);
    if (!hidden)
        m_bar->show();
    KTAnimator::geometry(m_bar, target, animated ? TabBarAnimationDuration : 0, KTTiming::easeInOut(), done);
    m_bar->raise();
    layoutContent();
}

// Pages that a slide moved by copying their pixels are taken by Qt's painting to be covered by
// nothing until they are painted again, so their next paint goes over the bar, and a repaint of
// the bar asked for earlier in the same round of painting comes before it and is lost: the bar's
// place shows the page's background. Painting what is pending first and then the bar keeps the
// bar on top, whichever of the slide and the bar's own animation ended first. Every widget on the
// bar is asked too: asked alone, the bar leaves out its opaque children (the app's hairline),
// taking them to be on the screen still. The paint waits for the next turn of the event loop, and
// is asked for once however many ends meet there: painting at once would put on the screen the
// pages of a tab switch still under way, under a bar that still shows the tab before.
void KTTabBarController::paintTabBarOnTop() {
    if (m_barPaintPosted)
        return;
    m_barPaintPosted = true;
    KTScheduler::shared().after(
        0,
        [this] {
            m_barPaintPosted = false;
            if (!m_bar || m_barHidden || !m_bar->isVisible())
                return;
            m_bar->repaint();
            const QList<QWidget*> onTheBar = m_bar->findChildren<QWidget*>();
            for (QWidget* child : onTheBar)
                child->update();
            m_bar->repaint();
        },
        this);
}

void KTTabBarController::showBarWidget(bool shown) {
    if (!m_bar)
        return;
    m_bar->setEnabled(shown);
    m_bar->setVisible(shown);
}

void KTTabBarController::setTabBarHiddenForNavigation(KTViewController* nav, bool hidden, bool animated) {
    const auto it = m_navWish.constFind(nav);
    if (it != m_navWish.constEnd() && *it == hidden)
        return;
    m_navWish.insert(nav, hidden);
    if (hidden != m_barHidden)
        setTabBarHidden(hidden, animated);
}

void KTTabBarController::setTabBarTranslucent(bool translucent) {
    m_translucent = translucent;
    layoutContent();
}

QRect KTTabBarController::contentFrame() const {
    QRect r = m_content->parentWidget()->rect();
    if (!m_translucent && !m_barHidden)
        r.setBottom(r.bottom() - tabBarHeight());
    return r;
}

void KTTabBarController::layoutContent() {
    if (!isViewLoaded() || !m_content)
        return;
    m_content->setGeometry(contentFrame());
    if (KTViewController* s = selectedViewController())
        s->view()->setGeometry(m_content->rect());
}

void KTTabBarController::viewDidLayoutSubviews() {
    if (!m_content)
        return;
    layoutContent();
    if (m_bar && !KTAnimator::isAnimating(m_bar, "geometry")) {
        m_bar->setGeometry(m_barHidden ? tabBarHiddenFrame() : tabBarShownFrame());
        m_bar->raise();
    }
}
