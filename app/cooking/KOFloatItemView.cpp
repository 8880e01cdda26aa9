/*
 * Stacks a plate, three progress rings, a done mark, a recipe picture and a text label as children
 * of one row, all placed by a single layout routine. Construction, setFrame and resize events all
 * run that routine, so it must tolerate repeated calls. The corner set is stored so that each
 * layout can apply it to the plate again.
 */
#include "cooking/KOFloatItemView.h"

#include "KTFont.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTPhoneProfile.h"

KOFloatItemView::KOFloatItemView(QWidget* parent) : QWidget(parent) {
    resize(kItemWidth, kItemHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    m_back = new KTImageView(this);
    m_effect = new KOFloatingBallEffectView(this);
    const QRectF ring(0, 0, 40, 40);
    m_preHeat = new KONormalProgressView(ring, KONormalProgressView::preheatConfig(), this);
    m_preHeat->setProgress(0, true, 1);
    m_keepWarm = new KONormalProgressView(ring, KONormalProgressView::keepWarmConfig(), this);
    m_working = new KONormalProgressView(ring, KONormalProgressView::workingConfig(), this);
    m_working->setProgress(1, true, 1);
    m_complete = new KTImageView(QStringLiteral("menu_icon_done"), this);
    m_recipe = new KTImageView(this);
    m_time = new KTLabel(this);
    m_time->setTextFont(KTFont::font(QStringLiteral("Rubik-Regular"), 24));
    m_time->setTextColor(Qt::white);
    m_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_time->setNumberOfLines(1);
    m_working->hide();
    m_keepWarm->hide();
    // Runs after the last child is made, since it reaches only those that exist; presses then go
    // to the row's parent chain.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutItem();
}

void KOFloatItemView::setFrame(const QRect& frame) {
    setGeometry(frame);
    // Qt holds back a hidden widget's resize event until it is shown, so the children are placed
    // here at once.
    layoutItem();
}

KTOutline KOFloatItemView::focusOutline() const {
    return m_effect->plateOutline();
}

void KOFloatItemView::setCorners(unsigned corners) {
    m_corners = corners;
    m_effect->updateMaskCorners(corners);
}

void KOFloatItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItem();
}

void KOFloatItemView::layoutItem() {
    m_back->setGeometry(-1, 0, width(), height());
    m_effect->setGeometry(rect());
    m_effect->updateMaskCorners(m_corners);
    const int leading = qRound(12 * KTPhoneProfile::current().scale());
    const QRect ring(leading, (height() - 40) / 2, 40, 40);
    for (QWidget* w : std::initializer_list<QWidget*>{m_preHeat, m_keepWarm, m_working, m_complete})
        w->move(ring.topLeft());
    m_complete->resize(40, 40);
    // QRect::center() rounds down, hence the + 1: a ring spanning x 12 to 51 has centre 31, and
    // the picture spans 15 to 48, 3 in from both sides.
    m_recipe->setGeometry(ring.center().x() - 17 + 1, ring.center().y() - 17 + 1, 34, 34);
    // The text may run up to 16 points past the plate's right edge before it is cut.
    const int textLeft = ring.right() + 1 + 12;
    // At width 178 with the ring at 12, textLeft is 64 and the label gets 130; a very narrow row
    // gets 0, not a negative width.
    m_time->setGeometry(textLeft, ring.top() + 3, qMax(0, width() + 16 - textLeft), 34);
}
