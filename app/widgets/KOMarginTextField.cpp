#include "widgets/KOMarginTextField.h"

#include <QApplication>
#include <QPainter>
#include <QToolButton>

#include "KTAnimator.h"
#include "KTBoxView.h"
#include "KTKeyboard.h"

namespace {

QWidget* makeLine(QWidget* parent, const QColor& color) {
    auto* line = new KTBoxView(parent);
    line->setBackgroundColor(color);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

} // namespace

KOMarginTextField::KOMarginTextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    viewsLayout();
    // Focus moves stand for the platform's begin- and end-editing notifications of every text
    // field: the one losing focus ends editing first, then the one gaining it begins.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The keyboard moving between the field and its own "×" is still editing the field.
        const bool withinField =
            (old == this && now && now == m_clearButton) || (old && old == m_clearButton && now == this);
        if (qobject_cast<QLineEdit*>(old) && !withinField)
            textFieldTextDidEndEditing();
        if (qobject_cast<QLineEdit*>(now) && !withinField)
            textFieldTextDidBeginEditing();
        updateClearButton();
    });
    connect(this, &QLineEdit::textChanged, this, [this] { updateClearButton(); });
}

KOMarginTextField::~KOMarginTextField() {
    disconnect(m_focusConnection);
}

void KOMarginTextField::viewsLayout() {
    m_lineView = makeLine(this, QColor(216, 219, 229));
    m_redLineView = makeLine(this, QColor(255, 63, 0));
    m_redLineView->hide();
    placeLines();
}

// Made when first shown: most fields are never edited, and its style sheet is costly to set up
// on a page's first frame.
void KOMarginTextField::makeClearButton() {
    m_clearButton = new QToolButton(this);
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setAutoRaise(true);
    // A stop of its own while it shows, ringed as the circle it is.
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    KTKeyboard::setRoundRing(m_clearButton);
    m_clearButton->setText(QStringLiteral("×"));
    m_clearButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; color: #8A8A8A; font-size: 18px; }"));
    m_clearButton->hide();
    // Below what the field's owner added later, as when it was made with the field.
    m_clearButton->lower();
    // Once the text is cleared the person types the new one: the caret comes back to the field.
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        if (isVisible() && isEnabled())
            setFocus(Qt::OtherFocusReason);
        clear();
    });
}

QRect KOMarginTextField::clearButtonRectForBounds(const QRect& b) {
    return {b.x() + b.width() - 36, b.y(), b.height(), b.height()};
}

void KOMarginTextField::setClearButtonMode(int mode) {
    m_clearMode = mode;
    updateClearButton();
}

void KOMarginTextField::updateClearButton() {
    const bool editing = hasFocus() || (m_clearButton && m_clearButton->hasFocus());
    bool show = false;
    switch (m_clearMode) {
    case ClearButtonWhileEditing:
        show = editing;
        break;
    case ClearButtonUnlessEditing:
        show = !editing;
        break;
    case ClearButtonAlways:
        show = true;
        break;
    default:
        break;
    }
    show = show && !text().isEmpty();
    if (!m_clearButton) {
        // Not made for a field out of sight (nor while its window is being torn down): it is
        // placed again when the field shows.
        if (!show || !isVisible())
            return;
        makeClearButton();
    }
    m_clearButton->setGeometry(clearButtonRectForBounds(rect()));
    m_clearButton->setVisible(show);
    setTextMargins(0, 0, show ? 36 : 0, 0);
}

QRect KOMarginTextField::redLineFrame() const {
    return m_redLineView->geometry();
}

void KOMarginTextField::placeLines() {
    const int w = width(), h = height();
    // Grey: full width, 0.5 high on the bottom edge (at least one pixel to be seen).
    m_lineView->setGeometry(0, h - 1, w, 1);
    // Red: one high on the grey line, from the left edge to the grown width. (At whole pixels
    // "centred on the grey line" and "bottom on its bottom" are the same row.)
    m_redLineView->setGeometry(0, h - 1, qRound(w * m_redProgress), 1);
}

void KOMarginTextField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    if (!m_clearButton)
        updateClearButton();
}

void KOMarginTextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeLines();
    updateClearButton();
}

void KOMarginTextField::textFieldTextDidBeginEditing() {
    if (!m_redLineView->isHidden() || QApplication::focusWidget() != this)
        return;
    m_redLineView->show();
    m_redProgress = 0;
    placeLines();
    KTAnimator::animate(this, {}, 150, {}, [this](double t) {
        if (m_redLineView->isHidden())
            return;
        m_redProgress = t;
        placeLines();
    });
}

void KOMarginTextField::textFieldTextDidEndEditing() {
    m_redLineView->hide();
    m_redProgress = 0;
    placeLines();
}
