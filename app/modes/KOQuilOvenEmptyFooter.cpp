/*
 * Lays out a wrapped note that starts hidden; the footer's creator shows it through noteLab().
 */
#include "modes/KOQuilOvenEmptyFooter.h"

#include <KTFont.h>
#include <KTLocalization.h>

#include <QLabel>

KOQuilOvenEmptyFooter::KOQuilOvenEmptyFooter(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent) {
    setObjectName(reuseIdentifier);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noteLab = new QLabel(this);
    m_noteLab->setWordWrap(true);
    m_noteLab->setAlignment(Qt::AlignCenter);
    m_noteLab->setFont(KTFont::regular(16));
    m_noteLab->setStyleSheet(QStringLiteral("color: rgb(175, 179, 193); background: transparent;"));
    m_noteLab->setText(KOLocalized(QStringLiteral("烤箱已配置好所有参数，\n点击按钮开始保温吧")));
    m_noteLab->hide();
}

void KOQuilOvenEmptyFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Margins of 28 each side; a footer narrower than 56 gives 0, not a negative width.
    const int w = qMax(0, width() - 56);
    // Centred 8 below the middle: height 400 puts the note at 178 to 238.
    m_noteLab->setGeometry(28, height() / 2 + 8 - 30, w, 60);
}
