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
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
    if (!m_composing)
        enforce();
}

void KTTextView::enforce() {
    if (m_enforcing)
        return;
    m_enforcing = true;
    const QString current = toPlainText();
    if (KTTextLimit::exceeds(current, m_maxLength)) {
        const int cursor = textCursor().position();
        const QString cut = KTTextLimit::truncated(current, m_maxLength);
        setPlainText(cut);
        QTextCursor c = textCursor();
        c.setPosition(std::min(cursor, int(cut.size())));
        setTextCursor(c);
    }
    m_enforcing = false;
    emit textDidChange(toPlainText());
}
