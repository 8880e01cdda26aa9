/*
 * Sets up a grey, centred label and places it again whenever the view is resized or the lift
 * changes.
 */
#include "widgets/KOBlankView.h"

#include <QLabel>

#include "KTFont.h"
#include "widgets/KOColor.h"

KOBlankView::KOBlankView(QWidget* parent) : KTBoxView(parent), m_titleLabel(new QLabel(this)) {
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 16));
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, KOColor::colorWithHexString(QStringLiteral("0xAFB3C1")));
    m_titleLabel->setPalette(pal);
}

void KOBlankView::setTitleLift(double lift) {
    m_titleLift = lift;
    layoutTitle();
}

void KOBlankView::resizeEvent(QResizeEvent*) {
    layoutTitle();
}

void KOBlankView::layoutTitle() {
    // 15 from both sides, one line high, centred vertically less the lift.
    const int h = m_titleLabel->sizeHint().height();
    m_titleLabel->setGeometry(15, (height() - h) / 2 - qRound(m_titleLift), qMax(0, width() - 30), h);
}
