/*
 * Builds a white bar with a select-all button at the left, a delete button at the right and a thin
 * line along the top edge. The constructor sets the look once and reads the safe-area inset before
 * it sizes the bar; each resize then places the three children again. No button is connected to an
 * action here.
 */
#include "widgets/KOChooseView.h"

#include "KTButton.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"

KOChooseView::KOChooseView(QWidget* parent)
    : KTBoxView(parent), m_chooseBtn(new KTButton(this)), m_commitBtn(new KTButton(this)),
      m_line(new KTBoxView(this)) {
    setBackgroundColor(Qt::white);
    // Must be set before the resize() at the end, because barHeight() adds it: an inset of 34
    // gives a bar 106 high.
    m_bottomInset = KTPhoneProfile::current().safeArea.bottom();

    m_chooseBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 14));
    m_chooseBtn->setTitle(KOLocalized(QStringLiteral("全选")));
    m_chooseBtn->setTitleColor(Qt::black);
    m_chooseBtn->setImageName(QStringLiteral("mine_records_select_n"), KTButton::StateNormal);
    m_chooseBtn->setImageName(QStringLiteral("mine_records_select_n"), KTButton::StateHighlighted);
    m_chooseBtn->setImageName(QStringLiteral("mine_records_select_s"), KTButton::StateSelected);
    // From the left edge: the image 16 points in, the title 24 points past the image.
    m_chooseBtn->setImageInsets(QMargins(16, 0, 0, 0));
    m_chooseBtn->setTitleInsets(QMargins(24, 0, 0, 0));
    m_chooseBtn->setContentAlignment(KTButton::ContentLeft);

    const QColor red(255, 63, 0);
    QColor faint = red;
    faint.setAlphaF(0.3f);
    m_commitBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 16));
    m_commitBtn->setTitle(KOLocalized(QStringLiteral("删除")));
    m_commitBtn->setTitleColor(Qt::white);
    m_commitBtn->setCornerRadius(9);
    m_commitBtn->setBackgroundColor(red, KTButton::StateNormal);
    m_commitBtn->setBackgroundColor(faint, KTButton::StateHighlighted);
    m_commitBtn->setBackgroundColor(faint, KTButton::StateDisabled);
    // Starts disabled, so it shows the faint fill until the owner enables it.
    m_commitBtn->setEnabled(false);

    static_cast<KTBoxView*>(m_line)->setBackgroundColor(QColor(238, 238, 238, 128));
    resize(KTPhoneProfile::current().width, barHeight());
}

void KOChooseView::showCompletion(const std::function<void()>&) {}
void KOChooseView::hideCompletion(const std::function<void()>&) {}

QSize KOChooseView::sizeHint() const {
    return {KTPhoneProfile::current().width, barHeight()};
}

void KOChooseView::resizeEvent(QResizeEvent*) {
    m_chooseBtn->setGeometry(0, 12, 85, 48);
    // Keeps 15 free at the right: at width 375 the button spans x 240 to 360. Both buttons end at
    // y 60, which leaves 12 plus the inset below.
    m_commitBtn->setGeometry(width() - 15 - 120, 12, 120, 48);
    // Half a point, drawn as one pixel.
    m_line->setGeometry(0, 0, width(), 1);
}
