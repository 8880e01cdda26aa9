#pragma once

#include <KTScheduler.h>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;

// One box of the code row: its digit above a short bar, and the blinking cursor while the next
// digit goes here.
class KOVerCodeBox : public QWidget {
    Q_OBJECT
public:
    explicit KOVerCodeBox(QWidget* parent = nullptr);
    QString digit() const { return m_digit; }
    void setDigit(const QString& digit);
    bool isCursorShown() const { return m_cursorShown; }
    // Shows (restarting its blink from full opacity) or hides the cursor.
    void setCursorShown(bool shown, const QColor& color);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor& color) { m_border = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_digit;
    bool m_cursorShown = false;
    QColor m_cursorColor;
    QColor m_border = Qt::transparent;
    qint64 m_blinkStart = 0;
    KTTimerHandle m_blink;
};

// The code entry of the verification-code page: a row of boxes that mirrors one hidden text
// field. Spaces are dropped, the text is cut to maxLenght, and a complete code closes the
// keyboard and goes to block. It sends and checks nothing.
class KOVerCodeInputView : public QWidget {
    Q_OBJECT
public:
    static constexpr int BoxWidth = 49;

    explicit KOVerCodeInputView(QWidget* parent = nullptr);

    std::function<void(const QString&)> block;

    int maxLenght() const { return m_maxLenght; }
    void setMaxLenght(int length) { m_maxLenght = length; }
    int keyBoardType() const { return m_keyBoardType; }
    void setKeyBoardType(int type);
    QColor viewColor() const { return m_viewColor; }
    void setViewColor(const QColor& color) { m_viewColor = color; }
    QColor viewColorHL() const { return m_viewColorHL; }
    void setViewColorHL(const QColor& color) { m_viewColorHL = color; }
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color) { m_lineColor = color; }

    // Builds maxLenght empty boxes for the current width and starts editing.
    void goVerCodeViewWithMaxLenght();
    void beginEdit();
    void endEdit();
    // Handles one edit of the hidden field.
    void textFieldChange();
    void changeViewLayerIndex(int index, bool pointHidden);

    QLineEdit* textView() const { return m_textView; }
    const QList<KOVerCodeBox*>& viewArr() const { return m_boxes; }
    QWidget* contairView() const { return m_container; }
    double gap() const { return m_gap; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutContainer();

    QLineEdit* m_textView = nullptr;
    QPointer<QWidget> m_container;
    QList<KOVerCodeBox*> m_boxes;
    int m_maxLenght = 6;
    int m_keyBoardType = 0;
    QColor m_viewColor = Qt::transparent;
    QColor m_viewColorHL = Qt::transparent;
    QColor m_lineColor = QColor(0xFF, 0x3F, 0x00);
    double m_gap = 0;
    // Editing was asked for and not ended since.
    bool m_wantsEditing = false;
};
