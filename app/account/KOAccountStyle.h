#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class KOMarginTextField;
class KOLoadingButton;
class KTButton;
class QWidget;
class LinkLabel;

// The look the account forms share.
namespace KOAccountStyle {
// The limits of the account fields: a phone number has 11 characters, a password 6 to 16.
inline constexpr int PhoneLength = 11;
inline constexpr int PasswordMin = 6;
inline constexpr int PasswordMax = 16;
// What was typed into the field, cut to max UTF-16 units on a whole character (the field then
// holds the cut text).
QString limitEntry(QLineEdit* field, const QString& typed, int max);

inline const QColor Accent(0xFF, 0x3F, 0x00);
inline const QColor Secondary(0xAF, 0xB3, 0xC1);
inline const QColor Disabled(0xD8, 0xDB, 0xE5);

// The form title: black PingFang SC Medium 24.
QLabel* titleLabel(const QString& text, QWidget* parent);
// Where a form title stands at top on a page width wide: from the 32-point margin, on one line
// where it fits within the margins and wrapped within them where it does not, so that a longer
// translation never runs past the right margin or off the window.
QRect titleRect(const QLabel* title, int top, int width);
// The grey explanation under a title: PingFang SC Regular 14, wrapping.
QLabel* subTitleLabel(const QString& text, QWidget* parent);
// A form field: clear button while editing, accent caret, 16-point text, grey placeholder.
KOMarginTextField* textField(const QString& placeholder, bool phone, QWidget* parent);
// Makes field take digits only (a phone number), or anything again.
void setDigitsOnly(QLineEdit* field, bool digitsOnly);
// Return in field does what button does while it is enabled (and nothing while it is not): the
// keyboard's way to the form's main action.
void returnPresses(QLineEdit* field, QAbstractButton* button);
// The wide action button: white PingFang SC Medium 16 on the accent, grey when disabled.
KOLoadingButton* actionButton(const QString& title, QWidget* parent);
// Back to idle after loading: the title again, no image, touches on (the enabled flag stays).
void restoreButton(KOLoadingButton* button, const QString& title);
// The sentence of consent with its user-agreement and privacy-policy links; reports 0 for the
// user agreement and 1 for the privacy policy.
LinkLabel* agreementLabel(QWidget* parent, std::function<void(int)> tapped);
// Its one-line width in its font.
int agreementTextWidth(const LinkLabel* label);
// A black 14-point text link.
KTButton* linkButton(const QString& title, QWidget* parent);
// True when the language in use is US Spanish, whose longer links are laid out centred.
bool isSpanish();
} // namespace KOAccountStyle
