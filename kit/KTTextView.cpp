/*
 * Text changes and input method events both end in enforce(), which cuts overlong text and then
 * emits textDidChange; neither gets there while a preedit string is present.
 */
#include "KTTextView.h"

#include "KTFont.h"
#include "KTTextLimit.h"

#include <QInputMethodEvent>
#include <QTextCursor>

KTTextView::KTTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(KTFont::regular(15));
    setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_composing)
            enforce();
    });
}

void KTTextView::setPlaceholder(const QString& text, const QColor& color) {
    setPlaceholderText(text);
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, color);
    setPalette(p);
}

void KTTextView::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void KTTextView::setMaximumLength(int length) {
    m_maxLength = std::max(0, length);
    enforce();
}

void KTTextView::inputMethodEvent(QInputMethodEvent* event) {
    // Set before the base class handles the event, as a textChanged fired inside that call reads
    // the flag.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
    if (!m_composing)
        enforce();
}

void KTTextView::enforce() {
    if (m_enforcing)
        return;
    // setPlainText() below fires textChanged, which calls enforce() again; the flag ends that
    // nested call, so one cut gives one textDidChange.
    m_enforcing = true;
    QString current = toPlainText();
    int cursor = textCursor().position();
    if (KTTextLimit::apply(&current, &cursor, m_maxLength)) {
        setPlainText(current);
        // setPlainText() leaves the cursor at the start, so the clamped position is put back.
        QTextCursor c = textCursor();
        c.setPosition(cursor);
        setTextCursor(c);
    }
    m_enforcing = false;
    emit textDidChange(toPlainText());
}
