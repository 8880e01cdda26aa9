#pragma once

#include <QColor>
#include <QPlainTextEdit>

// A multi-line text view with a coloured placeholder and the same maximum-length rules as
// KTTextField (whole characters, composition left alone).
class KTTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit KTTextView(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text, const QColor& color = QColor(0x8A, 0x8A, 0x8A));
    void setTextColor(const QColor& color);
    void setMaximumLength(int length);
    int maximumLength() const { return m_maxLength; }
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    bool isComposing() const { return m_composing; }

signals:
    void textDidChange(const QString& text);

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void enforce();
    int m_maxLength = 0;
    bool m_composing = false;
    bool m_enforcing = false;
};
