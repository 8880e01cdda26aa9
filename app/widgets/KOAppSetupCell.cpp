#include "widgets/KOAppSetupCell.h"

#include <QEvent>
#include <QLabel>

#include "KTBoxView.h"
#include "KTFont.h"
#include "widgets/KOLabel.h"
#include <KTImage.h>

KOAppSetupCell::KOAppSetupCell(QWidget* parent) : KOAppSetupCell(QString(), parent) {}

KOAppSetupCell::KOAppSetupCell(const QString& reuseIdentifier, QWidget* parent)
    : KOInsetGroupedCell(reuseIdentifier, parent), m_pictureView(new QLabel(this)),
      m_titleLabel(new QLabel(this)), m_subLabel(new QLabel(this)), m_accessory(new QLabel(this)),
      m_middleLabel(new QLabel(this)), m_lineView(new KTBoxView(this)),
      m_selectedBackground(new KTBoxView(this)) {
    m_pictureView->hide();
    // Rows show device and account texts from outside: never as markup.
    for (QLabel* label : {m_titleLabel, m_subLabel, m_middleLabel})
        label->setTextFormat(Qt::PlainText);
    m_pictureView->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 16));
    KOLabel::setTextColor(m_titleLabel, Qt::black);
    m_subLabel->setFont(KTFont::regular(14));
    KOLabel::setTextColor(m_subLabel, QColor(175, 179, 193));
    m_subLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_accessory->setPixmap(KTImage::named(QStringLiteral("mine_btn_arrow_gray")));
    m_accessory->setAlignment(Qt::AlignCenter); // the image keeps its size
    m_middleLabel->setFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 16));
    KOLabel::setTextColor(m_middleLabel, QColor(255, 63, 0));
    m_middleLabel->setAlignment(Qt::AlignCenter);
    m_lineView->setBackgroundColor(QColor(238, 238, 238));
    QColor veil(Qt::white);
    veil.setAlphaF(0.5f);
    m_selectedBackground->setBackgroundColor(veil);
    m_selectedBackground->setCornerRadius(12);
    m_selectedBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectedBackground->hide();
    resize(375, 70);
}

QSize KOAppSetupCell::sizeHint() const {
    return {375, 70};
}

void KOAppSetupCell::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    updateVeil();
}

void KOAppSetupCell::setSelected(bool selected) {
    m_selected = selected;
    updateVeil();
}

void KOAppSetupCell::updateVeil() {
    m_selectedBackground->setVisible(m_highlighted || m_selected);
    m_selectedBackground->raise();
}

bool KOAppSetupCell::event(QEvent* e) {
    // A picture set by a page shows once it arrives; a label's new text is laid out again. A row
    // filled while out of sight (a reused row, set up before the table shows it) gets no layout
    // request for its new texts: it is laid out again as it shows.
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
        layoutSubviews();
    return KOInsetGroupedCell::event(e);
}

void KOAppSetupCell::resizeEvent(QResizeEvent* e) {
    KOInsetGroupedCell::resizeEvent(e);
    layoutSubviews();
}

void KOAppSetupCell::layoutSubviews() {
    const int w = width(), h = height();
    int titleX = 32;
    const bool hasPicture = m_pictureView->pixmap().isNull() == false;
    m_pictureView->setVisible(hasPicture);
    if (hasPicture) {
        m_pictureView->setGeometry(32, (h - 24) / 2, 24, 24);
        titleX = 32 + 24 + 12;
    }
    const int titleW = m_titleLabel->sizeHint().width();
    const int titleH = m_titleLabel->sizeHint().height();
    const int subRight = w - 32;
    const int subW = m_subLabel->text().isEmpty() ? 0 : m_subLabel->sizeHint().width();
    // The value keeps at least 5 points after the title; a long title gives way.
    const int titleRoom = qMax(0, subW > 0 ? subRight - subW - 5 - titleX : w - 32 - titleX);
    m_titleLabel->setGeometry(titleX, (h - titleH) / 2, qMin(titleW, titleRoom), titleH);
    const int subLeft = qMax(m_titleLabel->geometry().right() + 1 + 5, subRight - subW);
    const int subH = m_subLabel->sizeHint().height();
    m_subLabel->setGeometry(subLeft, (h - subH) / 2, qMax(0, subRight - subLeft), subH);
    // Centred on the row, as the title is, whatever height the page gives its rows.
    m_accessory->setGeometry(w - 26 - 30, (h - 30) / 2, 30, 30);
    const QSize mid = m_middleLabel->sizeHint();
    m_middleLabel->setGeometry((w - mid.width()) / 2, (h - mid.height()) / 2, mid.width(), mid.height());
    m_lineView->setGeometry(32, h - 1, qMax(0, w - 64), 1);
    m_selectedBackground->setGeometry(rect());
    m_selectedBackground->raise();
}

void KOAppSetupCell::configureCardRow(const QString& title, int row, int rows) {
    titleLabel()->setText(title);
    setLeftRightMagin(16);
    setLayerCornerRadius(12);
    lineView()->setVisible(true);
    if (rows <= 1) {
        setCellCornerType(CellCornerTypeAll);
        lineView()->setVisible(false);
    } else if (row == 0) {
        setCellCornerType(CellCornerTypeTop);
    } else if (row == rows - 1) {
        setCellCornerType(CellCornerTypeBottom);
        lineView()->setVisible(false);
    } else {
        setCellCornerType(CellCornerTypeNone);
    }
    update();
}
