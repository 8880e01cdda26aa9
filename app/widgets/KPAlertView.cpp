/*
 * Builds alert cards in two looks and runs the answer the user gives. The static show functions
 * create a card without a parent, give it its actions or its delegate, store it in KPAlertHelper
 * and put it on a mask over the key window through presentOnMask(); they return null when there is
 * nowhere to show it. layoutCard() sizes and centres the card for the mask, the label setters and
 * layout events. Every way of closing goes through dismissActionCallBack(), which hands the mask a
 * block to run; for a button, that block tells the delegate first and then runs the stored action.
 */
#include "widgets/KPAlertView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

#include "KTBackKeys.h"
#include "KTButton.h"
#include "KTFont.h"
#include "KTPhoneProfile.h"
#include "widgets/KOColor.h"
#include "widgets/KOLabel.h"
#include "widgets/KOModalOverlay.h"

namespace {

// presentOnMask() gives the mask this object name, and dissmiss() tells card masks from other
// overlays by it.
const char* kMaskName = "KPAlertMask";

// A width of the 375-point design, in whole points on this screen.
int designWidth(double v) {
    // Rounds up: on a screen 390 points wide, 255 becomes 265.2 and so 266, while 300 becomes
    // exactly 312.
    return int(std::ceil(double(float(KTPhoneProfile::current().width) * float(v) / 375.0f)));
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QColor& color, const QFont& font) {
    QLabel* l = KOLabel::labelWithText(text, color, 16);
    l->setParent(parent);
    l->setFont(font);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Wrapping makes the height depend on the width, which labelHeight() relies on.
    l->setWordWrap(true);
    return l;
}

int labelHeight(QLabel* l, int width) {
    // heightForWidth() gives no positive value when a label's height does not depend on its width;
    // the size hint stands in then.
    return l->heightForWidth(width) > 0 ? l->heightForWidth(width) : l->sizeHint().height();
}

} // namespace

KPAlertHelper* KPAlertHelper::defaultHelper() {
    static KPAlertHelper helper; // thread-safe one-time initialisation
    return &helper;
}

KPAlertView::KPAlertView(const QString& title, const QString& message, const QString& cancelTitle,
                         const QString& destructiveTitle)
    : KTBoxView(nullptr) {
    buildCardStyle(title, message, cancelTitle, destructiveTitle);
}

KPAlertView::KPAlertView(const QString& title, bool isIOT, const QString& message, const QString& cancelTitle,
                         const QString& destructiveTitle, bool framed)
    : KTBoxView(nullptr) {
    // Only the framed look takes isIOT into account; the card look is the same for both values.
    if (framed)
        buildFramedStyle(title, isIOT, message, cancelTitle, destructiveTitle);
    else
        buildCardStyle(title, message, cancelTitle, destructiveTitle);
}

void KPAlertView::buildCardStyle(const QString& title, const QString& message, const QString& cancelTitle,
                                 const QString& destructiveTitle) {
    setBackgroundColor(Qt::white);
    setCornerRadius(12);
    const QColor black = KOColor::colorWithHexString(QStringLiteral("000000"));
    // Empty text makes no widget. The member then stays null, and the card layout, the getters and
    // the setters test for that.
    if (!title.isEmpty())
        m_titleLabel = makeLabel(this, title, black, KTFont::font(QStringLiteral("PingFangSC-Medium"), 18));
    if (!message.isEmpty())
        m_messageLabel =
            makeLabel(this, message, black, KTFont::font(QStringLiteral("PingFangSC-Regular"), 16));
    if (!cancelTitle.isEmpty()) {
        m_cancelButton = new KTButton(this);
        m_cancelButton->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 18));
        m_cancelButton->setTitle(cancelTitle);
        m_cancelButton->setTitleColor(Qt::black);
        connect(m_cancelButton, &KTButton::touchUpInside, this, &KPAlertView::dismissTapped);
        KTBackKeys::setCancelControl(m_cancelButton);
    }
    if (!destructiveTitle.isEmpty()) {
        m_destructiveButton = new KTButton(this);
        m_destructiveButton->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 18));
        m_destructiveButton->setTitle(destructiveTitle);
        m_destructiveButton->setTitleColor(QColor(255, 63, 0));
        connect(m_destructiveButton, &KTButton::touchUpInside, this, &KPAlertView::destructiveTapped);
    }
}

void KPAlertView::buildFramedStyle(const QString& title, bool isIOT, const QString& message,
                                   const QString& cancelTitle, const QString& destructiveTitle) {
    m_framed = true;
    setBackgroundColor(Qt::white);
    setCornerRadius(12);
    if (!title.isEmpty())
        m_titleLabel = makeLabel(this, title, KOColor::colorWithHexString(QStringLiteral("222222")),
                                 KTFont::regular(18));
    // The message label and the confirm button are made even for empty text, unlike in the card
    // look, because layoutFramedStyle() uses both without a null test. A message without a title
    // takes the title's darker 222222.
    m_messageLabel = makeLabel(
        this, message,
        KOColor::colorWithHexString(title.isEmpty() ? QStringLiteral("222222") : QStringLiteral("333333")),
        KTFont::regular(14));
    const QColor grey(151, 151, 151), red(255, 24, 50), dark(34, 34, 34);
    // The part both buttons share: a grey border and size 14 text with isIOT, a red border and
    // size 12 text without.
    auto frame = [&](KTButton* b) {
        b->setCornerRadius(2);
        b->setBorder(1, isIOT ? grey : red);
        b->setTitleFont(KTFont::regular(isIOT ? 14 : 12));
    };
    if (!cancelTitle.isEmpty()) {
        m_cancelButton = new KTButton(this);
        frame(m_cancelButton);
        m_cancelButton->setTitle(cancelTitle);
        // With isIOT the text stays dark on white in both states. Otherwise a press swaps the
        // colours: this button goes from red on white to white on red, and the confirm button
        // below does the reverse.
        m_cancelButton->setTitleColor(isIOT ? dark : red, KTButton::StateNormal);
        m_cancelButton->setTitleColor(isIOT ? dark : QColor(Qt::white), KTButton::StateHighlighted);
        m_cancelButton->setBackgroundColor(Qt::white, KTButton::StateNormal);
        m_cancelButton->setBackgroundColor(isIOT ? QColor(Qt::white) : red, KTButton::StateHighlighted);
        connect(m_cancelButton, &KTButton::touchUpInside, this, &KPAlertView::dismissTapped);
        KTBackKeys::setCancelControl(m_cancelButton);
    }
    m_destructiveButton = new KTButton(this);
    frame(m_destructiveButton);
    m_destructiveButton->setTitle(destructiveTitle);
    m_destructiveButton->setTitleColor(isIOT ? dark : QColor(Qt::white), KTButton::StateNormal);
    m_destructiveButton->setTitleColor(isIOT ? dark : red, KTButton::StateHighlighted);
    m_destructiveButton->setBackgroundColor(isIOT ? QColor(Qt::white) : red, KTButton::StateNormal);
    m_destructiveButton->setBackgroundColor(Qt::white, KTButton::StateHighlighted);
    connect(m_destructiveButton, &KTButton::touchUpInside, this, &KPAlertView::destructiveTapped);
}

KPAlertView* KPAlertView::showSmartOvenAlertWithTitle(const QString& title, bool isIOT,
                                                      const QString& message, const QString& cancelTitle,
                                                      Action cancelAction, const QString& destructiveTitle,
                                                      Action destructiveAction) {
    // Differs from showDestroyingAlertWithTitle() only in the last argument, which decides the
    // button that Return presses.
    return showCard(title, isIOT, message, cancelTitle, std::move(cancelAction), destructiveTitle,
                    std::move(destructiveAction), false);
}

KPAlertView* KPAlertView::showDestroyingAlertWithTitle(const QString& title, bool isIOT,
                                                       const QString& message, const QString& cancelTitle,
                                                       Action cancelAction, const QString& destructiveTitle,
                                                       Action destructiveAction) {
    return showCard(title, isIOT, message, cancelTitle, std::move(cancelAction), destructiveTitle,
                    std::move(destructiveAction), true);
}

KPAlertView* KPAlertView::showCard(const QString& title, bool isIOT, const QString& message,
                                   const QString& cancelTitle, Action cancelAction,
                                   const QString& destructiveTitle, Action destructiveAction,
                                   bool confirmDestroys) {
    auto* card = new KPAlertView(title, message, cancelTitle, destructiveTitle);
    card->m_confirmDestroys = confirmDestroys;
    card->cancelActionBlock = std::move(cancelAction);
    card->destructiveActionBlock = std::move(destructiveAction);
    // The constructor used here takes no isIOT, so the flag does not change the look and is only
    // kept.
    card->m_isIOT = isIOT;
    card->m_dismiss = true;
    // Replaces a card that is already held, without asking. It has to come before newShow(),
    // because presentOnMask() takes the card out again when there is no window to show it on.
    KPAlertHelper::defaultHelper()->setAlertView(card);
    return card->newShow() ? card : nullptr;
}

KPAlertView* KPAlertView::showAlertWithTitle(const QString& title, const QString& message,
                                             const QString& cancel, const QString& destructive,
                                             KPAlertDelegate* delegate) {
    return showAlertWithTitle(title, message, cancel, destructive, delegate, true);
}

KPAlertView* KPAlertView::showAlertWithTitle(const QString& title, const QString& message,
                                             const QString& cancel, const QString& destructive,
                                             KPAlertDelegate* delegate, bool dismissAction) {
    // The delegate forms allow one card at a time: while the helper holds one, nothing is made and
    // the delegate hears nothing. The forms that take actions have no such test.
    if (KPAlertHelper::defaultHelper()->alertView())
        return nullptr;
    auto* card = new KPAlertView(title, false, message, cancel, destructive, true);
    card->setDelegate(delegate);
    // While this is false, dismissActionCallBack() does nothing, so neither the buttons nor
    // dissmiss() close the card.
    card->m_dismiss = dismissAction;
    KPAlertHelper::defaultHelper()->setAlertView(card);
    return card->present() ? card : nullptr;
}

KPAlertView* KPAlertView::showAlertWithTitle(const QString& title, bool isIOT, const QString& message,
                                             const QString& cancelTitle, Action cancelAction,
                                             const QString& destructiveTitle, Action destructiveAction) {
    return showAlertWithTitle(title, isIOT, message, cancelTitle, nullptr, std::move(cancelAction),
                              destructiveTitle, std::move(destructiveAction));
}

KPAlertView* KPAlertView::showAlertWithTitle(const QString& title, bool isIOT, const QString& message,
                                             const QString& cancelTitle,
                                             const std::function<void(KPAlertView*)>& layoutBlock,
                                             Action cancelAction, const QString& destructiveTitle,
                                             Action destructiveAction) {
    // The block forms always take the device look; the caller's flag is only stored.
    auto* card = new KPAlertView(title, true, message, cancelTitle, destructiveTitle, true);
    card->cancelActionBlock = std::move(cancelAction);
    card->destructiveActionBlock = std::move(destructiveAction);
    card->m_isIOT = isIOT;
    card->m_dismiss = true;
    // Runs with the actions already set but before the card has a parent. A layout it sets off
    // therefore uses the screen profile's width; presentOnMask() lays the card out again on the
    // mask.
    if (layoutBlock)
        layoutBlock(card);
    KPAlertHelper::defaultHelper()->setAlertView(card);
    return card->present() ? card : nullptr;
}

// The mask is black at about half strength, 128 of 255; present() uses a dark grey at about 30
// percent, 77 of 255.
bool KPAlertView::newShow() {
    return presentOnMask(QColor(0, 0, 0, 128));
}

bool KPAlertView::present() {
    return presentOnMask(QColor(34, 34, 34, 77));
}

bool KPAlertView::presentOnMask(const QColor& maskColor) {
    // Return presses the confirm, unless the confirm destroys something: then the keyboard starts
    // on the cancel, and the confirm takes a Tab first.
    KTBackKeys::setDefaultControl(m_confirmDestroys && m_cancelButton ? m_cancelButton : m_destructiveButton);
    // The mask holds the card; a newly added mask lies above everything shown already.
    auto* mask = new KOModalOverlay(KOOverlayStyle::fadingCard(maskColor), this);
    mask->setObjectName(QLatin1String(kMaskName));
    m_mask = mask;
    QPointer<KPAlertView> self(this);
    // This block and the next hold the card weakly, so a call that comes after the card is deleted
    // does nothing.
    mask->outsideTapBlock = [self] {
        if (self)
            self->maskViewTap();
    };
    mask->layoutBlock = [self] {
        if (self)
            self->layoutCard();
    };
    if (!mask->placeOnKeyWindow()) {
        // Nowhere to show it: the card goes with its mask, and is no longer the one held, or the
        // framed forms would refuse every later card.
        if (KPAlertHelper::defaultHelper()->alertView() == this)
            KPAlertHelper::defaultHelper()->setAlertView(nullptr);
        mask->deleteLater();
        return false;
    }
    // The mask is on its window by now, so layoutCard() can centre the card in it. The entrance
    // comes last, when the card has its size and place.
    QWidget::show();
    layoutCard();
    mask->runEntrance();
    return true;
}

// Closes the cards on the key window without running their actions, since the null block passed on
// is replaced by an empty one. Cards made with dismissal switched off stay.
void KPAlertView::dissmiss() {
    for (QWidget* mask : KOModalOverlay::keyWindowOverlays()) {
        if (mask->objectName() != QLatin1String(kMaskName) || mask->isHidden())
            continue; // not a card's, or already closed and waiting to be deleted
        for (KPAlertView* card : mask->findChildren<KPAlertView*>(QString(), Qt::FindDirectChildrenOnly))
            card->dismissActionCallBack(nullptr);
    }
}

void KPAlertView::dismissActionCallBack(Action block) {
    // An empty block stands in for null, so the calls further down need no test.
    if (!block)
        block = [] {};
    // Holds for the buttons, the tap outside and dissmiss() alike, since all three come through
    // here.
    if (!m_dismiss)
        return;
    auto* mask = qobject_cast<KOModalOverlay*>(m_mask.data());
    if (!mask) {
        // A kept card that has left the screen only runs its block.
        block();
        return;
    }
    mask->closeOverlay(std::move(block));
}

void KPAlertView::dismissTapped() {
    buttonTapped(false);
}
void KPAlertView::destructiveTapped() {
    buttonTapped(true);
}

// A card without a mask counts as not closing, so its buttons still answer.
bool KPAlertView::isClosing() const {
    const auto* mask = qobject_cast<const KOModalOverlay*>(m_mask.data());
    return mask && mask->isClosing();
}

void KPAlertView::buttonTapped(bool destructive) {
    // The fade lets a close start again (a sweep may follow a tap), so a second tap while the
    // card fades would run an action a second time: a card answers one tap.
    if (isClosing())
        return;
    // Weak, because the card may be deleted before the mask runs the block.
    QPointer<KPAlertView> self(this);
    KTButton* button = destructive ? m_destructiveButton : m_cancelButton;
    // Read at the time of the tap: the button may have another title, or be gone, when the block
    // runs.
    const QString title = button ? button->currentTitle() : QString();
    dismissActionCallBack([self, destructive, title] {
        if (!self)
            return;
        // Index 1 is the confirm and 0 the cancel. A delegate call may delete the card or set
        // another delegate, so the card is tested and the delegate fetched again before the next
        // call.
        if (KPAlertDelegate* d = self->delegate()) {
            d->alertViewClickedButtonAtIndex(self, destructive ? 1 : 0, title);
            if (!self)
                return;
            if (KPAlertDelegate* again = self->delegate()) {
                if (destructive)
                    again->alertViewDestructed(self);
                else
                    again->alertViewCancelled(self);
            }
        }
        if (!self)
            return;
        // A copy, so that the function being run stays alive even if it deletes the card or
        // replaces the stored action.
        const Action block = destructive ? self->destructiveActionBlock : self->cancelActionBlock;
        if (block)
            block();
    });
}

void KPAlertView::maskViewTap() {
    if (!m_canMaskTapCancel || isClosing())
        return;
    // Cleared at the first tap that counts, so one permission is good for one tap outside the
    // card.
    m_canMaskTapCancel = false;
    // Passes on the cancel action alone; the delegate is not told, unlike after a tap on the
    // cancel button.
    dismissActionCallBack(cancelActionBlock);
}

KPAlertDelegate* KPAlertView::delegate() const {
    // A delegate that is a QObject is watched, and reads as null once deleted. One that is not a
    // QObject cannot be watched and is returned as stored, so it must outlive the card or be reset
    // through setDelegate().
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr; // the receiver has gone
    return m_delegate;
}

void KPAlertView::setDelegate(KPAlertDelegate* delegate) {
    m_delegate = delegate;
    // Held weakly: a page that goes away leaves the card without a delegate.
    auto* object = dynamic_cast<QObject*>(delegate);
    // The flag is needed beside the weak pointer, because a null m_delegateObject can mean a
    // deleted receiver as well as a delegate that never was a QObject.
    m_delegateIsObject = object != nullptr;
    m_delegateObject = object;
}

QString KPAlertView::title() const {
    return m_titleLabel ? m_titleLabel->text() : QString();
}
void KPAlertView::setTitle(const QString& title) {
    // A card built without a title has no label and gets none here, so the new text is dropped and
    // title() stays empty.
    if (!m_titleLabel)
        return;
    m_titleLabel->setText(title);
    layoutCard();
}
QString KPAlertView::message() const {
    return m_messageLabel ? KOLabel::plainText(m_messageLabel) : QString();
}
void KPAlertView::setMessage(const QString& message) {
    if (!m_messageLabel)
        return;
    // The property goes together with the old text. The plain format has the new message shown
    // exactly as typed, even if it holds characters that Qt would otherwise take for rich text.
    m_messageLabel->setProperty("ko_plainText", QVariant());
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setText(message);
    layoutCard();
}
QString KPAlertView::cancelTitle() const {
    return m_cancelButton ? m_cancelButton->currentTitle() : QString();
}
void KPAlertView::setCancelTitle(const QString& title) {
    // Needs no new layout, since both looks size the buttons without regard to their titles. The
    // same holds for setDestructiveTitle().
    if (m_cancelButton)
        m_cancelButton->setTitle(title);
}
QString KPAlertView::destructiveTitle() const {
    return m_destructiveButton ? m_destructiveButton->currentTitle() : QString();
}
void KPAlertView::setDestructiveTitle(const QString& title) {
    if (m_destructiveButton)
        m_destructiveButton->setTitle(title);
}

void KPAlertView::setParagraphLineSpacing(double spacing) {
    if (!m_messageLabel)
        return;
    // The alignment is set again once the spacing has been applied, and the layout follows because
    // other line spacing changes the label's height.
    KOLabel::setParagraphWithSpace(m_messageLabel, spacing);
    m_messageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layoutCard();
}

bool KPAlertView::event(QEvent* e) {
    // A page may rewrite a label's text while the card is shown; the card follows.
    if (e->type() == QEvent::LayoutRequest && !m_layingOut)
        layoutCard();
    return KTBoxView::event(e);
}

void KPAlertView::mousePressEvent(QMouseEvent* e) {
    // Taps on the card are the card's: they never reach the mask behind it.
    e->accept();
}

void KPAlertView::layoutCard() {
    // Placing the labels and resizing the card can lead back here, through event() for example.
    // The flag ends such a nested call at once, so the outer one finishes with its own numbers.
    if (m_layingOut)
        return;
    m_layingOut = true;
    if (m_framed)
        layoutFramedStyle();
    else
        layoutCardStyle();
    // Comes after the style's own layout, which sets the size used here. Without a parent the card
    // is sized but not moved. In a host 375 wide, a card of 300 goes to x = 37.
    if (QWidget* host = parentWidget())
        move((host->width() - width()) / 2, (host->height() - height()) / 2);
    m_layingOut = false;
}

// Stacks the parts downwards, each measured from the end of the one above. On a 375-point screen
// the card is 300 wide and the text 255, at x = 22. A title 25 high runs from 40 to 65 and a
// message 44 high from 77 to 121; the buttons then start at 149 and the card is 209 high.
void KPAlertView::layoutCardStyle() {
    const int cw = designWidth(300);
    const int lw = designWidth(255);
    const int lx = (cw - lw) / 2;
    int y = 0;
    // Stays at 40 only when there is neither a title nor a message.
    int buttonsTop = 40;
    if (m_titleLabel) {
        // A title on its own sits lower: 25 high, it runs from 48 to 73, the buttons start at 105
        // and the card is 165 high.
        const int top = m_messageLabel ? 40 : 48;
        const int h = qMax(18, labelHeight(m_titleLabel, lw));
        m_titleLabel->setGeometry(lx, top, lw, h);
        y = top + h;
        buttonsTop = y + 32;
    }
    if (m_messageLabel) {
        // A message on its own takes the title's place at 40 and keeps a wider gap below: 44 high,
        // it ends at 84 and the buttons start at 118.
        const int top = m_titleLabel ? y + 12 : 40;
        const int h = qMax(24, labelHeight(m_messageLabel, lw));
        m_messageLabel->setGeometry(lx, top, lw, h);
        y = top + h;
        buttonsTop = y + (m_titleLabel ? 28 : 34);
    }
    const bool anyButton = m_cancelButton || m_destructiveButton;
    // Without a button the row of 60 is left out, and the card ends after the gap below the text.
    const int ch = anyButton ? buttonsTop + 60 : buttonsTop;
    resize(cw, ch);
    if (m_cancelButton && m_destructiveButton) {
        // The second button takes what whole-number halving leaves over: a card 313 wide is split
        // into 156 and 157, with no gap at the edge.
        m_cancelButton->setGeometry(0, buttonsTop, cw / 2, 60);
        m_destructiveButton->setGeometry(cw / 2, ch - 60, cw - cw / 2, 60);
    } else if (KTButton* only = m_cancelButton ? m_cancelButton : m_destructiveButton) {
        only->setGeometry(0, buttonsTop, cw, 60);
    }
}

void KPAlertView::layoutFramedStyle() {
    const QWidget* host = parentWidget();
    // Before the card is on its mask there is no host, and the screen profile gives the width
    // instead. A width of 375 makes the card 300 wide and leaves 300 - 44 = 256 for the text.
    const int cw = int((host ? host->width() : KTPhoneProfile::current().width) * 0.8);
    const int side = 22; // 22.5 points, to the whole pixel
    const int lw = cw - 2 * side;
    int destructiveTop = 0;
    if (m_titleLabel) {
        // The title has a fixed height of 20 and is not measured, so a longer one does not push
        // the message down from 87.
        m_titleLabel->setGeometry(side, 47, lw, 20);
        const int mh = labelHeight(m_messageLabel, lw);
        m_messageLabel->setGeometry(side, 47 + 20 + 20, lw, mh);
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the + 1. A message 40 high gives 126 + 1 + 25 = 152, and the card becomes 212
        // high.
        destructiveTop = m_messageLabel->geometry().bottom() + 1 + 25;
    } else {
        const int mh = labelHeight(m_messageLabel, lw);
        m_messageLabel->setGeometry(side, 60, lw, mh);
        destructiveTop = 60 + mh + 35;
    }
    const int ch = destructiveTop + 40 + 20;
    resize(cw, ch);
    const int bw = cw / 3;
    if (m_cancelButton) {
        const double half = cw / 2.0;
        // 41/75 and 109/75 of the half width lie equally far from the middle. In a card 300 wide
        // the centres are 82 and 218, so the buttons, each 100 wide, start at 32 and 168 and leave
        // 32 free on both sides.
        m_cancelButton->setGeometry(qRound(half * 41 / 75 - bw / 2.0), destructiveTop, bw, 40);
        m_destructiveButton->setGeometry(qRound(half * 109 / 75 - bw / 2.0), destructiveTop, bw, 40);
    } else {
        m_destructiveButton->setGeometry((cw - bw) / 2, destructiveTop, bw, 40);
    }
}
