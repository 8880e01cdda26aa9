/*
 * Builds a menu card cell that stacks a tint layer, a picture, a name and a hidden whitening
 * overlay on a white, rounded content view. The constructor creates the children once; every
 * position comes from one layout pass, run at the end of construction and again after each resize.
 * The setters only change the tint's palette or the picture, so they need no new layout.
 */
#include "modes/KOQuilOvenFunMenuCell.h"

#include <KTImage.h>

#include <KTCollectionView.h>
#include <KTFont.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

KOQuilOvenFunMenuCell::KOQuilOvenFunMenuCell(const QString& reuseIdentifier, QWidget* parent)
    : KTCollectionViewCell(reuseIdentifier, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    contentView()->setAutoFillBackground(true);
    QPalette palette = contentView()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    contentView()->setPalette(palette);
    // Creation order is stacking order: the tint lies under picture and name, the overlay above
    // them. Each child lets mouse events through to the content view.
    m_selectBg = new QWidget(contentView());
    m_selectBg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectBg->setAutoFillBackground(true);
    setSelectBgColor(Qt::transparent);
    m_imgView = new QLabel(contentView());
    m_imgView->setScaledContents(true);
    m_imgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameLab = new QLabel(contentView());
    m_nameLab->setAlignment(Qt::AlignCenter);
    m_nameLab->setFont(KTFont::regular(16));
    m_nameLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_nameLab->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_maskView = new QWidget(contentView());
    m_maskView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_maskView->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 204);"));
    m_maskView->hide(); // alpha 0: the overlay is never raised
    layoutContent();
}

void KOQuilOvenFunMenuCell::setSelectBgColor(const QColor& color) {
    QPalette p = m_selectBg->palette();
    p.setColor(QPalette::Window, color);
    m_selectBg->setPalette(p);
    m_selectBg->update();
}

void KOQuilOvenFunMenuCell::setImageName(const QString& name) {
    m_imageName = name;
    const int side = qRound(KTScale(50));
    // The picture is requested at twice the label's side, and the label's scaled contents shrink
    // it to fit.
    m_imgView->setPixmap(KTImage::named(name, QSize(side, side) * 2));
}

void KOQuilOvenFunMenuCell::resizeEvent(QResizeEvent* event) {
    KTCollectionViewCell::resizeEvent(event);
    layoutContent();
}

void KOQuilOvenFunMenuCell::layoutContent() {
    const QRect bounds = contentView()->rect();
    m_selectBg->setGeometry(bounds);
    m_maskView->setGeometry(bounds);
    // The card's corners of 12: the white content is clipped to the rounded shape.
    QPainterPath path;
    path.addRoundedRect(QRectF(bounds), 12, 12);
    // The mask is a fixed region, so it has to be rebuilt whenever the bounds change.
    contentView()->setMask(QRegion(path.toFillPolygon().toPolygon()));
    const int side = qRound(KTScale(50));
    const int imageTop = qRound(KTScale(16));
    m_imgView->setGeometry((bounds.width() - side) / 2, imageTop, side, side);
    const int nameTop = imageTop + side + qRound(KTScale(11));
    const int nameBottom = bounds.height() - qRound(KTScale(16));
    // Our fonts run taller than the design's: the name keeps its whole line inside the card.
    const int nameHeight = m_nameLab->fontMetrics().height() + 2;
    // With a scale of 1, a height of 100 and a nameHeight of 26, the top moves from 77 up to 68,
    // leaving 6 pixels below the name.
    const int top = qMin(nameTop, bounds.height() - nameHeight - 6);
    m_nameLab->setGeometry(0, top, bounds.width(), qMax(nameHeight, nameBottom - top));
}
