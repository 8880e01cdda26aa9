#include "KTTextField.h"

#include "KTFont.h"
#include "KTKeyboard.h"
#include "KTScheduler.h"
#include "KTTextLimit.h"

#include <QApplication>
#include <QChildEvent>
#include <QInputMethodEvent>
#include <QPointer>
#include <QToolButton>

KTTextField::KTTextField(QWidget* parent) : QLineEdit(parent) {
    setFont(KTFont::regular(16));
    setFrame(false);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_composing)
            enforce();
    });
}

void KTTextField::setPlaceholder(const QString& text, const QColor& color) {
    setPlaceholderText(text);
    setPlaceholderColor(color);
}

void KTTextField::setPlaceholderColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, color);
    setPalette(p);
}

void KTTextField::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void KTTextField::setMaximumLength(int length) {
    m_maxLength = std::max(0, length);
    enforce();
}

void KTTextField::setClearButtonWhileEditing(bool on) {
    m_clearWhileEditing = on;
    setClearButtonEnabled(on && hasFocus());
}

void KTTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_clearWhileEditing)
        setClearButtonEnabled(true);
}

void KTTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The keyboard moving on to the field's own "×" is still editing the field.
    if (m_clearWhileEditing && !isClearButton(QApplication::focusWidget()))
        setClearButtonEnabled(false);
}

bool KTTextField::event(QEvent* event) {
    if (event->type() == QEvent::ChildPolished)
        if (auto* button = qobject_cast<QToolButton*>(static_cast<QChildEvent*>(event)->child()))
            makeClearButtonAStop(button);
    return QLineEdit::event(event);
}

void KTTextField::makeClearButtonAStop(QWidget* button) {
    if (button->property("clearStop").toBool())
        return;
    button->setProperty("clearStop", true);
    // Over an empty field the "×" has faded out: nothing there to reach.
    const auto follow = [this, button = QPointer<QWidget>(button)] {
        if (button)
            button->setFocusPolicy(text().isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    };
    follow();
    connect(this, &QLineEdit::textChanged, button, follow);
    KTKeyboard::setRoundRing(button);
    button->installEventFilter(this);
    // Once the text is cleared the person types the new one: the caret comes back to the field.
    connect(static_cast<QToolButton*>(button), &QToolButton::clicked, this, [this] {
        if (isVisible() && isEnabled())
            setFocus(Qt::OtherFocusReason);
    });
}

bool KTTextField::isClearButton(const QWidget* w) const {
    return w && w->parentWidget() == this && qobject_cast<const QToolButton*>(w);
}

bool KTTextField::eventFilter(QObject* watched, QEvent* event) {
    // The "×" shown only while editing goes with the editing: when the focus leaves it for
    // anything but its field.
    if (event->type() == QEvent::FocusOut && m_clearWhileEditing &&
        isClearButton(qobject_cast<QWidget*>(watched)) && QApplication::focusWidget() != this) {
        // Not while the "×" is still handling its own focus event: taking it away deletes it.
        const QPointer<KTTextField> self(this);
        KTScheduler::runOnMain([self] {
            if (self && !self->hasFocus() && !self->isClearButton(QApplication::focusWidget()))
                self->setClearButtonEnabled(false);
        });
    }
    return QLineEdit::eventFilter(watched, event);
}

void KTTextField::inputMethodEvent(QInputMethodEvent* event) {
    m_composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
    if (!m_composing)
        enforce();
}

void KTTextField::enforce() {
    if (m_enforcing)
        return;
    m_enforcing = true;
    QString current = text();
    int cursor = cursorPosition();
    if (KTTextLimit::apply(&current, &cursor, m_maxLength)) {
        setText(current);
        setCursorPosition(cursor);
    }
    m_enforcing = false;
    emit textDidChange(text());
}
