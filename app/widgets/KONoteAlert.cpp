/*
 * Builds a note with two stacked answers on the card that KOModalOverlay supplies, and turns each
 * way of closing it into at most one callback. Both buttons go through sureAction(), which reads
 * the pressed button's tag; Escape and a tap on the dimming go through hidden(). Either path
 * copies its block, takes the overlay off and then calls the copy.
 */
#include "KONoteAlert.h"

#include <cmath>

#include "KTBackKeys.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include "KTWindow.h"

namespace {

// The tag is stored as a dynamic property, which sureAction() reads back to tell the two buttons
// apart. color.name() writes the colour as #RRGGBB, so an alpha value would be lost here.
KOButton* rowButton(QWidget* parent, const QString& title, const QFont& font, const QColor& color, int tag) {
    auto* b = new KOButton(title, parent);
    b->setFlat(true);
    b->setFont(font);
    b->setStyleSheet(QStringLiteral("border:none;background:transparent;color:%1;").arg(color.name()));
    b->setProperty("tag", tag);
    return b;
}

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    // The lines are made after the buttons and so lie above them; without this attribute each
    // would swallow presses on the top point of the button it crosses.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(238, 238, 238));
    line->setPalette(pal);
    return line;
}

} // namespace

KONoteAlert::KONoteAlert(QWidget* parent) : KOModalOverlay(KOOverlayStyle::growingCard(), nullptr, parent) {
    m_contentV = card();
    m_msgLab = new QLabel(m_contentV);
    m_msgLab->setTextFormat(Qt::PlainText);
    m_msgLab->setFont(KTFont::regular(16));
    m_msgLab->setAlignment(Qt::AlignCenter);
    m_msgLab->setWordWrap(true);
    m_msgLab->setStyleSheet(QStringLiteral("color:black;"));
    m_knowBtn = rowButton(m_contentV, KOLocalized(QStringLiteral("知道了")), KTFont::medium(16),
                          QColor(255, 63, 0), 1);
    m_noRemindBtn =
        rowButton(m_contentV, KOLocalized(QStringLiteral("不再提醒")), KTFont::regular(16), Qt::black, 0);
    m_upperLine = separator(m_contentV);
    m_lowerLine = separator(m_contentV);
    connect(m_knowBtn, &KOButton::touchUpInside, this, [this] { sureAction(m_knowBtn); });
    connect(m_noRemindBtn, &KOButton::touchUpInside, this, [this] { sureAction(m_noRemindBtn); });
    // Return presses "知道了". Both buttons go on with what the note stands before (a start), so
    // Escape is no button's: it closes the note as a tap beside it does, and nothing starts.
    KTBackKeys::setDefaultControl(m_knowBtn);
    KTBackKeys::setCancelAction(this, [this] { hidden(); });
}

void KONoteAlert::showMessage(const QString& message, std::function<void(bool)> sureBlock,
                              std::function<void()> cancelBlock) {
    // The blocks are set before showAnimate(), which either puts the note on the key window or
    // throws it away, so the pointer is not used after that call.
    auto* alert = new KONoteAlert;
    alert->m_msgLab->setText(message);
    alert->sureBlock = std::move(sureBlock);
    alert->cancelBlock = std::move(cancelBlock);
    alert->showAnimate(true);
}

void KONoteAlert::dismissNoteAlert() {
    // The application's own key window, not KO_KeyWindow's choice: with no key window there is
    // nothing to sweep.
    dismissAllOfExactType<KONoteAlert>(KTWindow::keyWindow());
}

void KONoteAlert::hidden() {
    // The block is copied out first, so calling it does not depend on the note still existing once
    // it has been taken off.
    auto cancel = cancelBlock;
    hiddenAnimate(true);
    if (cancel)
        cancel();
}

void KONoteAlert::sureAction(KOButton* button) {
    auto sure = sureBlock;
    hiddenAnimate(true);
    // Tag 0 gives true (don't remind again) and tag 1 gives false; a null button also counts as
    // false.
    if (sure)
        sure(button && button->property("tag").toInt() == 0);
}

// Works downwards from the wrapped message's height. At scale 1 the card is 300 wide and the text
// 255; a message 20 high puts the first button at 40 + 20 + 34 = 94, the second at 144, and makes
// the card 194 high.
void KONoteAlert::layoutCard() {
    const double k = KTPhoneProfile::current().scale();
    const int cardWidth = int(std::ceil(float(300 * k)));
    const int textWidth = cardWidth - 45;
    const int msgHeight = m_msgLab->heightForWidth(textWidth);
    m_msgLab->setGeometry((cardWidth - textWidth) / 2, 40, textWidth, msgHeight);
    const int firstTop = 40 + msgHeight + 34;
    m_knowBtn->setGeometry(0, firstTop, cardWidth, 50);
    m_noRemindBtn->setGeometry(0, firstTop + 50, cardWidth, 50);
    m_upperLine->setGeometry(0, firstTop, cardWidth, 1);
    m_lowerLine->setGeometry(0, firstTop + 50, cardWidth, 1);
    const int cardHeight = firstTop + 100;
    m_contentV->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}
