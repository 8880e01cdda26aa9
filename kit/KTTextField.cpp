#include "KTTextField.h"

#include "KTFont.h"
#include "KTTextLimit.h"

#include <QInputMethodEvent>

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
    if (m_clearWhileEditing)
        setClearButtonEnabled(false);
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
