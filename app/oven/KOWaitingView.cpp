/*
 * Turns a waiting state into a card. applyWaitingType looks the state up in dressForWaitingType,
 * and setDress writes the result into the child widgets. dress reads it back from those widgets,
 * so no second copy of the current dress can drift from what is shown. Each change of dress and
 * each resize ends in layoutParts, which places the parts by hand. Taps leave through the two
 * callbacks, and either of them may be unset.
 */
#include "oven/KOWaitingView.h"

#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImage.h>
#include <KTImageView.h>
#include <KTLabel.h>
#include <KTLocalization.h>

#include <KTPhoneProfile.h>
#include <KTView.h>
#include <QMouseEvent>

#include <QResizeEvent>
#include <cmath>

namespace {

const QColor kWaitingViewExplanationColor(175, 179, 193);
const QColor kWaitingViewButtonColor(255, 63, 0);
// Is a picture name in its own right (the display without words) and also the stem to which
// connectedImageName adds a language.
const QString kWaitingViewConnectedBase = QStringLiteral("common_img_device_connected");
const QString kWaitingViewUnconnected = QStringLiteral("common_img_device_unconnected");

// Design lengths are drawn for 375 points and rounded up to whole points on this phone.
int koWaitingViewUp(double designPoints) {
    // The small subtraction keeps rounding noise from costing a point: 343.0000000001 stays 343,
    // while 343.2 still becomes 344.
    return int(std::ceil(KTScale(designPoints) - 1e-9));
}

// An empty bottomKey skips the text lookup and stays empty, which layoutParts turns into an
// explanation of no height.
KOWaitingDress koWaitingViewDress(const QString& image, const QString& topKey, const QString& bottomKey,
                                  bool preheat) {
    return KOWaitingDress{image, KOLocalized(topKey),
                          bottomKey.isEmpty() ? QString() : KOLocalized(bottomKey), preheat};
}

} // namespace

KOWaitingView::KOWaitingView(QWidget* parent) : QWidget(parent) {
    KTView::setBackgroundColor(this, Qt::white);

    m_imageView = new KTImageView(this);
    m_imageView->setObjectName(QStringLiteral("waitingImage"));
    m_imageView->setContentMode(KTImageView::ScaleAspectFill);

    m_topLabel = new KTLabel(this);
    m_topLabel->setObjectName(QStringLiteral("waitingTopLabel"));
    m_topLabel->setTextFont(KTFont::medium(21));
    m_topLabel->setTextColor(Qt::black);
    m_topLabel->setAlignment(Qt::AlignCenter);
    m_topLabel->setNumberOfLines(1);

    m_bottomLabel = new KTLabel(this);
    m_bottomLabel->setObjectName(QStringLiteral("waitingBottomLabel"));
    m_bottomLabel->setTextFont(KTFont::regular(16));
    m_bottomLabel->setTextColor(kWaitingViewExplanationColor);
    m_bottomLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_bottomLabel->setNumberOfLines(0);

    m_ovenPreheatBtn = new KTButton(this);
    m_ovenPreheatBtn->setObjectName(QStringLiteral("ovenPreheatBtn"));
    m_ovenPreheatBtn->setBackgroundColor(kWaitingViewButtonColor);
    m_ovenPreheatBtn->setTitle(KOLocalized(QStringLiteral("烤箱预热")));
    m_ovenPreheatBtn->setTitleColor(Qt::white);
    m_ovenPreheatBtn->setTitleFont(KTFont::medium(18));
    m_ovenPreheatBtn->setCornerRadius(12);
    // Going through clickPreHeatViewBtn means the callback is read at the tap, so the owner may
    // set or replace it after construction.
    connect(m_ovenPreheatBtn, &KTButton::clicked, this, [this]() { clickPreHeatViewBtn(m_ovenPreheatBtn); });

    // Has to come last: setDress writes to all four children and then lays them out.
    setDress(creationDress());
}

void KOWaitingView::clickPreHeatViewBtn(KTButton* button) {
    if (clickWaitingViewBtn)
        clickWaitingViewBtn(button);
}

// The fault card is recognised by value, not by state number: a dress equal in picture, both texts
// and button flag takes the Tab focus however it was made. The layout runs last because the
// title's width and the explanation's height follow from the new texts.
void KOWaitingView::setDress(const KOWaitingDress& dress) {
    m_imageView->setImageName(dress.imageName);
    m_topLabel->setText(dress.topText);
    m_bottomLabel->setText(dress.bottomText);
    m_ovenPreheatBtn->setVisible(dress.preheatButtonShown);
    // The fault card's tap brings the fault banner back, and with it the way to the fault page:
    // the keyboard reaches the card as a finger does. Other cards only show something.
    setFocusPolicy(dress == dressForWaitingType(ShowWaitingTypeFault) ? Qt::TabFocus : Qt::NoFocus);
    layoutParts();
}

// isHidden tells the button's own setting. isVisible would also be false while the whole card is
// hidden, and the dress kept through state 8 would then read as one without its button.
KOWaitingDress KOWaitingView::dress() const {
    return KOWaitingDress{m_imageView->imageName(), m_topLabel->text(), m_bottomLabel->text(),
                          !m_ovenPreheatBtn->isHidden()};
}

void KOWaitingView::applyWaitingType(qint64 showWaitingType) {
    // Tested before the lookup, which has no dress for 8 and would leave the card on screen.
    if (showWaitingType == 8) {
        hide();
        return;
    }
    const std::optional<KOWaitingDress> dress = dressForWaitingType(showWaitingType);
    if (!dress)
        return;
    // Dressed before it is shown, so the card does not appear with the previous state's words.
    setDress(*dress);
    show();
}

// The suffix is always added, so the result is never the plain base name. Only the picture for the
// current language is checked for; the en_US one is taken to exist.
QString KOWaitingView::connectedImageName() {
    const QString own = kWaitingViewConnectedBase + QLatin1Char('_') + KTLocalization::currentLanguage();
    if (KTImage::exists(own))
        return own;
    return kWaitingViewConnectedBase + QStringLiteral("_en_US");
}

// Texts are looked up at each call and copied into the dress, so a card already dressed keeps its
// wording until setDress runs again.
std::optional<KOWaitingDress> KOWaitingView::dressForWaitingType(qint64 showWaitingType) {
    // Only the ready card shows the oven's display saying it is ready: every other card's oven
    // shows a display without a word, which the card's own text would contradict.
    switch (showWaitingType) {
    case 0:
        return koWaitingViewDress(connectedImageName(), QStringLiteral("准备烹饪！"),
                                  QStringLiteral("已经连接您的烤箱"), true);
    case 1:
        return koWaitingViewDress(kWaitingViewUnconnected, QStringLiteral("烤箱已断开"),
                                  QStringLiteral("请检查烤箱的网络连接是否正常。"), false);
    case 2:
        return koWaitingViewDress(
            kWaitingViewConnectedBase, QStringLiteral("烤箱已禁止远程控制"),
            QStringLiteral("您无法对烤箱进行任何远程操作。可在烤箱的\"设置-远程控制\"中修改。"), false);
    case 3:
        return koWaitingViewDress(kWaitingViewConnectedBase, QStringLiteral("烤箱故障"),
                                  QStringLiteral("无法启动烤箱，请点击顶部提示查看详情"), false);
    case 4:
        return koWaitingViewDress(kWaitingViewConnectedBase, QStringLiteral("烤箱正在升级中"),
                                  QStringLiteral("烤箱升级中，无法启动烹饪"), false);
    case 5:
        return koWaitingViewDress(kWaitingViewConnectedBase, QStringLiteral("烤箱正在准备"),
                                  QStringLiteral("请先在烤箱上完成首次开机设置后再启动烹饪"), false);
    // Same picture and title as state 1, but without an explanation.
    case 6:
        return koWaitingViewDress(kWaitingViewUnconnected, QStringLiteral("烤箱已断开"), QString(), false);
    case 7:
        return koWaitingViewDress(kWaitingViewConnectedBase, QStringLiteral("烤箱正在清洁中"),
                                  QStringLiteral("烤箱清洁中时无法使用烹饪功能"), false);
    default:
        return std::nullopt;
    }
}

KOWaitingDress KOWaitingView::dressForDeviceStatus(qint64 deviceStatus) {
    // The dereference relies on states 0 and 1 both having a dress; removing either case above
    // would make it undefined behaviour.
    return *dressForWaitingType(KOUserInfo::isOffLinkStatus(deviceStatus) ? 1 : 0);
}

// No waiting state leads to this dress: it has to be given to setDress, which does not show the
// card by itself.
KOWaitingDress KOWaitingView::networkLostDress() {
    return koWaitingViewDress(kWaitingViewUnconnected, QStringLiteral("网络未连接"),
                              QStringLiteral("请检查当前设备的移动数据网络或Wi-Fi是否已开启。"), false);
}

// Differs from state 0 in the picture alone, so the two never compare equal.
KOWaitingDress KOWaitingView::creationDress() {
    return koWaitingViewDress(kWaitingViewConnectedBase, QStringLiteral("准备烹饪！"),
                              QStringLiteral("已经连接您的烤箱"), true);
}

KTOutline KOWaitingView::focusOutline() const {
    // Starts as a null rectangle, which adds nothing when united with another. An explanation
    // without text has no height and is left out, so the ring does not stretch to it.
    QRect shown;
    for (const QWidget* part :
         {static_cast<const QWidget*>(m_imageView), static_cast<const QWidget*>(m_topLabel),
          static_cast<const QWidget*>(m_bottomLabel)})
        if (!part->isHidden() && !part->geometry().isEmpty())
            shown |= part->geometry();
    return KTOutline::rounded(QRectF(shown), 0, false);
}

void KOWaitingView::mousePressEvent(QMouseEvent* event) {
    // The card takes the press, so that its release comes back here; nothing lies under a card
    // that covers the pages.
    event->accept();
}

void KOWaitingView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A press that is dragged off the card and released outside does nothing. The dress is not
    // looked at here, so the callback runs for a tap in any state and its owner must tell them
    // apart.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        clickWaitingViewCard)
        clickWaitingViewCard();
}

void KOWaitingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// Picture, title and explanation hang below one another from the top, while the button is measured
// from the bottom edge. At 375 points with a safe area the picture starts at 44 + 116 = 160 and is
// 250 high, so the title starts at 160 + 250 + 40 = 450.
void KOWaitingView::layoutParts() {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const int w = width();
    const int h = height();

    const int top = phone.safeArea.top() > 0 ? 44 : 20;
    const int imageWidth = koWaitingViewUp(343);
    // Taken from the width already rounded up, so the proportions hold: 343 gives 250, and 358
    // gives 261.
    const int imageHeight = int(std::lround(imageWidth * 250.0 / 343.0));
    m_imageView->setGeometry((w - imageWidth) / 2, top + koWaitingViewUp(116), imageWidth, imageHeight);

    const int titleWidth = std::min(w, m_topLabel->sizeHint().width());
    const int titleHeight = m_topLabel->heightForWidth(std::max(titleWidth, 1));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to reach the first row
    // below it.
    m_topLabel->setGeometry((w - titleWidth) / 2, m_imageView->geometry().bottom() + 1 + koWaitingViewUp(40),
                            titleWidth, titleHeight);

    // Leaves 28 design points on each side: 319 wide on a 375 point card.
    const int textWidth = std::max(0, w - koWaitingViewUp(56));
    const int textHeight =
        m_bottomLabel->text().isEmpty() ? 0 : m_bottomLabel->heightForWidth(std::max(textWidth, 1));
    m_bottomLabel->setGeometry((w - textWidth) / 2, m_topLabel->geometry().bottom() + 1 + koWaitingViewUp(16),
                               textWidth, textHeight);

    // A status bar of 20 gives exactly 64 and so the smaller distance, 65; one of 44 gives 88 and
    // so 99.
    const int buttonBottom = phone.statusBarHeight + 44 > 64 ? 99 : 65;
    m_ovenPreheatBtn->setGeometry(16, h - buttonBottom - 55, std::max(0, w - 32), 55);
}
