#pragma once

#include <QColor>
#include <QLineEdit>

// A one-line text field with a coloured placeholder and a maximum length that never cuts a
// character in two and leaves an input method's composition alone: while a syllable is being
// composed the text is not cut; the limit applies to what is committed.
// textDidChange fires for committed changes only (not for every composing keystroke).
class KTTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit KTTextField(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text, const QColor& color = QColor(0x8A, 0x8A, 0x8A));
    void setPlaceholderColor(const QColor& color);
    void setTextColor(const QColor& color);
    // 0: no limit. Counted in UTF-16 units.
    void setMaximumLength(int length);
    int maximumLength() const { return m_maxLength; }
    bool isComposing() const { return m_composing; }
    // The clear button only while the field is being edited (has the keyboard), as a phone's
    // fields show it; the platform's own setting shows it whenever there is text.
    void setClearButtonWhileEditing(bool on);

signals:
    void textDidChange(const QString& text);

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enforce();
    // The clear "×" is a stop of the keyboard's own, pressed by Return and Space like a tap.
    void makeClearButtonAStop(QWidget* button);
    // Whether w is this field's clear button.
    bool isClearButton(const QWidget* w) const;
    int m_maxLength = 0;
    bool m_composing = false;
    bool m_enforcing = false;
    bool m_clearWhileEditing = false;
};
