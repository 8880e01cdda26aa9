#include "widgets/KOMineBaseController.h"

#include "widgets/KOShellImages.h"

#include <KTFont.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>

#include <QFontMetrics>
#include <algorithm>

KOMineBaseController::KOMineBaseController(QObject* parent) : KTViewController(parent) {
    // Only the page's own bar shows.
    setPrefersNavigationBarHidden(true);
}

int KOMineBaseController::barHeight() {
    return KTPhoneProfile::current().statusBarHeight + 55;
}

void KOMineBaseController::viewDidLoad() {
    QWidget* root = view();
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, Qt::white);
    root->setPalette(pal);

    m_bar = new QWidget(root);
    m_bar->setObjectName(QStringLiteral("baseNavigationBar"));
    m_bar->setAutoFillBackground(true);
    m_bar->setPalette(pal);

    m_left = new KOBarButton(m_bar);
    m_left->setObjectName(QStringLiteral("baseNavigationLeftItem"));
    m_left->setTitleFont(KTFont::medium(24));
    m_left->setTitleColorForState(Qt::black, KOBarButton::StateNormal);
    m_left->setImage(KOShellImages::pixmapNamed(QStringLiteral("common_btn_back_black"), QSize(24, 24)));
    m_left->setImageLeftInset(16);
    m_left->setTitleLeftInset(5);
    connect(m_left, &QAbstractButton::clicked, this, [this]() { popToViewController(); });
    setBackControl(m_left);

    m_right = new KOBarButton(m_bar);
    m_right->setObjectName(QStringLiteral("baseNavigationRightItem"));
    m_right->setTitleFont(KTFont::medium(18));
    m_right->setTitleColorForState(QColor(0xFF, 0x3F, 0x00), KOBarButton::StateNormal);
    m_right->setTitleColorForState(QColor(229, 229, 229), KOBarButton::StateDisabled);
    m_right->setAlignRight(true);
    m_right->setTitleRightInset(16);
    layoutBar();
}

void KOMineBaseController::viewDidLayoutSubviews() {
    layoutBar();
}

void KOMineBaseController::layoutBar() {
    if (!m_bar)
        return;
    const int w = view()->width();
    const int status = KTPhoneProfile::current().statusBarHeight;
    m_bar->setGeometry(0, 0, w, barHeight());
    m_bar->raise();
    // The action keeps its 100 points unless its title needs more (a longer language), with
    // room to its left for a finger; the back title then stops where the action starts.
    const int rightWidth = std::min(w / 2, std::max(100, m_right->sizeHint().width() + 16));
    m_right->setGeometry(w - rightWidth, status, rightWidth, barHeight() - status);
    const bool rightShown =
        !m_right->isHidden() && !m_right->titleForState(KOBarButton::StateNormal).isEmpty();
    // A page without an action keeps the bar's right end empty: nothing there takes the focus.
    // An action hidden for now (an empty list's "编辑") is left out while hidden and is a stop
    // again once shown, with no new layout of the bar in between.
    const bool titled = !m_right->titleForState(KOBarButton::StateNormal).isEmpty();
    m_right->setFocusPolicy(titled ? Qt::TabFocus : Qt::NoFocus);
    const int leftWidth = rightShown ? std::min(m_leftWidth, m_right->x()) : m_leftWidth;
    m_left->setGeometry(0, status, leftWidth, barHeight() - status);
}

void KOMineBaseController::setBaseNavLeftTitle(const QString& title, KOBarButton::State state) {
    view();
    m_left->setTitleForState(title, state);
    m_leftWidth = QFontMetrics(KTFont::medium(24)).horizontalAdvance(title) + 50;
    layoutBar();
}

void KOMineBaseController::setBaseNavRightTitle(const QString& title, KOBarButton::State) {
    view();
    // Every caller means the normal state.
    m_right->setTitleForState(title, KOBarButton::StateNormal);
    layoutBar();
}

void KOMineBaseController::popToViewController() {
    if (KTNavigationController* nav = navigationController())
        nav->popViewController(true);
}
