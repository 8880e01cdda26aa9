/*
 * Builds a single row that serves every kind of line on the account page, with all its parts
 * created once and the page choosing which are visible. Positions depend on the title's text as
 * well as on the size, so layoutLabels runs on each resize and must also be called after the texts
 * change.
 */
#include "mine/KOInfosEditCell.h"

#include "widgets/KOElidingLabel.h"

#include <KTFont.h>
#include <KTImageView.h>

#include <QLabel>

const QString KOInfosEditCell::ReuseIdentifier = QStringLiteral("KOInfosEditCell");

KOInfosEditCell::KOInfosEditCell(QWidget* parent) : KOInsetGroupedCell(ReuseIdentifier, parent) {
    setLeftRightMagin(16);
    setBackgroundColor(Qt::white);
    setLayerCornerRadius(10);
    setSelectionStyle(SelectionStyleNone);
    QWidget* content = contentView();
    m_title = new QLabel(content);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(KTFont::regular(16));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // Takes the space the title leaves, so a long value has to be shortened to fit.
    m_sub = new KOElidingLabel(content);
    m_sub->setObjectName(QStringLiteral("subLabel"));
    m_sub->setFont(KTFont::regular(14));
    m_sub->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sub->setStyleSheet(QStringLiteral("color: rgb(175, 179, 193); background: transparent;"));
    m_middle = new QLabel(content);
    m_middle->setTextFormat(Qt::PlainText);
    m_middle->setObjectName(QStringLiteral("middleLabel"));
    m_middle->setFont(KTFont::medium(16));
    m_middle->setAlignment(Qt::AlignCenter);
    m_middle->setStyleSheet(QStringLiteral("color: rgb(255, 63, 0); background: transparent;"));
    // Hidden until the page turns it on for the sign-out row.
    m_middle->hide();
    m_picture = new KTImageView(content);
    m_picture->setObjectName(QStringLiteral("pictureView"));
    m_picture->setContentMode(KTImageView::ScaleAspectFill);
    // Half of the 40 side set in layoutLabels, which makes the avatar a circle.
    m_picture->setCornerRadius(20);
    m_accessory = new KTImageView(QStringLiteral("mine_btn_arrow_gray"), content);
    m_accessory->setContentMode(KTImageView::Center);
    m_separator = new QWidget(content);
    m_separator->setStyleSheet(QStringLiteral("background: rgb(238, 238, 238);"));
}

void KOInfosEditCell::setCellCornerType(unsigned type) {
    KOInsetGroupedCell::setCellCornerType(type);
    m_separator->setVisible(type != CellCornerTypeBottom && type != CellCornerTypeAll);
}

void KOInfosEditCell::resizeEvent(QResizeEvent* event) {
    KOInsetGroupedCell::resizeEvent(event);
    layoutLabels();
}

void KOInfosEditCell::layoutLabels() {
    const int w = contentView()->width();
    const int h = contentView()->height();
    const int m = int(leftRightMagin()) + 16;
    // The width follows the text, with 2 to spare.
    m_title->setGeometry(m, 0, m_title->fontMetrics().horizontalAdvance(m_title->text()) + 2, h);
    m_accessory->setGeometry(w - m - 15, (h - 15) / 2, 15, 15);
    const int subRight = m_accessory->x() - 12;
    // QRect's right() is x + width - 1: a title at 32 with width 68 ends at 99, so the value
    // starts at 119.
    const int subLeft = m_title->geometry().right() + 20;
    // A title that reaches the arrow would make this negative; the value then gets no width.
    m_sub->setGeometry(subLeft, 0, std::max(0, subRight - subLeft), h);
    // Shares its right edge with the value, so a row should show one or the other.
    m_picture->setGeometry(subRight - 40, (h - 40) / 2, 40, 40);
    m_middle->setGeometry(0, 0, w, h);
    m_separator->setGeometry(m, h - 1, w - 2 * m, 1);
}
