/*
 * Builds and lays out one white card row: icon at the left, name beside it, switch-look button at
 * the right, hairline along the bottom. The button does not toggle by itself: setBindSelected
 * stores the state on it and swaps its picture, and isBindSelected reads the state back when a
 * click has to be decided. Positions are worked out afresh on each resize.
 */
#include "mine/KOInfosAssociatedCell.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTImageView.h>

#include <QLabel>
#include <QPushButton>

const QString KOInfosAssociatedCell::ReuseIdentifier = QStringLiteral("KOInfosAssociatedCell");

KOInfosAssociatedCell::KOInfosAssociatedCell(QWidget* parent) : KOInsetGroupedCell(ReuseIdentifier, parent) {
    setLeftRightMagin(16);
    setBackgroundColor(Qt::white);
    setLayerCornerRadius(10);
    setSelectionStyle(SelectionStyleNone);
    QWidget* content = contentView();
    m_picture = new KTImageView(content);
    m_picture->setContentMode(KTImageView::Center);
    m_title = new QLabel(content);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(KTFont::regular(16));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_bind = new QPushButton(content);
    m_bind->setObjectName(QStringLiteral("bindBtn"));
    m_bind->setCheckable(false);
    m_bind->setFlat(true);
    m_bind->setCursor(Qt::PointingHandCursor);
    m_bind->setIconSize(QSize(40, 23));
    m_separator = new QWidget(content);
    m_separator->setStyleSheet(QStringLiteral("background: rgb(238, 238, 238);"));
    // Gives a new cell a known state and picture before any row data reaches it.
    setBindSelected(false);
}

void KOInfosAssociatedCell::setBindSelected(bool selected) {
    m_bind->setProperty("koSelected", selected);
    m_bind->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_bind->setIcon(QIcon(KTImage::named(selected ? QStringLiteral("common_btn_switch_s")
                                                  : QStringLiteral("common_btn_switch_n"),
                                         QSize(40, 23))));
}

bool KOInfosAssociatedCell::isBindSelected() const {
    return m_bind->property("koSelected").toBool();
}

void KOInfosAssociatedCell::setCellCornerType(unsigned type) {
    KOInsetGroupedCell::setCellCornerType(type);
    // Bottom and All are the rows with nothing below them in the card.
    m_separator->setVisible(type != CellCornerTypeBottom && type != CellCornerTypeAll);
}

void KOInfosAssociatedCell::resizeEvent(QResizeEvent* event) {
    KOInsetGroupedCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // With the margin of 16 this is 32. In a content view of 375 by 70 the icon starts at 32, the
    // title runs from 78 for 215, and the button starts at 303, which leaves 10 between title and
    // button.
    const int m = int(leftRightMagin()) + 16;
    m_picture->setGeometry(m, (h - 30) / 2, 30, 30);
    m_title->setGeometry(m + 30 + 16, 0, w - 2 * m - 30 - 16 - 50, h);
    m_bind->setGeometry(w - m - 40, (h - 23) / 2, 40, 23);
    m_separator->setGeometry(m, h - 1, w - 2 * m, 1);
}
