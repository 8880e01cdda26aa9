/*
 * Builds the rings, digit rows, labels and buttons once, then shows, hides, retitles and moves
 * them as the view model's signals arrive. Two paths work side by side: the oven and cooking
 * statuses go through stateDecision, which picks the group of widgets to show, while the progress
 * signals go through the apply methods, which fill the digits, choose the ring and set its fill.
 * Both read and write the same widgets, so visibility set on one path decides what the other
 * updates. layoutCard places the children by hand from the card's size, the text heights and two
 * flags, so code that changes a wrapped text or a flag calls it afterwards. The subscriptions come
 * last in construction, because their handlers use the widgets without null checks.
 */
#include "cooking/KOCookingView.h"
#include "shadow/KOShadowStatus.h"

#include "session/KODateText.h"
#include "widgets/RQDynamicNumberView.h"

#include "KTAppLifecycle.h"
#include "KTButton.h"
#include "KTFont.h"
#include "KTImage.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTNotificationCenter.h"
#include "KTPhoneProfile.h"
#include "KTView.h"

#include <QPointer>
#include <cmath>

namespace {
double scaleK() {
    return KTPhoneProfile::current().scale();
}
// A design length scaled and rounded up to whole points, in single precision.
double S(double x) {
    // Narrowing to float before the ceiling drops tiny double-precision excess: 24.000000001
    // becomes 24.0 and stays 24 instead of rising to 25.
    return std::ceil(float(x * scaleK()));
}
// The card's background, which its rings paint under themselves.
const QColor kCookingCardBackground(0, 0, 0);
bool tallStatusBar() {
    // Chooses between two vertical spacings in layoutCard; a height of exactly 20 still counts as
    // short.
    return KTPhoneProfile::current().statusBarHeight > 20;
}
KTLabel* captionLabel(QWidget* parent) {
    auto* label = new KTLabel(parent);
    label->setTextColor(QColor(255, 255, 255, qRound(0.6 * 255)));
    label->setTextFont(KTFont::regular(16));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setNumberOfLines(1);
    return label;
}
// Makes one centred row of white digits, hidden until applyProgressText shows it. Only the width
// follows the phone's scale: at a scale of 1.2 the box is 300 wide, while the height stays as
// passed.
RQDynamicNumberView* digits(QWidget* parent, double size, double space, int type, double height) {
    auto* v = new RQDynamicNumberView(parent);
    v->setNumberFont(KTFont::font(QStringLiteral("Rubik-Regular"), size));
    v->setNumberColor(Qt::white);
    v->setNumberBackColor(Qt::transparent);
    v->setNumberSpace(space);
    v->setNumberType(type);
    v->setSpaceValue(QStringLiteral(":"));
    v->setNumberAlignment(NumberAlignmentCenter);
    v->resize(qRound(250 * scaleK()), int(height));
    v->hide();
    return v;
}
KOProgressConfig ringBase() {
    KOProgressConfig c;
    c.progressLineWidth = 12;
    c.backgroundProgressLineWitdh = 12;
    // A tenth of full opacity: 0.1 * 255 is 25.5, which rounds to an alpha of 26.
    c.backgroundProgressLineColor = QColor(255, 255, 255, qRound(0.1 * 255));
    c.outerShadowRadius = 6;
    // On a phone 375 wide the side is 276, giving a needle radius of 138 and a progress radius of
    // 128, so the line runs 10 points inside the needle's circle.
    const double side = std::ceil(float(KOCookingView::ringSize()));
    c.progressCircleRadius = side * 0.5 - 10;
    c.needleCircleRadius = side * 0.5;
    c.backdropColor = kCookingCardBackground;
    return c;
}
QList<QColor> hex(std::initializer_list<quint32> values) {
    QList<QColor> out;
    // fromRgb ignores the alpha byte and gives opaque colours, so plain 0xRRGGBB values are enough
    // here.
    for (quint32 v : values)
        out.append(QColor::fromRgb(v));
    return out;
}
} // namespace

// The result is not rounded: at 414 wide it is 304.704, and ringBase and the preheat ring each
// round that up to 305.
double KOCookingView::ringSize() {
    return 276.0 * KTPhoneProfile::current().width / 375.0;
}

// The colour lists run in step, six entries each from blue to red with the last one repeated, so a
// change to one step concerns all five lists.
KOProgressConfig KOCookingView::preheatRingConfig() {
    KOProgressConfig c = ringBase();
    c.isShowNeedle = true;
    c.isUpdateColor = true;
    c.innerColors = hex({0x003dff, 0xaddf00, 0xffb600, 0xff8700, 0xcf1c00, 0xcf1c00});
    c.emitterColors = hex({0x1978ff, 0xfbff01, 0xffdb00, 0xff9700, 0xff5500, 0xff5500});
    c.outerColors = hex({0x0067ff, 0xd4ff00, 0xffb600, 0xff7700, 0xff1600, 0xff1600});
    c.progressColors = hex({0x00d3ff, 0xf8ff01, 0xffdb00, 0xffa300, 0xff5d00, 0xff5d00});
    c.needleColors = hex({0xacd5ff, 0xfeffe6, 0xfff4c9, 0xffe2be, 0xffd098, 0xffd098});
    c.locations = {0.1, 0.2, 0.3, 0.4, 0.5};
    return c;
}

// Each list holds the colour that ends the matching preheat list, so the cooking ring goes on in
// the shade a full preheat reaches.
KOProgressConfig KOCookingView::workingRingConfig() {
    KOProgressConfig c = ringBase();
    c.isShowNeedle = true;
    c.innerColors = hex({0xcf1c00});
    c.emitterColors = hex({0xff5500});
    c.outerColors = hex({0xff1600});
    c.progressColors = hex({0xff5d00});
    c.needleColors = hex({0xffd098});
    return c;
}

KOProgressConfig KOCookingView::keepWarmRingConfig() {
    KOProgressConfig c = ringBase();
    c.innerColors = hex({0xcf1c00});
    c.emitterColors = hex({0xff5500});
    c.outerColors = hex({0xff1600});
    c.progressColors = hex({0xff5d00});
    // Both stops share one hue and differ only in alpha, from clear to opaque. The fade is what
    // lets the turning of a full, single-coloured ring be seen.
    c.gradientLayerColors = {QColor(0xff, 0xae, 0x22, 0), QColor(0xff, 0xae, 0x22)};
    return c;
}

KTButton* KOCookingView::makeButton(const QString& title, int tag, bool solid) {
    // The title passed in is a localization key; callers must not translate it first.
    auto* b = new KTButton(KOLocalized(title), this);
    b->setProperty("tag", tag);
    b->setTitleColor(Qt::white);
    b->setTitleFont(solid ? KTFont::medium(19) : KTFont::regular(19));
    b->setBackgroundColor(solid ? QColor(0xff, 0x3f, 0x00) : QColor(0x2a, 0x2a, 0x2f));
    b->setCornerRadius(12);
    QPointer<KOCookingView> self(this);
    connect(b, &QAbstractButton::clicked, this, [self, tag]() {
        // The callback is looked up at the moment of the click, so the owner may set or replace it
        // after the card is built. With none set, a tap does nothing.
        if (self && self->clickCookingViewBtn)
            self->clickCookingViewBtn(tag);
    });
    return b;
}

KOCookingView::KOCookingView(QWidget* parent) : KOCookingView(nullptr, parent) {}

KOCookingView::KOCookingView(KOCookingViewModel* viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel ? viewModel : new KOCookingViewModel(this)) {
    // Only a model made here gets its timer and lifecycle hooks from the card. One passed in stays
    // as its owner set it up, and is neither reparented nor deleted by the card.
    if (!viewModel) {
        m_viewModel->setUserTimer(true);
        m_viewModel->followAppLifecycle();
    }
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // The widget is still hidden, so Qt holds the resize event back until it is shown. That
    // matters because layoutCard uses children that do not exist yet; it is called by hand further
    // down.
    resize(phone.width, phone.height - phone.topBarsHeight() - phone.tabBarTotalHeight());
    // A QWidget subclass paints a style sheet background only with this attribute. The class name
    // in the rule below keeps that background off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("KOCookingView { background: %1; }").arg(kCookingCardBackground.name()));

    const double side = ringSize();
    // layoutCard takes this ring's width as the side for all three, so the unrounded sizes given
    // to the other two last only until the first layout.
    m_preHeat = new KOEmitterCircleProgress(QRectF(0, 0, std::ceil(float(side)), std::ceil(float(side))),
                                            preheatRingConfig(), this);
    m_preHeat->setProgress(0, true, 1.5);
    m_keepWarm = new KOEmitterCircleProgress(QRectF(0, 0, side, side), keepWarmRingConfig(), this);
    m_working = new KOEmitterCircleProgress(QRectF(0, 0, side, side), workingRingConfig(), this);
    m_working->setProgress(1.0, true, 1.0);
    m_preHeatNumber = digits(this, 60, 0, NumberViewTypePlain, 80);
    m_minuteNumber = digits(this, 60, 15, NumberViewTypeOneSeparator, 80);
    m_hourNumber = digits(this, 45, 12, NumberViewTypeTwoSeparators, 60);
    m_workingText = new KTLabel(this);
    m_workingText->setTextColor(Qt::white);
    m_workingText->setTextFont(KTFont::medium(28));
    m_workingText->setAlignment(Qt::AlignCenter);
    m_workingText->setNumberOfLines(2);
    m_workingText->hide();
    // The unit is a child of the digit row: it is placed in the row's coordinates and vanishes
    // with it, whatever its own visibility.
    m_tempUnit = new KTImageView(QStringLiteral("oven_degree_preheat"), m_preHeatNumber);
    m_tempUnit->resize(20, 20);
    // layoutCard sets the unit beside the last digit and skips that step when the row has none, so
    // the row is given a number before the first layout.
    m_preHeatNumber->updateNumbers(1, false, 0.1);
    m_top = captionLabel(this);
    m_center = captionLabel(this);
    m_bottom = captionLabel(this);
    m_cookSetting = makeButton(QStringLiteral("烹饪设置"), CookingViewButtonTagCookSettings, true);

    m_completeImage = new KTImageView(this);
    m_completeLabel = new KTLabel(this);
    m_completeLabel->setTextColor(Qt::white);
    m_completeLabel->setTextFont(KTFont::medium(21));
    m_completeLabel->setAlignment(Qt::AlignCenter);
    m_completeLabel->setNumberOfLines(3);
    m_completeTime = new KTLabel(this);
    m_completeTime->setTextColor(QColor(0xaf, 0xb3, 0xc1));
    m_completeTime->setTextFont(KTFont::regular(16));
    m_completeTime->setAlignment(Qt::AlignCenter);
    m_completeBtn = makeButton(QStringLiteral("完成"), CookingViewButtonTagDone, true);
    m_keepWarmBtn = makeButton(QStringLiteral("保温"), CookingViewButtonTagKeepWarm, false);
    m_continuBtn = makeButton(QStringLiteral("继续烹饪"), CookingViewButtonTagContinue, false);
    m_overheatImage = new KTImageView(QStringLiteral("common_icon_fault"), this);
    m_overheatTitle = new KTLabel(this);
    m_overheatTitle->setObjectName(QStringLiteral("overheatTitle"));
    m_overheatTitle->setTextColor(Qt::white);
    m_overheatTitle->setTextFont(KTFont::medium(21));
    m_overheatTitle->setAlignment(Qt::AlignCenter);
    m_overheatTitle->setNumberOfLines(0);
    m_overheatMessage = new KTLabel(this);
    m_overheatMessage->setObjectName(QStringLiteral("overheatMessage"));
    m_overheatMessage->setTextColor(QColor(0xaf, 0xb3, 0xc1));
    m_overheatMessage->setTextFont(KTFont::regular(16));
    m_overheatMessage->setAlignment(Qt::AlignCenter);
    m_overheatMessage->setNumberOfLines(0);

    // The spin freezes while the app is away, as the model's clock does.
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    // Resigning and entering the background both pause, so the layer may be paused twice before a
    // single resume.
    const auto away = [this](const KTNotification&) { m_keepWarm->lineLayer()->pause(); };
    center.addObserver(KTAppLifecycle::WillResignActive, this, away);
    center.addObserver(KTAppLifecycle::DidEnterBackground, this, away);
    center.addObserver(KTAppLifecycle::DidBecomeActive, this,
                       [this](const KTNotification&) { m_keepWarm->lineLayer()->resume(); });

    layoutCard();
    hiddenCookingControl();
    hiddenCompleteControl();
    hiddenOverheatControl();
    // Filled here once: applyProgressValue never feeds this ring, whose movement comes from its
    // rotation alone.
    m_keepWarm->setProgress(1.0, false, 1.0);
    createRAC();
}

KOCookingView::~KOCookingView() {
    // The observers capture this directly, so they must go before the members do. The bag is
    // emptied by hand as well: a QPointer to the card is still set while this body runs, and a
    // model kept by an owner can outlive the card and go on sending.
    KTNotificationCenter::defaultCenter().removeObserver(this);
    m_bag.disposeAll();
}

// ---- Layout ----

void KOCookingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCard();
}

void KOCookingView::layoutCard() {
    // A card without a size yet is laid out as if it filled the phone.
    const double W = width() > 0 ? width() : KTPhoneProfile::current().width;
    const double H = height() > 0 ? height() : KTPhoneProfile::current().height;
    const double k = scaleK();
    const int statusBar = KTPhoneProfile::current().statusBarHeight;
    const double ringTop = tallStatusBar() ? std::ceil(float(S(75) * k)) : std::ceil(float(S(24) * k));
    const double side = m_preHeat->width();
    const QRectF ring((W - side) / 2, ringTop, side, side);
    m_preHeat->move(ring.topLeft().toPoint());
    m_keepWarm->setGeometry(ring.toRect());
    m_working->setGeometry(ring.toRect());
    const QPointF c = ring.center();
    for (RQDynamicNumberView* v : {m_preHeatNumber, m_minuteNumber, m_hourNumber})
        v->move(qRound(c.x() - v->width() / 2.0), qRound(c.y() - v->height() / 2.0));
    // QRect::right() is the last column inside the digit, hence the extra 1: a digit at 60 that is
    // 40 wide ends at 99, and the unit starts at 104, leaving 4 clear points.
    if (RQSingleNunberView* last = m_preHeatNumber->lastNumberView())
        m_tempUnit->move(last->geometry().right() + 1 + 4, last->geometry().top() + 12);

    const int textWidth = qRound(W - 50);
    if (m_captionBelowDigits) {
        // isHidden asks about the row's own flag, so the choice also holds while the card itself
        // is off screen, when isVisible would be false for both rows.
        QWidget* shown = !m_minuteNumber->isHidden() ? static_cast<QWidget*>(m_minuteNumber) : m_hourNumber;
        const int h = m_workingText->heightForWidth(textWidth);
        m_workingText->setGeometry(25, shown->geometry().bottom() + 1 + 12, textWidth, h);
    } else {
        const int h = m_workingText->heightForWidth(textWidth);
        m_workingText->setGeometry(25, qRound(c.y() - h / 2.0), textWidth, h);
    }

    const double gap = tallStatusBar() ? S(40) : S(24);
    // The design's 18-point rows hold the Chinese glyphs; each row's box grows about its middle to
    // the font's line, so a descender is drawn whole, and the rows keep their design places.
    const QRect topRow(25, qRound(ring.bottom() + gap), textWidth, 18);
    // The extra 1 again makes up for QRect::bottom(): a top row at 400 ends at 417, and this row
    // starts at 434, after 16 clear points.
    const QRect centerRow(25, topRow.bottom() + 1 + 16, textWidth, 18);
    m_top->setGeometry(KTFont::singleLineRect(m_top->textFont(), topRow));
    m_center->setGeometry(KTFont::singleLineRect(m_center->textFont(), centerRow));
    // Unlike the two rows above, this caption may wrap. It grows downwards from its row and is
    // never lower than 18 points.
    m_bottom->setGeometry(25, centerRow.bottom() + 1 + 16, textWidth,
                          qMax(18, m_bottom->heightForWidth(textWidth)));
    m_cookSetting->setGeometry(16, qRound(H - 16 - 55), qRound(W - 32), 55);

    m_completeImage->setGeometry(qRound((W - 100) / 2), qRound(240 * k - 55 - statusBar), 100, 100);
    const int labelWidth = qRound(W - 48);
    m_completeLabel->setGeometry(24, qRound(m_completeImage->geometry().bottom() + 1 + 20 * k), labelWidth,
                                 m_completeLabel->heightForWidth(labelWidth));
    // This label hangs below the completion text and is centred by its own width, so a change to
    // either text calls for a new layout.
    const QSize timeSize = m_completeTime->sizeHint();
    m_completeTime->setGeometry(qRound((W - timeSize.width()) / 2),
                                qRound(m_completeLabel->geometry().bottom() + 1 + 12 * k), timeSize.width(),
                                timeSize.height());
    m_overheatImage->setGeometry(m_completeImage->geometry());
    m_overheatTitle->setGeometry(24, qRound(m_overheatImage->geometry().bottom() + 1 + 20 * k), labelWidth,
                                 m_overheatTitle->heightForWidth(labelWidth));
    m_overheatMessage->setGeometry(24, qRound(m_overheatTitle->geometry().bottom() + 1 + 12 * k), labelWidth,
                                   m_overheatMessage->heightForWidth(labelWidth));
    // The buttons stack upwards from the foot, 55 high with gaps of 12. On a card 600 high Done is
    // at 529, the keep-warm button at 462 and Continue at 395, or at 462 when it sits right above
    // Done.
    m_completeBtn->setGeometry(16, qRound(H - 16 - 55), qRound(W - 32), 55);
    m_keepWarmBtn->setGeometry(16, m_completeBtn->y() - 12 - 55, qRound(W - 32), 55);
    QWidget* below = m_continueAboveDone ? static_cast<QWidget*>(m_completeBtn) : m_keepWarmBtn;
    m_continuBtn->setGeometry(16, below->y() - 12 - 55, qRound(W - 32), 55);
}

// ---- State controls ----

void KOCookingView::addKeepwarmAnimation() {
    m_keepWarm->lineLayer()->addRotation(8000);
}

void KOCookingView::removeKeepwarmAnimation() {
    m_keepWarm->lineLayer()->removeRotation();
}

// Sets the rings, unit and captions only. The digit rows and the ring's text are left to
// applyProgressText, as in the next three controls.
void KOCookingView::showPreHeatControl() {
    removeKeepwarmAnimation();
    for (QWidget* w : std::initializer_list<QWidget*>{m_preHeat, m_tempUnit, m_top, m_center})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{m_working, m_keepWarm, m_bottom})
        w->hide();
}

void KOCookingView::showPreHeatCompleteControl() {
    removeKeepwarmAnimation();
    for (QWidget* w : std::initializer_list<QWidget*>{m_preHeat, m_tempUnit, m_top, m_center, m_bottom})
        w->show();
    m_working->hide();
    m_keepWarm->hide();
}

void KOCookingView::showCookingControl() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_working, m_top, m_center, m_bottom})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{m_preHeat, m_keepWarm, m_tempUnit})
        w->hide();
}

// Does not start the rotation: within the card that is done by applyProgressType. This method and
// showCookingControl leave a running rotation as they find it.
void KOCookingView::showKeepwarmControl() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_keepWarm, m_top, m_center, m_bottom})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{m_preHeat, m_working, m_tempUnit})
        w->hide();
}

void KOCookingView::hiddenCookingControl() {
    removeKeepwarmAnimation();
    for (QWidget* w : std::initializer_list<QWidget*>{m_preHeat, m_working, m_keepWarm, m_tempUnit, m_top,
                                                      m_center, m_bottom})
        w->hide();
    // The hidden rings go back to their starting fills, full for the countdown and empty for
    // preheating. applyProgressValue skips hidden rings, so a late value does not disturb them.
    m_working->setProgress(1.0, true, 1.0);
    m_preHeat->setProgress(0, true, 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_preHeatNumber, m_hourNumber, m_minuteNumber, m_workingText})
        w->hide();
}

// Continue is shown for every kind of programme here; completionVariant must run afterwards to
// retitle, move or hide it.
void KOCookingView::showCompleteControl() {
    removeKeepwarmAnimation();
    for (QWidget* w : std::initializer_list<QWidget*>{m_completeImage, m_completeLabel, m_completeBtn,
                                                      m_continuBtn, m_completeTime})
        w->show();
    m_keepWarmBtn->hide();
    coverCookSetting(true);
}

// The same group as a normal finish but without Continue, so Done is the only button left.
void KOCookingView::showCompleteTimeOutControl() {
    removeKeepwarmAnimation();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_completeImage, m_completeLabel, m_completeBtn, m_completeTime})
        w->show();
    m_keepWarmBtn->hide();
    m_continuBtn->hide();
    coverCookSetting(true);
}

// This also brings the cook-settings button back, so a caller that wants it covered has to call
// this first and cover it afterwards, as showOverheatControl does.
void KOCookingView::hiddenCompleteControl() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_completeLabel, m_completeImage, m_completeBtn,
                                                      m_keepWarmBtn, m_continuBtn, m_completeTime})
        w->hide();
    coverCookSetting(false);
}

void KOCookingView::showOverheatControl(qint64 ovenStatus) {
    hiddenCookingControl();
    hiddenCompleteControl();
    // The advice depends on the kind of overheat and on whether it cut a cooking short, which the
    // model knows.
    const auto [title, message] =
        KOCookingViewModel::overheatTexts(ovenStatus, m_viewModel->overheatEndedCooking());
    m_overheatTitle->setText(title);
    m_overheatMessage->setText(message);
    for (QWidget* w : std::initializer_list<QWidget*>{m_overheatImage, m_overheatTitle, m_overheatMessage})
        w->show();
    coverCookSetting(true);
    // The message hangs below the title, and both heights depend on the texts just set.
    layoutCard();
}

// Does not uncover the cook-settings button; that is left to hiddenCompleteControl.
void KOCookingView::hiddenOverheatControl() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_overheatImage, m_overheatTitle, m_overheatMessage})
        w->hide();
}

void KOCookingView::coverCookSetting(bool covered) {
    // "Done" takes the cook-settings button's place at the card's foot: the button stays under it
    // and out of sight, rather than showing its title through the one above.
    m_cookSetting->setVisible(!covered);
}

void KOCookingView::showKeepWarmCompleteViewLayout() {
    m_keepWarmBtn->hide();
    // Continue moves down into the place of the hidden keep-warm button, which would otherwise
    // remain as a gap above Done.
    m_continueAboveDone = true;
    layoutCard();
}

void KOCookingView::showSmartRecipeCompleteViewsLayout() {
    showKeepWarmCompleteViewLayout();
}

// ---- Bindings ----

void KOCookingView::createRAC() {
    KOCookingViewModel* vm = m_viewModel;
    QPointer<KOCookingView> self(this);
    // Wraps a handler so that it runs only while the card lives and the signal carries a value. On
    // an empty value the widget keeps what it last showed.
    const auto guard = [self](auto fn) {
        return [self, fn](const auto& v) {
            if (self && v)
                fn(*v);
        };
    };
    // The combined values are ignored, as stateDecision reads the model afresh. A change of oven
    // status can reach it through both this subscription and the next, so it must give the same
    // result when run twice.
    m_bag +=
        KTCombineLatest(vm->recipeMenuValue.signal().ignoreNil(), vm->cookingStatusValue.signal().ignoreNil(),
                        vm->ovenStatusValue.signal().ignoreNil(), vm->recipeCtrlValue.signal().ignoreNil())
            .subscribe([self](const auto&) {
                if (self)
                    self->stateDecision();
            });
    // An overheat is told whatever the card knows of the programme: a card that has seen no
    // programme yet (the app opened on an overheated oven) says it too.
    m_bag += vm->ovenStatusValue.signal().ignoreNil().subscribe([self](qint64) {
        if (self)
            self->stateDecision();
    });
    // Captions keep their texts while hidden, so a group shown later never comes up blank.
    m_bag +=
        vm->topText.subscribe(guard([this](const KTAttributedString& s) { m_top->setAttributedText(s); }));
    m_bag += vm->centerText.subscribe(
        guard([this](const KTAttributedString& s) { m_center->setAttributedText(s); }));
    m_bag += vm->bottomText.subscribe(guard([this](const KTAttributedString& s) {
        m_bottom->setAttributedText(s);
        // Only this caption needs a layout on new text: its height follows the wrapping, while the
        // top and centre rows are fixed.
        layoutCard();
    }));
    m_bag +=
        vm->progressTextDict.subscribe(guard([this](const KOProgressTextDict& d) { applyProgressText(d); }));
    m_bag += vm->completeText.subscribe(guard([this](const QString& s) { applyCompleteText(s); }));
    m_bag += vm->completeImageName.subscribe(guard([this](const QString& name) {
        // A finish picture we do not carry falls back to the plain done mark.
        m_completeImage->setImageName(KTImage::exists(name) ? name : QStringLiteral("menu_icon_done"));
    }));
    // Subscribed ahead of progressValue, since applyProgressValue feeds only rings that are shown
    // and the ring has to be chosen first.
    m_bag += vm->progressType.subscribe(guard([this](qint64 t) { applyProgressType(t); }));
    m_bag += vm->progressValue.subscribe(guard([this](double v) { applyProgressValue(v); }));
    m_bag +=
        vm->showNeedles.subscribe(guard([this](qint64 v) { m_preHeat->updateHiddenNeedleStatus(v != 0); }));
    m_bag += vm->completeTimeText.subscribe(guard([this](const QString& s) {
        m_completeTime->setText(s);
        layoutCard();
    }));
    m_bag += vm->device_status_value.signal().ignoreNil().distinct().subscribe([self](qint64 status) {
        // A status other than 1 clears all three groups. The value 1 shows nothing by itself; the
        // card fills again as the other signals arrive.
        if (self && status != 1) {
            self->hiddenCookingControl();
            self->hiddenCompleteControl();
            self->hiddenOverheatControl();
        }
    });
}

void KOCookingView::stateDecision() {
    // Missing values read as 0 or as an empty programme, since the subscription to the oven status
    // alone can call this before the other three have arrived.
    const qint64 menu = m_viewModel->recipeMenuValue.value().value_or(0);
    const qint64 status = m_viewModel->cookingStatusValue.value().value_or(0);
    const qint64 oven = m_viewModel->ovenStatusValue.value().value_or(0);
    const KRVRecipeCtrl programme = m_viewModel->recipeCtrlValue.value().value_or(KRVRecipeCtrl());
    // Checked ahead of the rest, so an overheat wins over any cooking status still standing in the
    // model.
    if (oven == OvenStatusProbeOverheat || oven == OvenStatusOvenOverheat) {
        showOverheatControl(oven);
        return;
    }
    hiddenOverheatControl();
    if (oven == OvenStatusIdle) {
        hiddenCompleteControl();
        hiddenCookingControl();
        return;
    }
    // Any other oven status leaves the cooking and completion groups as they stand; only the
    // overheat texts have been hidden above.
    if (oven != OvenStatusWorking)
        return;
    switch (status) {
    case CookingStatusPreheating:
    case CookingStatusPreheatingAlt:
        hiddenCompleteControl();
        showPreHeatControl();
        break;
    case CookingStatusPreheatDone:
        hiddenCompleteControl();
        showPreHeatCompleteControl();
        break;
    case CookingStatusCooking:
    case CookingStatusCookingAlt:
        hiddenCompleteControl();
        // Both cooking statuses also cover a keep-warm programme, which is told apart only by its
        // menu.
        if (menu == CookingModeKeepWarm)
            showKeepwarmControl();
        else
            showCookingControl();
        break;
    case CookingStatusComplete:
        hiddenCookingControl();
        showCompleteControl();
        // Must follow showCompleteControl, which shows Continue: in the other order a toast
        // programme would end with the button visible again.
        completionVariant(menu, programme);
        m_working->setProgress(1.0, false, 1.0);
        break;
    // Only the ring fills are reset; what is visible stays until another status arrives.
    case CookingStatusQuit:
        m_working->setProgress(1.0, false, 1.0);
        m_preHeat->setProgress(0, true, 1.0);
        break;
    case CookingStatusCountdownDone:
        hiddenCompleteControl();
        showCookingControl();
        break;
    case CookingStatusTimeout:
        hiddenCookingControl();
        hiddenCompleteControl();
        showCompleteTimeOutControl();
        break;
    case CookingStatusWaitFood:
        // The programme waits for the food: the ready look, with the stop of a finished preheat.
        if (KOShadowStatus::isWaitingForFood(menu, status)) {
            hiddenCompleteControl();
            showPreHeatCompleteControl();
            break;
        }
        // When this menu and status do not amount to waiting for food, the status is handled as an
        // inactive one and the card is cleared.
        [[fallthrough]];
    case CookingStatusInactiveA:
    case CookingStatusInactiveB:
        m_working->setProgress(1.0, false, 1.0);
        m_preHeat->setProgress(0, true, 1.0);
        hiddenCompleteControl();
        hiddenCookingControl();
        break;
    default:
        break;
    }
}

void KOCookingView::completionVariant(qint64 menu, const KRVRecipeCtrl& programme) {
    switch (menu) {
    case CookingModeKeepWarm:
        m_continuBtn->setTitle(m_viewModel->recipeNameValue.value().value_or(QString()));
        break;
    case CookingModeRecipe:
        // Both lists are checked before first() is called, which Qt does not allow on an empty
        // list. A programme of several stages gets no "add time" title.
        if (programme.control_steps().size() == 1 &&
            !programme.control_steps().first().control_step().isEmpty()) {
            const KRVRecipeCtrlOpt& opts = programme.control_steps().first().control_step().first().opts();
            if (opts.canGoOn())
                m_continuBtn->setTitle(KOLocalized(QStringLiteral("再加")) +
                                       KODateText::showTimeFromSecond(opts.goOnTime()));
        }
        showSmartRecipeCompleteViewsLayout();
        break;
    case CookingModeToast:
        m_continuBtn->hide();
        m_keepWarmBtn->hide();
        break;
    case CookingModeDehydrate:
    case CookingModeProof:
        showKeepWarmCompleteViewLayout();
        break;
    default: {
        auto catalogue = m_viewModel->funViewModel();
        // The mode's name goes into the phrase before the lookup, so the translations need the
        // whole phrase: a key of 烘焙 is looked up as 继续烘焙. A missing catalogue or an unknown mode
        // gives no key.
        const std::optional<QString> key = catalogue ? catalogue->modeNameKey(menu) : std::nullopt;
        // Without the mode's name the button keeps its plain "continue cooking" title.
        m_continuBtn->setTitle(key ? KOLocalized(KTFormat::string(QStringLiteral("继续%@"), {*key}))
                                   : KOLocalized(QStringLiteral("继续烹饪")));
        break;
    }
    }
}

void KOCookingView::applyProgressText(const KOProgressTextDict& d) {
    const auto showDigits = [this](RQDynamicNumberView* view, const QString& value, bool setCount) {
        // The text becomes one number plus a digit count: "05:30" turns into 0530, that is the
        // number 530 with a count of 4. The count keeps the leading zero that the number loses.
        QString digitsOnly = value;
        digitsOnly.remove(QLatin1Char(':'));
        const qint64 number = digitsOnly.toLongLong();
        // The oven's report repeats the reading the card's own clock has just shown: the digits
        // already stand (or roll) there, and a second update would cut their roll short.
        if (!view->numberViews().isEmpty() && view->currentNumber() == number &&
            (!setCount || view->numberCount() == digitsOnly.size()))
            return;
        // The count is set before the number, so the new value is laid into the right columns. The
        // caption kinds pass false and keep the columns the row already has.
        if (setCount)
            view->setNumberCount(digitsOnly.size());
        // Digits scrolled out of sight (the status page in front) change without rolling.
        view->updateNumbers(number, view->isVisible() && !KTView::isOutOfSight(view), 0.25);
    };
    const auto only = [this](QWidget* shown) {
        // Passing nullptr matches none of the rows and so hides all three, as the plain text kind
        // needs.
        for (QWidget* w : std::initializer_list<QWidget*>{m_preHeatNumber, m_minuteNumber, m_hourNumber})
            w->setVisible(w == shown);
    };
    RQDynamicNumberView* shown = nullptr;
    switch (d.type) {
    case ProgressTextTypeTemperature:
        shown = m_preHeatNumber;
        showDigits(m_preHeatNumber, d.value, true);
        only(m_preHeatNumber);
        m_workingText->hide();
        break;
    case ProgressTextTypeMinutes:
    case ProgressTextTypeHours: {
        RQDynamicNumberView* v = d.type == ProgressTextTypeMinutes ? m_minuteNumber : m_hourNumber;
        shown = v;
        showDigits(v, d.value, true);
        only(v);
        m_workingText->hide();
        break;
    }
    case ProgressTextTypeText:
        only(nullptr);
        m_workingText->setTextColor(Qt::white);
        m_workingText->setTextFont(KTFont::medium(28));
        m_workingText->setText(d.value);
        // Centres the text on the ring. The kinds with digits alone hide the text, so they have no
        // need to touch this flag.
        m_captionBelowDigits = false;
        m_workingText->show();
        break;
    case ProgressTextTypeMinutesCaption:
    case ProgressTextTypeHoursCaption: {
        RQDynamicNumberView* v = d.type == ProgressTextTypeMinutesCaption ? m_minuteNumber : m_hourNumber;
        shown = v;
        showDigits(v, d.value, false);
        only(v);
        m_workingText->setText(d.bottomValue);
        m_workingText->setTextFont(KTFont::regular(16));
        m_workingText->setTextColor(QColor(175, 179, 193));
        // Has to be set before layoutCard runs below, which then puts the text under whichever
        // digit row is shown.
        m_captionBelowDigits = true;
        m_workingText->show();
        break;
    }
    // An unknown kind changes nothing, not even the remembered layout.
    default:
        return;
    }
    // A new reading rolls the digits in place: the card is laid out again only when what it is
    // laid out by changed (the kind of text, the digit columns, the text with or instead of them).
    ProgressLayout laidOut{d.type, shown ? qint64(shown->numberViews().size()) : 0,
                           m_workingText->isHidden() ? QString() : m_workingText->text()};
    // The first reading compares against an empty optional and so lays the card out. Later, going
    // from 99 to 100 asks for three digits instead of two, and the unit beside the last digit has
    // to move along.
    if (m_progressLayout == laidOut)
        return;
    m_progressLayout = std::move(laidOut);
    layoutCard();
}

// Chooses between the countdown ring and the turning one; any other type hides both and stops the
// rotation. The preheat ring is not touched, as it belongs to stateDecision.
void KOCookingView::applyProgressType(qint64 type) {
    if (type == ProgressTypeCountDown) {
        m_working->show();
        m_keepWarm->hide();
        removeKeepwarmAnimation();
    } else if (type == ProgressTypeCountUp || type == ProgressTypeCalculating) {
        m_working->hide();
        m_keepWarm->show();
        addKeepwarmAnimation();
    } else {
        m_working->hide();
        m_keepWarm->hide();
        removeKeepwarmAnimation();
    }
}

void KOCookingView::applyProgressValue(double value) {
    // Values outside the range are pulled to its ends: 1.2 becomes 1 and -0.1 becomes 0.
    const double v = value >= 1 ? 1.0 : (value <= 0 ? 0.0 : value);
    // isVisibleTo(this) tells whether the ring would show if the card did, so the fill keeps up
    // even while the card is on a page out of view.
    if (m_working->isVisibleTo(this))
        m_working->setProgress(v, true, 1.0);
    if (m_preHeat->isVisibleTo(this))
        m_preHeat->setProgress(v, true, 1.5);
}

void KOCookingView::applyCompleteText(const QString& text) {
    // The status is read when the text arrives, so the model has to set the timeout status before
    // it sends the text, or the text gets the plain style.
    if (m_viewModel->cookingStatusValue.value().value_or(0) == CookingStatusTimeout) {
        KTTextAttributes attributes;
        attributes.font = KTFont::medium(21);
        attributes.color = Qt::white;
        KTAttributedString styled(text, attributes);
        styled.setLineSpacing(15);
        styled.setAlignment(Qt::AlignHCenter);
        m_completeLabel->setAttributedText(styled);
    } else {
        m_completeLabel->setText(text);
    }
    // The time below the text moves with the text's height, so the layout is redone for either
    // style.
    layoutCard();
}
