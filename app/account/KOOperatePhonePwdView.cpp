/*
 * Shows a title, one entry field and one button, and reshapes them for whichever of five forms
 * setOperateType selects. That call picks the texts, masking and input rule; from then on edits
 * are cut to length and switch the button on or off, and a click hands the field's text to
 * operateBtnActionBlock. One calculation, placeContent, serves both the real layout and the height
 * reported to the page, so the two agree. Until a form is selected, typing has no effect on the
 * button.
 */
#include "account/KOOperatePhonePwdView.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountStyle.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"

#include <KTFont.h>
#include <KTLocalization.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {
// The gap under the field and the height of the switch-and-count row. Together they push a
// password form's button down by 30.
constexpr int kRowGap = 8;
constexpr int kRowHeight = 22;

// The Chinese texts double as lookup keys for KOLocalized, so changing one here also means
// changing its key in the translations.
struct FormTexts {
    const char* title;
    const char* button;
    const char* placeholder;
};
// Indexed by OperatePhonePwdType.
const FormTexts kForms[] = {
    {"绑定手机号", "获取验证码", "请输入手机号码"},     {"忘记密码", "下一步", "请输入手机号码"},
    {"重置密码", "确认", "6-16位大小写字母/数字/符号"}, {"修改密码", "确认", "6-16位大小写字母/数字/符号"},
    {"修改绑定手机号", "获取验证码", "输入新手机号码"},
};
} // namespace

// The widgets must exist before initSignals connects to them.
KOOperatePhonePwdView::KOOperatePhonePwdView(QWidget* parent) : QWidget(parent) {
    setupHeadViews();
    initSignals();
}

void KOOperatePhonePwdView::setupHeadViews() {
    m_titleLb = KOAccountStyle::titleLabel(QString(), this);
    m_noticeLabel = KOAccountStyle::subTitleLabel(QString(), this);
    m_noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    m_mobileTextFl = KOAccountStyle::textField(QString(), true, this);
    m_mobileTextFl->setObjectName(QStringLiteral("mobileTextFl"));
    m_loginBtn = KOAccountStyle::actionButton(QString(), this);
    // Enabled again from textEdited, which Qt emits for the user's edits and not for setText, so
    // filling the field from code leaves the button as it was.
    m_loginBtn->setEnabled(false);
    // A new password is set once and never asked again, so the person can read what was typed
    // before it becomes the account's: masked by default, shown on request.
    m_revealBtn = new QPushButton(this);
    m_revealBtn->setObjectName(QStringLiteral("revealPasswordBtn"));
    m_revealBtn->setFlat(true);
    m_revealBtn->setCursor(Qt::PointingHandCursor);
    m_revealBtn->setFont(KTFont::regular(14));
    m_revealBtn->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: #1D51F3; }"));
    m_revealBtn->hide();
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("passwordCountLabel"));
    m_countLabel->setFont(KTFont::regular(12));
    m_countLabel->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countLabel->hide();
}

void KOOperatePhonePwdView::showPassword(bool shown) {
    m_mobileTextFl->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_revealBtn->setText(KOLocalized(shown ? QStringLiteral("隐藏") : QStringLiteral("显示")));
    // "显示" and "隐藏" may differ in width, and the count label starts where the switch ends, so both
    // are placed again.
    layoutViews();
}

// Reads the field rather than the typed text, so it has to run after the entry was limited.
void KOOperatePhonePwdView::updateCount() {
    m_countLabel->setText(
        QStringLiteral("%1/%2").arg(m_mobileTextFl->text().size()).arg(KOAccountStyle::PasswordMax));
}

bool KOOperatePhonePwdView::isPhoneForm() const {
    // m_configured matters because m_operateType starts at 0, which is also the bind-phone form:
    // without it a view not yet set up would pass for that form.
    return m_configured && (m_operateType == OperatePhonePwdTypeBindPhone ||
                            m_operateType == OperatePhonePwdTypeForgotPassword ||
                            m_operateType == OperatePhonePwdTypeChangePhone);
}

bool KOOperatePhonePwdView::isPasswordForm() const {
    return m_configured && (m_operateType == OperatePhonePwdTypeResetPassword ||
                            m_operateType == OperatePhonePwdTypeChangePassword);
}

void KOOperatePhonePwdView::setOperateType(uint type) {
    m_operateType = type;
    // Relies on OperatePhonePwdTypeChangePhone being the last form and on kForms having an entry
    // for every value up to it. A new form has to extend the enum, this bound and the table
    // together.
    m_configured = type <= OperatePhonePwdTypeChangePhone;
    // A value outside the five forms shows an empty form whose input rule does nothing.
    const FormTexts texts = m_configured ? kForms[type] : FormTexts{"", "", ""};
    m_titleLb->setText(KOLocalized(QString::fromUtf8(texts.title)));
    m_btnStr = KOLocalized(QString::fromUtf8(texts.button));
    m_mobileTextFl->setPlaceholderText(KOLocalized(QString::fromUtf8(texts.placeholder)));
    // A new password is masked as it is typed, so nobody beside the user reads it off the screen;
    // its switch shows it on request.
    m_mobileTextFl->setEchoMode(isPasswordForm() ? QLineEdit::Password : QLineEdit::Normal);
    m_revealBtn->setVisible(isPasswordForm());
    m_countLabel->setVisible(isPasswordForm());
    if (isPasswordForm()) {
        showPassword(false);
        updateCount();
    }
    m_mobileTextFl->setInputMethodHints(isPasswordForm() ? Qt::ImhPreferLatin | Qt::ImhNoPredictiveText
                                                         : Qt::ImhDigitsOnly);
    KOAccountStyle::setDigitsOnly(m_mobileTextFl, !isPasswordForm());
    // Has to come before layoutViews, since placeContent reserves room for the notice according to
    // its visibility. The label starts empty; its text is set from outside through noticeLabel().
    m_noticeLabel->setVisible(type == OperatePhonePwdTypeBindPhone);
    m_loginBtn->setTitle(m_btnStr);
    layoutViews();
}

void KOOperatePhonePwdView::initSignals() {
    connect(m_mobileTextFl, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (isPhoneForm()) {
            const QString text =
                KOAccountStyle::limitEntry(m_mobileTextFl, typed, KOAccountStyle::PhoneLength);
            // With a phone length of 11, ten digits leave the button disabled and the eleventh
            // enables it; deleting one disables it again.
            m_loginBtn->setEnabled(text.size() >= KOAccountStyle::PhoneLength);
        } else if (isPasswordForm()) {
            // Measured before the entry is cut, which gives the same result: 20 typed characters
            // exceed the minimum of 6, and so do the 16 that remain.
            m_loginBtn->setEnabled(typed.size() >= KOAccountStyle::PasswordMin);
            KOAccountStyle::limitEntry(m_mobileTextFl, typed, KOAccountStyle::PasswordMax);
            updateCount();
        }
    });
    // The field's echo mode is itself the state of the switch, so there is no separate flag to
    // keep in step.
    connect(m_revealBtn, &QAbstractButton::clicked, this,
            [this]() { showPassword(m_mobileTextFl->echoMode() != QLineEdit::Normal); });
    KOAccountStyle::returnPresses(m_mobileTextFl, m_loginBtn);
    connect(m_loginBtn, &QAbstractButton::clicked, this, [this]() {
        // Calling an empty std::function throws, so a page that set no action gets no reaction to
        // the click.
        if (operateBtnActionBlock)
            operateBtnActionBlock(m_mobileTextFl->text());
    });
}

void KOOperatePhonePwdView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

// Stacks the parts from the top down; a null pointer skips that result. With a title 40 high and
// no notice, the field starts at 83 and a phone form's button at 83 + 56 + 24 = 163, ending at
// 213. A password form adds 30 and ends at 243. A visible notice 20 high moves the field to 40 +
// 20 + 20 + 43 = 123.
int KOOperatePhonePwdView::placeContent(int w, QRect* title, QRect* notice, QRect* field,
                                        QRect* button) const {
    const QRect titleRect = KOAccountStyle::titleRect(m_titleLb, 0, w);
    int fieldTop = titleRect.height() + 43;
    QRect noticeRect;
    // isVisibleTo ignores whether the form itself is on screen yet, so a height asked for before
    // showing already counts the notice.
    if (m_noticeLabel->isVisibleTo(this)) {
        const int noticeHeight = m_noticeLabel->text().isEmpty() ? 0 : m_noticeLabel->heightForWidth(w - 64);
        noticeRect = QRect(32, titleRect.height() + 20, w - 64, noticeHeight);
        fieldTop = titleRect.height() + 20 + noticeHeight + 43;
    }
    const QRect fieldRect(32, fieldTop, w - 64, 56);
    // A password form's switch and count have a row of their own under the field, clear of it
    // and of the button.
    const int rowRoom = isPasswordForm() ? kRowGap + kRowHeight : 0;
    const QRect buttonRect(32, fieldTop + 56 + rowRoom + 24, w - 64, 50);
    for (auto [out, r] : {std::pair{title, titleRect}, std::pair{notice, noticeRect},
                          std::pair{field, fieldRect}, std::pair{button, buttonRect}})
        if (out)
            *out = r;
    // QRect::bottom() is top + height - 1, so one is added to get the edge below the button.
    return buttonRect.bottom() + 1;
}

int KOOperatePhonePwdView::contentHeightForWidth(int width) const {
    return placeContent(width, nullptr, nullptr, nullptr, nullptr);
}

void KOOperatePhonePwdView::layoutViews() {
    QRect title, notice, field, button;
    placeContent(width(), &title, &notice, &field, &button);
    m_titleLb->setGeometry(title);
    if (m_noticeLabel->isVisibleTo(this))
        m_noticeLabel->setGeometry(notice);
    m_mobileTextFl->setGeometry(field);
    m_loginBtn->setGeometry(button);
    if (isPasswordForm()) {
        // Under the field, clear of its clear button and its red line: the switch at its start,
        // the count at its end.
        const int revealW = m_revealBtn->sizeHint().width();
        const int rowTop = field.bottom() + 1 + kRowGap;
        m_revealBtn->setGeometry(field.left(), rowTop, revealW, kRowHeight);
        // The count takes the rest of the row and aligns right: in a field 311 wide with a switch
        // of 28, it gets 283 and its text ends at the field's right edge.
        m_countLabel->setGeometry(field.left() + revealW, rowTop, field.width() - revealW, kRowHeight);
    }
}

void KOOperatePhonePwdView::startLoading() {
    m_loginBtn->startLoading();
}

void KOOperatePhonePwdView::loadCompleted() {
    m_loginBtn->loadCompleted();
}

// Puts back the title remembered by setOperateType, so that call has to come first or the button
// is left without a text.
void KOOperatePhonePwdView::initialize() {
    KOAccountStyle::restoreButton(m_loginBtn, m_btnStr);
}

void KOOperatePhonePwdView::mousePressEvent(QMouseEvent*) {
    KOAccountFlow::endEditing();
}
