/*
 * Draws one digit column that shows either a settled digit or a strip of digits rolling through
 * it. setDispalyNumber writes the new digit into the settled label, builds the strip text and has
 * the strip sized with its starting line in view; updateNumberWithAnimation then moves the strip
 * to its final line and swaps strip and label. The two calls belong in that order and with the
 * same direction, since the second starts from the strip frame the first left. Both labels are
 * created on first use and take font, colour and frame at that moment.
 */
#include "widgets/RQSingleNunberView.h"

#include <QFontMetricsF>
#include <QPainter>

#include "KTFont.h"

RQDigitStrip::RQDigitStrip(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void RQDigitStrip::paintEvent(QPaintEvent*) {
    // Lines sit exactly one cell apart so that any line can be brought into the column.
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // Until a cell height is set, the font's own line height is used.
    const double ch = m_cellHeight > 0 ? m_cellHeight : QFontMetricsF(font()).height();
    const QStringList ls = lines();
    for (int i = 0; i < ls.size(); ++i)
        p.drawText(QRectF(0, i * ch, width(), ch), Qt::AlignCenter, ls[i]);
}

RQSingleNunberView::RQSingleNunberView(QWidget* parent) : QWidget(parent), m_font(KTFont::regular(15)) {}

void RQSingleNunberView::setNumberFont(const QFont& f) {
    m_font = f;
    m_cell = QSizeF();
}

QSizeF RQSingleNunberView::digitCell(const QFont& font) {
    const QFontMetricsF fm(font);
    return {fm.horizontalAdvance(QStringLiteral("0")) + 2.0, fm.height() + 0.8};
}

double RQSingleNunberView::cellHeight() const {
    if (!m_cell.isValid())
        m_cell = digitCell(m_font);
    return m_cell.height();
}

void RQSingleNunberView::setBackgroundColor(const QColor& c) {
    m_background = c;
    update();
}

void RQSingleNunberView::paintEvent(QPaintEvent*) {
    // An invalid or fully transparent colour paints nothing, so whatever lies behind the column
    // shows through.
    if (m_background.isValid() && m_background.alpha() > 0)
        QPainter(this).fillRect(rect(), m_background);
}

void RQSingleNunberView::setFrameF(const QRectF& frame) {
    // The unrounded frame is kept because the strip and the settled label take their size from it.
    m_frame = frame;
    setGeometry(frame.toRect());
}

RQDigitStrip* RQSingleNunberView::numberLabel() {
    if (!m_numberLabel) {
        m_numberLabel = new RQDigitStrip(this);
        m_numberLabel->setFont(m_font);
        m_numberLabel->setCellHeight(cellHeight());
        QPalette pal = m_numberLabel->palette();
        pal.setColor(QPalette::WindowText, m_color);
        m_numberLabel->setPalette(pal);
        m_numberLabel->setAlignment(Qt::AlignCenter);
        m_stripFrame = QRectF(0, 0, m_frame.width(), m_frame.height());
        m_numberLabel->setGeometry(m_stripFrame.toRect());
        m_numberLabel->show();
    }
    return m_numberLabel;
}

QLabel* RQSingleNunberView::showNumberLabel() {
    if (!m_showNumberLabel) {
        m_showNumberLabel = new QLabel(this);
        m_showNumberLabel->setTextFormat(Qt::PlainText);
        m_showNumberLabel->setFont(m_font);
        QPalette pal = m_showNumberLabel->palette();
        pal.setColor(QPalette::WindowText, m_color);
        m_showNumberLabel->setPalette(pal);
        m_showNumberLabel->setAlignment(Qt::AlignCenter);
        m_showNumberLabel->setGeometry(QRectF(0, 0, m_frame.width(), m_frame.height()).toRect());
        m_showNumberLabel->show();
    }
    return m_showNumberLabel;
}

void RQSingleNunberView::placeStrip(const QRectF& frame) {
    m_stripFrame = frame;
    // The height is rounded apart from the position, so the strip keeps one pixel height while its
    // top passes through fractional values during a roll.
    numberLabel()->setGeometry(
        QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())));
}

// Builds the lines the strip rolls through. Up from 3 to 5 gives 3, 4, 5 with the old digit on
// top; down from 5 to 3 gives the same lines with the old digit at the bottom. The run counts
// straight between the digits without wrapping, so up from 9 to 2 passes 8, 7 and so on. An
// unchanged digit gives a single line.
void RQSingleNunberView::setDispalyNumber(qint64 d, qint64 s, int animation) {
    showNumberLabel()->setText(QString::number(d));
    QString text;
    if (m_currentNumber == d) {
        text = QString::number(d);
    } else {
        m_currentNumber = d;
        auto run = [&text](qint64 from, qint64 to) {
            text = QString::number(from);
            const qint64 step = from < to ? 1 : -1;
            // With equal ends the loop adds nothing and the text stays one line.
            for (qint64 v = from; v != to;) {
                v += step;
                text += QStringLiteral("\n%1").arg(v);
            }
        };
        if (animation == DigitRollUp)
            run(s, d);
        else if (animation == DigitRollDown)
            run(d, s);
        else
            text = QString::number(d);
    }
    updateLabelHeightWithText(text, animation);
}

void RQSingleNunberView::updateLabelHeightWithText(const QString& text, int animation) {
    const double ch = cellHeight();
    // The count of characters left without line breaks equals the number of lines only while each
    // line holds a single digit.
    const int lines = int(QString(text).remove(u'\n').size());
    RQDigitStrip* strip = numberLabel();
    strip->setText(text);
    strip->setCellHeight(ch);
    const double h = lines * ch;
    const double w = m_stripFrame.width() > 0 ? m_stripFrame.width() : m_frame.width();
    // Rolling down starts on the last line (the old digit); otherwise on the first.
    placeStrip(QRectF(0, animation == DigitRollDown ? ch - h : 0, w, h));
}

void RQSingleNunberView::updateNumberWithAnimation(int animation, double duration) {
    const double ch = cellHeight();
    QRectF target = m_stripFrame;
    // Up ends with the last line in the column, down with the first. With three lines and a cell
    // height of 20, up takes the top from 0 to -40 and down takes it from -40 to 0.
    target.moveTop(animation == DigitRollDown ? 0 : ch - m_stripFrame.height());
    // An earlier roll has to stop before the strip is placed for this one, or both would move it.
    m_roll.stop();
    if (animation == DigitRollNone) {
        placeStrip(target);
        showNumberLabel()->show();
        numberLabel()->hide();
        return;
    }
    showNumberLabel()->hide();
    numberLabel()->show();
    const QRectF start = m_stripFrame;
    m_roll = KTAnimator::animate(
        this, {}, qRound64(duration * 1000), KTTiming::spring(0.6, 1.0),
        [this, start, target](double p) {
            placeStrip(
                QRectF(start.x(), start.y() + (target.y() - start.y()) * p, start.width(), start.height()));
        },
        [this](bool finished) {
            // A roll that did not finish leaves the labels alone, because
            // updateNumberWithAnimation sets their visibility itself when it replaces a roll.
            if (!finished)
                return;

            numberLabel()->hide();
            showNumberLabel()->show();
        });
}
