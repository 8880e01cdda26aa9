/*
 * Runs the main screen: builds four tabs, then keeps the bar's colour, the animations and the
 * floating ball in step with the oven, the network and the chosen tab. A new shadow, an index
 * change or a restored link leads to updateSmartOvenShadow(), which feeds the view model and the
 * ball, then applies the verdict of decide(). A lost link, or a network status of -1 or 0, skips
 * that and turns the bar white at once. The subscriptions start near the end of viewDidLoad() and
 * are dropped in the destructor.
 */
#include "shell/KOTabBarController.h"

#include "session/KOShellGateway.h"
#include "session/KOUserInfo.h"
#include "shadow/KOShadowStatus.h"
#include "shadow/KRVDeviceStatus.h"
#include "shadow/KRVShadowEnums.h"
#include "shell/ComponentLaunch.h"
#include "shell/KODebugTools.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOWindowCate.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>
#include <KTReachability.h>
#include <QWFlexDotView.h>

#include <QJsonValue>
#include <QLabel>
#include <algorithm>

namespace {

const QColor kTitleWhite(0xAF, 0xB3, 0xC1);
const QColor kTitleDark(0x48, 0x4A, 0x52);
const QColor kTitleSelected(0xFF, 0x3F, 0x00);
const QSize kIconSize(26, 26);
const QString kOvenPageClass = QStringLiteral("KOControlViewController");

// Whether the process has seen a tab bar appear yet (the first appearance feeds the ball).
bool g_appearedOnce = false;

} // namespace

// The first rule that fits wins. Take an online oven with no waiting programme and network status
// 2: on the oven tab the result is a black bar and no ball, on another tab a white bar with the
// ball. With a status other than 1 or 2 the oven tab turns white too.
KOTabBarDecision KOTabBarController::decide(const KOControlViewModel& oven, bool recordOffLink,
                                            int selectedIndex, int networkStatus) {
    // An oven that said it left the link reports nothing more, so its last shadow still reads as
    // cooking: the oven tab shows it disconnected, and the bar and the ball say the same.
    if (recordOffLink || oven.device_status_value.value().value_or(0) != DeviceStatusOnline)
        return {true, false};
    // A programme waiting for its food is the oven at work, as the oven tab shows it.
    if (KOShadowStatus::isShowWaiting(oven.recipeMenuValue.value(), oven.recipeCookingStatusValue.value()) &&
        !KOShadowStatus::isWaitingForFood(oven.recipeMenuValue.value(),
                                          oven.recipeCookingStatusValue.value()))
        return {oven.recipeCookingStatusValue.value().value_or(0) != CookingStatusTimeout, false};
    if (selectedIndex == TabIndexOven)
        return {!(networkStatus == 1 || networkStatus == 2), false};
    return {true, true};
}

int KOTabBarController::barHeight() {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // Both sides must reach the limit: a 414 x 736 phone is wide enough but too short, and gets
    // 49.
    return phone.width >= 375 && phone.height >= 812 ? 83 : 49;
}

KOTabBarController::KOTabBarController(QObject* parent)
    : KTTabBarController(parent), m_viewModel(new KOControlViewModel(this)) {
    setTabBarHeight(barHeight());
}

KOTabBarController::~KOTabBarController() {
    if (m_networkToken.isValid())
        KTNotificationCenter::defaultCenter().removeObserver(m_networkToken);
    m_bag.disposeAll();
    // A language change builds the new tab bar before this one goes: by then the ball belongs to
    // the new bar's oven page, and its page and clock stay as they are.
    KOFloatBall& ball = KOFloatBall::shared();
    if (ball.snapVc() != m_ovenPage.data())
        return;
    ball.disposableCookingTimer();
    ball.setSnapVc(nullptr);
}

QWidget* KOTabBarController::lineView() const {
    return m_bar ? m_bar->lineView() : nullptr;
}

// Swaps the one-letter ending: common_tab_menu_n with s becomes common_tab_menu_s. The name must
// therefore end in a single state letter.
QString KOTabBarController::variantName(const QString& name, const QString& suffix) const {
    return name.left(name.size() - 1) + suffix;
}

void KOTabBarController::viewDidLoad() {
    // These lists and the class names below run in parallel with the tab indexes, so adding or
    // moving a tab means changing all of them at the same position.
    m_jsons = {QStringLiteral("caipu.json"), QStringLiteral("moshi.json"), QStringLiteral("kaoxiang.json"),
               QStringLiteral("wode.json")};
    m_titles = {KOLocalized(QStringLiteral("菜谱")), KOLocalized(QStringLiteral("模式")),
                KOLocalized(QStringLiteral("烤箱")), KOLocalized(QStringLiteral("我的"))};
    m_images = {QStringLiteral("common_tab_menu_n"), QStringLiteral("common_tab_mode_n"),
                QStringLiteral("common_tab_oven_n"), QStringLiteral("common_tab_me_n")};

    m_bar = new KOTabBar;
    m_bar->setObjectName(QStringLiteral("koTabBar"));
    const QStringList classes{QStringLiteral("KOMenuHomeViewController"),
                              QStringLiteral("KOQuilOvenMenuController"), kOvenPageClass,
                              QStringLiteral("KOMineViewController")};
    for (int i = 0; i < classes.size(); ++i)
        setControllerWithClassName(classes[i], m_titles[i], m_images[i], QStringLiteral("s"));

    const QList<KTViewController*> wrappers = m_builtTabs;
    const QList<KOTabBarItem*> items = m_builtItems;
    m_builtTabs.clear();
    m_builtItems.clear();
    m_bar->setItems(items);
    setTabBar(m_bar);
    setTabBarTranslucent(true);
    m_bar->setBackgroundColor(Qt::white);
    connect(m_bar, &KOTabBar::itemTapped, this, [this](int index) { selectIndexByUser(index); });

    // One animation per item, over the item's icon; the oven's plays first.
    for (int i = 0; i < items.size(); ++i) {
        auto* animation = new KOTabAnimationView(m_jsons.value(i), m_bar);
        animation->setObjectName(QStringLiteral("tabAnimation%1").arg(i));
        m_bar->setIconOverlay(i, animation);
        m_animations.append(animation);
        if (i == TabIndexOven) {
            animation->play();
            m_currentAnimation = animation;
            animation->show();
            items[i]->iconView()->hide();
        } else {
            animation->hide();
            items[i]->iconView()->show();
        }
    }
    m_isWhite = true;
    // updateTabBarColor() returns early when the colour is unchanged, so the first white look has
    // to be applied directly.
    applyItemLook(true);

    setViewControllers(wrappers);

    KOShellGateway& gateway = KOShellGateway::shared();
    updateSmartOvenShadow(gateway.smartOvenShadow());
    m_bag += gateway.observeSmartOvenShadow(
        [this](const QJsonObject& shadow) { updateSmartOvenShadow(shadow); }, this);
    connect(this, &KTTabBarController::selectedIndexChanged, this,
            [this](int index) { selectedIndexObserved(index); });
    // The signal is connected after the controllers are set, so the tab already selected by then
    // is handled by this call.
    selectedIndexObserved(selectedIndex());
    // Device statuses are reduced to off the link or not, so moves between two statuses on the
    // same side cause no call; skip(1) drops the first result and leaves only later changes.
    m_bag += KOUserInfo::userInfo()
                 ->workingDeviceStatusSignal()
                 .map([](const qint64& status) { return KOUserInfo::isOffLinkStatus(status); })
                 .distinct()
                 .skip(1)
                 .subscribe([this](const bool& offLink) { deviceLinkDidChange(offLink); }, this);
    m_networkToken = KTNotificationCenter::defaultCenter().addObserver(
        KTReachability::DidChangeNotification, this,
        [this](const KTNotification& n) { networkDidChange(n); });
    connect(m_bar, &KOTabBar::rightSwiped, this, [this]() { swipeGesture(); });
}

// Builds one page with its navigation controller and bar item and appends them to m_builtTabs and
// m_builtItems. The two lists grow together, so the order of calls sets the tab index. The oven
// page also becomes the ball's page, which the destructor compares to see whether the ball is
// still this bar's.
void KOTabBarController::setControllerWithClassName(const QString& className, const QString& title,
                                                    const QString& imageName,
                                                    const QString& selectedImageSuffix) {
    KTViewController* page = KOPageFactory::create(className);
    if (className == kOvenPageClass) {
        QWidget* v = page->view();
        v->setAutoFillBackground(true);
        QPalette pal = v->palette();
        pal.setColor(QPalette::Window, Qt::black);
        v->setPalette(pal);
        m_ovenPage = page;
        KOFloatBall::shared().setSnapVc(page);
    }
    page->navigationItem()->setTitle(title);
    page->setTitle(title);
    auto* nav = new KONavigationController(page);
    auto* item = new KOTabBarItem(title);
    item->setObjectName(QStringLiteral("tabItem_%1").arg(className));
    item->setImages(imageName, variantName(imageName, selectedImageSuffix), kIconSize);
    item->setTitleColors(kTitleWhite, kTitleSelected);
    item->setTitleFont(KTFont::medium(11));
    item->setTitleOffset(-2);
    m_builtTabs.append(nav);
    m_builtItems.append(item);
}

void KOTabBarController::applyItemLook(bool white) {
    if (!m_bar)
        return;
    const QList<KOTabBarItem*> items = m_bar->items();
    for (int i = 0; i < items.size() && i < m_images.size(); ++i) {
        const QString name = m_images[i];
        items[i]->setImages(white ? name : variantName(name, QStringLiteral("w")),
                            variantName(name, QStringLiteral("s")), kIconSize);
        items[i]->setTitleColors(white ? kTitleWhite : kTitleDark, kTitleSelected);
    }
}

void KOTabBarController::startAnimation(int index) {
    if (m_currentAnimation)
        m_currentAnimation->stop();
    if (index < 0 || index >= m_animations.size())
        return;
    m_currentAnimation = m_animations[index];
    m_currentAnimation->play();
}

void KOTabBarController::applyBarRules(int index) {
    const QList<KTViewController*> tabs = viewControllers();
    auto* nav =
        index >= 0 && index < tabs.size() ? qobject_cast<KTNavigationController*>(tabs[index]) : nullptr;
    // The modes tab goes by the depth of its stack: with one page the bar is left as it is, with
    // two or more it is hidden.
    if (index == TabIndexModes) {
        setTabBarTranslucent(true);
        if (nav && nav->viewControllers().size() > 1)
            hideTabBar();
        return;
    }
    setTabBarTranslucent(index != TabIndexMine);
    // A tab left with pushed pages comes back with them, and without the bar they keep away.
    if (nav && nav->hidesTabBar())
        hideTabBar();
    else
        showTabBar();
}

void KOTabBarController::selectedIndexObserved(int index) {
    if (index < 0)
        return;
    if (m_bar)
        m_bar->setSelectedIndex(index);
    applyBarRules(index);
    if (index <= 3) {
        // The ball is told the index before the shadow update, which may show or dismiss it
        // through decide() for the newly selected tab.
        KOFloatBall::shared().setSelectedTabBarIndex(index);
        updateSmartOvenShadow(KOShellGateway::shared().smartOvenShadow());
        startAnimation(index);
    }
}

bool KOTabBarController::shouldSelectViewController(KTViewController* vc) {
    const int index = int(viewControllers().indexOf(vc));
    // Runs before the check for the same tab, so tapping the current tab replays its animation
    // although the method then refuses the selection.
    startAnimation(index);
    if (index == selectedIndex())
        return false;
    applyBarRules(index);
    // Reached only on a switch to the oven tab, since a tap on the tab already open returned
    // above. The call is made while the view model reads as cooking and remote control isn't
    // disabled.
    if (index == TabIndexOven &&
        KOShadowStatus::isCookingStatus(m_viewModel->recipeMenuValue.value(),
                                        m_viewModel->recipeCookingStatusValue.value()) &&
        m_viewModel->remoteControlValue.value().value_or(0) != RemoteControlStateDisabled)
        KOShellGateway::shared().synShadowInfo();
    return true;
}

void KOTabBarController::didSelectViewController(KTViewController*) {
    KOFloatBall::shared().setSelectedTabBarIndex(selectedIndex());
    updateSmartOvenShadow(KOShellGateway::shared().smartOvenShadow());
}

void KOTabBarController::updateSmartOvenShadow(const QJsonObject& shadow) {
    // An empty shadow doesn't reach the view model, so the last known state and the bar's colour
    // stay; only the ball is dismissed and the icons are refreshed.
    if (shadow.isEmpty()) {
        KOFloatBall::shared().ko_dimissFloatBall();
        updateAnimationViewStatus();
        return;
    }
    m_viewModel->updateSmartOvenShadow(shadow);
    KOFloatBall::shared().updateSmartOvenShadow(KOShellGateway::shared().smartOvenShadow());
    updateTabBarStatus();
}

// Only the view model comes from a shadow; the link state, selected tab and network status are
// read at this moment, so a change in one of them needs another run.
void KOTabBarController::updateTabBarStatus() {
    const KOTabBarDecision decision =
        decide(*m_viewModel, KOUserInfo::userInfo()->workingDeviceIsOffLink(), selectedIndex(),
               ComponentLaunch::shareLaunch()->networkStatusValue());
    updateTabBarColor(decision.white);
    if (decision.showBall)
        KOFloatBall::shared().ko_showFloatBall();
    else
        KOFloatBall::shared().ko_dimissFloatBall();
}

void KOTabBarController::updateTabBarColor(bool white) {
    // Even with the colour unchanged the selected tab may have moved, so the icons and animations
    // are refreshed before returning.
    if (m_isWhite == white || !m_bar) {
        updateAnimationViewStatus();
        return;
    }
    m_isWhite = white;
    if (white) {
        m_bar->lineView()->show();
        m_bar->setBackgroundColor(Qt::white);
    } else {
        m_bar->lineView()->setVisible(selectedIndex() != TabIndexOven);
        m_bar->setBackgroundColor(Qt::black);
    }
    applyItemLook(white);
    updateAnimationViewStatus();
}

void KOTabBarController::updateAnimationViewStatus() {
    if (!m_bar)
        return;
    QList<KOTabBarItem*> items = m_bar->items();
    // Sorting a copy by x pairs the leftmost item with animation 0 and so on; items that share a
    // position keep the bar's order because the sort is stable.
    std::stable_sort(items.begin(), items.end(),
                     [](const KOTabBarItem* a, const KOTabBarItem* b) { return a->x() < b->x(); });
    for (int i = 0; i < items.size() && i < m_animations.size(); ++i) {
        const bool selected = i == selectedIndex();
        m_animations[i]->setVisible(selected);
        items[i]->iconView()->setVisible(!selected);
    }
}

void KOTabBarController::hideTabBar() {
    if (!isTabBarHidden())
        setTabBarHidden(true, false);
}

void KOTabBarController::showTabBar() {
    if (isTabBarHidden())
        setTabBarHidden(false, false);
}

void KOTabBarController::networkDidChange(const KTNotification& notification) {
    // A notification without a status becomes 99, which fits neither branch and so changes
    // nothing.
    const int status = KTReachability::notifiedStatus(notification.userInfo).value_or(99);
    // decide() could keep the ball on the other tabs, since it looks at the network only for the
    // oven tab; here the ball is dismissed outright.
    if (status == -1 || status == 0) {
        updateTabBarColor(true);
        KOFloatBall::shared().ko_dimissFloatBall();
    } else if (status == 1 || status == 2) {
        updateSmartOvenShadow(KOShellGateway::shared().smartOvenShadow());
    }
}

void KOTabBarController::deviceLinkDidChange(bool offLink) {
    // The result is the one decide() gives for an oven off the link, applied without waiting for
    // another shadow.
    if (offLink) {
        updateTabBarColor(true);
        KOFloatBall::shared().ko_dimissFloatBall();
    } else {
        updateSmartOvenShadow(KOShellGateway::shared().smartOvenShadow());
    }
}

void KOTabBarController::swipeGesture() {
    if (!KODebugTools::isEnabled())
        return;
    KOShellGateway::shared().debugViewsHidden(KOShellGateway::DebugViewsModeToggle);
}

void KOTabBarController::viewDidAppear(bool) {
    if (KODebugTools::isEnabled())
        KOShellGateway::shared().debugViewsLayoutWithView(view()->window());
    // The flag is shared by the whole process, so a tab bar built again, as after a language
    // change, doesn't feed the ball here.
    if (!g_appearedOnce) {
        g_appearedOnce = true;
        KOFloatBall::shared().updateSmartOvenShadow(KOShellGateway::shared().smartOvenShadow());
    }
}

void KOTabBarController::viewDidLayoutSubviews() {
    KTTabBarController::viewDidLayoutSubviews();
    configFlex();
}

void KOTabBarController::configFlex() {
    if (!KODebugTools::isEnabled())
        return;
    QWidget* host = window();
    // Before the view is in a window the key window stands in; with neither, the next layout pass
    // tries again.
    if (!host)
        host = KOWindowCate::KO_KeyWindow();
    if (host)
        QWFlexDotView::installOnce(host);
}
