/*
 * Shows a whole number as a row of digit columns with up to two separator labels, and rolls the
 * columns from the old number to the new one. A call to updateNumbers settles the column count,
 * adds or removes widgets at the left, places them, gives each column its digit and only then
 * starts the rolls. The setters do not touch existing columns or separators: font and colours
 * reach one when it is created, so they belong before the first updateNumbers call.
 */
#include "widgets/RQDynamicNumberView.h"

#include "KTFont.h"

RQDynamicNumberView::RQDynamicNumberView(QWidget* parent)
    : QWidget(parent), m_numberFont(KTFont::regular(15)) {}

void RQDynamicNumberView::setNumberFont(const QFont& f) {
    m_numberFont = f;
    // An invalid size makes the next updateNumbers measure the cell again in the new font.
    m_numberCell = QSizeF();
}

RQSingleNunberView* RQDynamicNumberView::lastNumberView() const {
    return m_numberViews.isEmpty() ? nullptr : m_numberViews.last();
}

// Padding depends on m_numberCount, so updateNumbers stores the new count before it asks for
// digits. With a count of 4, number 75 becomes "0075" and index 2 gives 7. A negative number is
// read as 0.
qint64 RQDynamicNumberView::subnumberWithNumer(qint64 number, quint64 index) const {
    QString digits = QString::number(quint64(qMax<qint64>(number, 0)));
    if (m_numberCount > digits.size())
        digits = digits.rightJustified(int(m_numberCount), u'0');
    if (index >= quint64(digits.size()))
        return 0;
    return digits.at(int(index)).digitValue();
}

QRectF RQDynamicNumberView::spaceFrame(int index) const {
    if (index < 0 || index >= m_spaceViews.size())
        return {};
    return m_spaceViews[index]->property("ko_frame").toRectF();
}

void RQDynamicNumberView::setSpaceFrame(QLabel* label, const QRectF& frame) {
    label->setProperty("ko_frame", frame);
    label->setGeometry(frame.toRect());
}

void RQDynamicNumberView::updateNumbers(qint64 n, bool animation, double duration) {
    if (n < 0)
        return;

    // Column count: the digits of n, zero-padded to numberCount.
    const qint64 digits = QString::number(n).size();
    qint64 N = m_numberCount < 1 ? digits : qMax(m_numberCount, digits);
    const int type = m_numberType;
    if (type == NumberViewTypePlain)
        N = qMax<qint64>(N, 1);
    else if (type == NumberViewTypeOneSeparator)
        N = N <= 2 ? 3 : N;
    else
        N = N <= 2 ? 5 : N;
    // Kept as the minimum for the next call: in a plain row, 99 shown after 100 is laid out as
    // 099.
    m_numberCount = N;

    // Columns come and go at the front, so the last one stays the units column and the remaining
    // ones keep the digits they roll from. A new column starts at 0.
    while (m_numberViews.size() > N)
        delete m_numberViews.takeFirst();
    while (m_numberViews.size() < N) {
        auto* c = new RQSingleNunberView(this);
        c->setBackgroundColor(m_numberBackColor);
        c->setNumberFont(m_numberFont);
        c->setNumberColor(m_numberColor);
        c->show();
        m_numberViews.prepend(c);
    }

    const int K = type == NumberViewTypePlain ? 0 : (type == NumberViewTypeOneSeparator ? 1 : 2);
    while (m_spaceViews.size() > K)
        delete m_spaceViews.takeFirst();
    while (m_spaceViews.size() < K) {
        auto* l = new QLabel(this);
        l->setTextFormat(Qt::PlainText);
        l->setFont(m_numberFont);
        l->setText(m_spaceValue);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, m_numberColor);
        l->setPalette(pal);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, m_numberBackColor);
        l->setPalette(pal);
        l->show();
        m_spaceViews.prepend(l);
    }

    if (!m_numberCell.isValid())
        m_numberCell = RQSingleNunberView::digitCell(m_numberFont);
    const double cw = m_numberCell.width(), ch = m_numberCell.height();
    double rowWidth = 0;
    if (type == NumberViewTypePlain)
        rowWidth = N * cw + (N - 1) * m_numberSpace;
    else if (type == NumberViewTypeOneSeparator)
        rowWidth = N * cw + m_numberSpace;
    else
        rowWidth = N * cw + 2 * m_numberSpace;

    double x0 = 0;
    if (m_numberAlignment == NumberAlignmentCenter)
        x0 = (width() - rowWidth) / 2;
    else if (m_numberAlignment == NumberAlignmentRight)
        x0 = width() - rowWidth;

    // Compared with the number shown so far, which is why m_currentNumber is updated last. An
    // animated call with an unchanged number takes the down direction.
    const int roll = !animation ? DigitRollNone : (n > m_currentNumber ? DigitRollUp : DigitRollDown);
    const double y = (height() - ch) / 2;

    // Gaps are counted from the right. With one separator and N = 4, columns 2 and 3 move right by
    // one space and the label follows column 1. With two separators and N = 5, columns 1 and 2
    // move by one space, 3 and 4 by two, and the labels follow columns 0 and 2.
    for (qint64 i = 0; i < N; ++i) {
        RQSingleNunberView* c = m_numberViews[int(i)];
        double x = x0 + i * cw;
        if (type == NumberViewTypePlain) {
            x = x0 + i * (cw + m_numberSpace);
        } else if (type == NumberViewTypeOneSeparator) {
            if (i > N - 3)
                x += m_numberSpace;
        } else if (N >= 5) {
            if (i > N - 5 && i <= N - 3)
                x += m_numberSpace;
            else if (i > N - 3)
                x += 2 * m_numberSpace;
        }
        // The frame must come before the digit, because a column sizes its labels from it when
        // they are first created.
        c->setFrameF(QRectF(x, y, cw, ch));
        if (type == NumberViewTypeOneSeparator && i == N - 3)
            setSpaceFrame(m_spaceViews[0], QRectF(x + cw, y, m_numberSpace, ch));
        if (type != NumberViewTypePlain && type != NumberViewTypeOneSeparator && N >= 5) {
            if (i == N - 5)
                setSpaceFrame(m_spaceViews[0], QRectF(x + cw, y, m_numberSpace, ch));
            if (i == N - 3)
                setSpaceFrame(m_spaceViews[1], QRectF(x + cw, y, 10, ch));
        }
        // currentNumber() is read before the call replaces it, so it passes the old digit as the
        // start of the roll.
        c->setDispalyNumber(subnumberWithNumer(n, quint64(i)), c->currentNumber(), roll);
    }
    for (RQSingleNunberView* c : m_numberViews)
        c->updateNumberWithAnimation(roll, duration);
    m_currentNumber = n;
}
