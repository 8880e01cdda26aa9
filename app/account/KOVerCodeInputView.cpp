#include "account/KOVerCodeInputView.h"

#include <KTFont.h>

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// The blink: full opacity fading out (ease-in) over 0.9 s, then at once full again.
constexpr qint64 kBlinkMs = 900;
constexpr qint64 kBlinkFrameMs = 50;

// The field that takes the typing: it draws nothing at all. (Its caret is drawn by inverting what
// lies under it, so no colour in a style sheet hides it.)
class KOVerCodeField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent*) override {}
};
} // namespace

KOVerCodeBox::KOVerCodeBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(KOVerCodeInputView::BoxWidth);
}

void KOVerCodeBox::setDigit(const QString& digit) {
    if (m_digit == digit)
        return;
    m_digit = digit;
    update();
}

void KOVerCodeBox::setCursorShown(bool shown, const QColor& color) {
    m_cursorShown = shown;
    m_cursorColor = color;
    m_blink.cancel();
    if (shown) {
        m_blinkStart = KTScheduler::shared().now();
        m_blink = KTScheduler::shared().every(
            kBlinkFrameMs, [this]() { update(); }, this);
    }
    update();
}

void KOVerCodeBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_border.alpha() > 0) {
        p.setPen(m_border);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The bar: 25 x 4, centred, 5 above the bottom.
    QPainterPath bar;
    bar.addRoundedRect(QRectF((width() - 25) / 2.0, height() - 5 - 4, 25, 4), 0.5, 0.5);
    p.fillPath(bar, QColor(0, 0, 0));
    if (!m_digit.isEmpty()) {
        p.setPen(QColor(0, 0, 0));
        p.setFont(KTFont::font(QStringLiteral("Rubik-Regular"), 35));
        const QRectF area(0, -6, width(), height());
        p.drawText(area, Qt::AlignCenter, m_digit);
    }
    if (m_cursorShown) {
        const double t = double((KTScheduler::shared().now() - m_blinkStart) % kBlinkMs) / kBlinkMs;
        p.setOpacity(1.0 - t * t);
        p.fillRect(QRectF(23.5, (height() - 30) / 2.0 - 3.5, 2, 30), m_cursorColor);
    }
}

KOVerCodeInputView::KOVerCodeInputView(QWidget* parent) : QWidget(parent) {
    // Nothing of the field shows, not even its caret: the boxes mirror it. The view owns it from
    // the start; it waits hidden until the row of boxes is built around it.
    m_textView = new KOVerCodeField(this);
    m_textView->hide();
    m_textView->setObjectName(QStringLiteral("verCodeField"));
    m_textView->setFrame(false);
    m_textView->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_textView, &QLineEdit::textEdited, this, [this]() { textFieldChange(); });
    // Return on a complete code sends it again (after a refused code was kept, say); on a part of
    // one it waits for the rest.
    connect(m_textView, &QLineEdit::returnPressed, this, [this]() {
        const QString code = m_textView->text();
        if (code.size() == m_maxLenght && block)
            block(code);
    });
}

void KOVerCodeInputView::setKeyBoardType(int type) {
    m_keyBoardType = type;
    m_textView->setInputMethodHints(type == 0 ? Qt::ImhDigitsOnly : Qt::ImhNone);
}

void KOVerCodeInputView::goVerCodeViewWithMaxLenght() {
    const int n = m_maxLenght;
    if (n < 1)
        return;
    if (m_container) {
        m_textView->setParent(this);
        delete m_container;
        m_textView->setText(QString());
        m_boxes.clear();
    }
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("contairView"));
    m_textView->setParent(m_container);
    m_gap = n > 1 ? double(width() - n * BoxWidth) / (n - 1) : 0;
    for (int i = 0; i < n; ++i) {
        auto* box = new KOVerCodeBox(m_container);
        box->setBorderColor(m_viewColor);
        if (i == 0)
            box->setCursorShown(true, m_lineColor);
        m_boxes.append(box);
    }
    layoutContainer();
    m_container->show();
    m_textView->show();
    beginEdit();
}

void KOVerCodeInputView::layoutContainer() {
    if (!m_container)
        return;
    const int n = int(m_boxes.size());
    const double rowWidth = n * BoxWidth + (n - 1) * m_gap;
    m_container->setGeometry(int(std::lround((width() - rowWidth) / 2.0)), 0, int(std::lround(rowWidth)),
                             height());
    m_textView->setGeometry(m_container->rect());
    for (int i = 0; i < n; ++i) {
        KOVerCodeBox* box = m_boxes.at(i);
        box->setGeometry(int(std::lround(i * (BoxWidth + m_gap))), 0, BoxWidth, height());
        box->raise();
    }
}

void KOVerCodeInputView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContainer();
}

void KOVerCodeInputView::beginEdit() {
    m_wantsEditing = true;
    m_textView->setFocus(Qt::OtherFocusReason);
}

void KOVerCodeInputView::endEdit() {
    m_wantsEditing = false;
    m_textView->clearFocus();
}

void KOVerCodeInputView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The owner builds the row while its page is still off screen, where the field cannot take
    // the keyboard; it takes it once the page is shown, so the code is typed without a tap.
    if (m_wantsEditing)
        m_textView->setFocus(Qt::OtherFocusReason);
}

void KOVerCodeInputView::textFieldChange() {
    // A code is six ASCII digits: blanks, letters and full-width or other scripts' digits from a
    // paste are dropped, so the boxes never hold what the server cannot match.
    QString text;
    for (const QChar c : m_textView->text()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            text.append(c);
    }
    if (text.size() >= m_maxLenght) {
        text = text.left(m_maxLenght);
        endEdit();
    }
    m_textView->setText(text);
    if (text.size() == m_maxLenght && block) {
        block(text);
        // The owner may have started the entry over meanwhile.
        if (m_textView->text() != text)
            return;
    }
    const int length = int(text.size());
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (i < length) {
            changeViewLayerIndex(i, true);
            m_boxes.at(i)->setDigit(text.mid(i, 1));
        } else {
            changeViewLayerIndex(i, i != length);
            m_boxes.at(i)->setDigit(QString());
        }
    }
}

void KOVerCodeInputView::changeViewLayerIndex(int index, bool pointHidden) {
    if (index < 0 || index >= m_boxes.size())
        return;
    KOVerCodeBox* box = m_boxes.at(index);
    box->setBorderColor(pointHidden ? m_viewColor : m_viewColorHL);
    box->setCursorShown(!pointHidden, m_lineColor);
}
