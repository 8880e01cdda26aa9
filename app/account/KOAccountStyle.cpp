/*
 * Builds and measures the widgets the account forms are made of. The builders return a styled
 * widget that belongs to the given parent but has no place yet; the page positions it, with
 * titleRect and agreementTextWidth supplying measurements. limitEntry, setDigitsOnly and
 * returnPresses govern what a field takes and what Return does in it. No state is kept here
 * between calls: it lives in the widgets passed in or returned.
 */
#include "account/KOAccountStyle.h"

#include "KTButton.h"
#include "widgets/KOLabel.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/LinkLabel.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTTextLimit.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>

#include <QRegularExpressionValidator>
#include <algorithm>

#include <cmath>

namespace KOAccountStyle {

QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("titleLb"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(KTFont::medium(24));
    // titleRect depends on this: heightForWidth counts several lines only for a label that wraps.
    label->setWordWrap(true);
    KOLabel::setTextColor(label, QColor(0x00, 0x00, 0x00));
    return label;
}

QRect titleRect(const QLabel* title, int top, int width) {
    // 64 is the 32-point margin on both sides. On a 375-wide page room is 311: a title measuring
    // 120.3 gets 121 + 1 = 122 and stays on one line, one measuring 400 gets 311 and wraps. The
    // lower bound of 1 keeps the width positive on a page not yet sized.
    const int room = std::max(1, width - 64);
    const int natural = int(std::ceil(QFontMetricsF(title->font()).horizontalAdvance(title->text())));
    // The spare unit keeps rounding from wrapping a title that just fits.
    const int titleWidth = std::min(room, natural + 1);
    return QRect(32, top, titleWidth, title->heightForWidth(titleWidth));
}

QLabel* subTitleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("subTitleLb"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(KTFont::regular(14));
    KOLabel::setTextColor(label, QColor(0xAF, 0xB3, 0xC1));
    label->setWordWrap(true);
    return label;
}

QString limitEntry(QLineEdit* field, const QString& typed, int max) {
    if (!KTTextLimit::exceeds(typed, max))
        return typed;
    // Never half an emoji: the cut falls on a whole character.
    const QString cut = KTTextLimit::truncated(typed, max);
    // setText emits textChanged, so a slot on that signal that calls limitEntry runs again; the
    // cut text is within max by then and comes back untouched, which ends the recursion. The
    // cursor moves to the end.
    field->setText(cut);
    return cut;
}

void setDigitsOnly(QLineEdit* field, bool digitsOnly) {
    // A number is digits only: a space or a letter is refused, never counted towards its length.
    const QValidator* old = field->validator();
    field->setValidator(
        digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field)
                   : nullptr);
    // QLineEdit does not own its validator, so the old one is deleted here, after its replacement
    // is set, and must not be shared with another field.
    delete old;
}

KOMarginTextField* textField(const QString& placeholder, bool phone, QWidget* parent) {
    auto* field = new KOMarginTextField(parent);
    field->setClearButtonMode(KOMarginTextField::ClearButtonWhileEditing);
    field->setFont(KTFont::regular(16));
    field->setPlaceholderText(placeholder);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, Disabled);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, Accent);
    field->setPalette(palette);
    field->setFrame(false);
    // The hint only picks the on-screen keyboard; the validator set next is what refuses other
    // characters.
    field->setInputMethodHints(phone ? Qt::ImhDigitsOnly : Qt::ImhPreferLatin);
    setDigitsOnly(field, phone);
    return field;
}

KOLoadingButton* actionButton(const QString& title, QWidget* parent) {
    auto* button = new KOLoadingButton(parent);
    button->setObjectName(QStringLiteral("loginBtn"));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleColor(Qt::white, KTButton::StateDisabled);
    button->setTitleFont(KTFont::medium(16));
    button->setBackgroundColor(Accent);
    button->setBackgroundColor(Disabled, KTButton::StateDisabled);
    button->setCornerRadius(12);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void returnPresses(QLineEdit* field, QAbstractButton* button) {
    // With the button as context the connection ends when it is destroyed, so the captured pointer
    // is never used after that.
    QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
        // A button busy with its request takes no press, and no Return either.
        if (button->isEnabled() && button->isVisible() &&
            !button->testAttribute(Qt::WA_TransparentForMouseEvents))
            button->click();
    });
}

void restoreButton(KOLoadingButton* button, const QString& title) {
    button->loadCompleted(); // stops the spin and takes touches again
    button->setImageName(QString());
    button->setTitle(title);
}

LinkLabel* agreementLabel(QWidget* parent, std::function<void(int)> tapped) {
    auto* label = new LinkLabel(parent);
    label->setObjectName(QStringLiteral("linkLabel"));
    const QString user = KOLocalized(QStringLiteral("用户协议"));
    const QString privacy = KOLocalized(QStringLiteral("隐私政策"));
    // A translation may place the two link words; the Chinese sentence holds them as they stand.
    label->setText(KTFormat::string(
        KOLocalized(QStringLiteral("注册即代表您同意“科维尔”App的用户协议及隐私政策")), {user, privacy}));
    label->setTextColor(Secondary);
    label->setLinkTextColor(Accent);
    label->setSelectedBackgroudColor(Qt::transparent);
    label->setFont(KTFont::regular(11));
    // Escaped, so that a dot or bracket in a translation matches literally. The patterns come from
    // the same strings that were put into the sentence.
    label->addRegularString(QRegularExpression::escape(user));
    label->addRegularString(QRegularExpression::escape(privacy));
    // The tapped words decide the answer: text containing the user-agreement words gives 0,
    // anything else 1.
    label->regularLinkClickBlock = [user, tapped = std::move(tapped)](const QString& text) {
        if (tapped)
            tapped(text.contains(user) ? 0 : 1);
    };
    return label;
}

int agreementTextWidth(const LinkLabel* label) {
    // As the label lays it out: the room it keeps round its links for the keyboard's ring counts.
    return label->oneLineWidth();
}

KTButton* linkButton(const QString& title, QWidget* parent) {
    auto* button = new KTButton(parent);
    button->setTitle(title);
    button->setTitleColor(Qt::black);
    button->setTitleFont(KTFont::regular(14));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

bool isSpanish() {
    // An exact match: "es_ES" or plain "es" gives false.
    return KTLocalization::currentLanguage() == QStringLiteral("es_US");
}

} // namespace KOAccountStyle
