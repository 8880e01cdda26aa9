/*
 * Places a single button inside the footer and fits it again whenever the footer changes size.
 */
#include "mine/KOAppSetupFooter.h"

#include <KTFont.h>
#include <KTLocalization.h>

#include <QPushButton>

KOAppSetupFooter::KOAppSetupFooter(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    setMinimumHeight(frame.height());
    m_exit = new QPushButton(KOLocalized(QStringLiteral("退出登录")), this);
    m_exit->setObjectName(QStringLiteral("exitBtn"));
    m_exit->setFont(KTFont::medium(16));
    m_exit->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 12px; "
                                         "background: rgb(255, 240, 229); color: rgb(255, 63, 0); }"));
}

// The margins are 16 at the sides and 32 above and below, so a 375 by 112 footer gives a 343 by 48
// button. The lower bound of 0 avoids a negative size in a smaller footer.
void KOAppSetupFooter::resizeEvent(QResizeEvent*) {
    m_exit->setGeometry(16, 32, std::max(0, width() - 32), std::max(0, height() - 64));
}
