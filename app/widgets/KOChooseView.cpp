#include "widgets/KOChooseView.h"

#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include "widgets/KOStyledButton.h"

KOChooseView::KOChooseView(QWidget* parent)
    : KTBoxView(parent), m_chooseBtn(new KOStyledButton(this)), m_commitBtn(new KOStyledButton(this)),
      m_line(new KTBoxView(this)) {
    setBackgroundColor(Qt::white);
    m_bottomInset = KTPhoneProfile::current().safeArea.bottom();

    m_chooseBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 14));
    m_chooseBtn->setTitle(KOLocalized(QStringLiteral("全选")));
    m_chooseBtn->setTitleColor(Qt::black);
    m_chooseBtn->setImageNamed(QStringLiteral("mine_records_select_n"), KOStyledButton::StateNormal);
    m_chooseBtn->setImageNamed(QStringLiteral("mine_records_select_n"), KOStyledButton::StateHighlighted);
    m_chooseBtn->setImageNamed(QStringLiteral("mine_records_select_s"), KOStyledButton::StateSelected);
    m_chooseBtn->setImageEdgeInsets(QMargins(16, 0, -16, 0));
    m_chooseBtn->setTitleEdgeInsets(QMargins(24, 0, -24, 0));
    m_chooseBtn->setContentAlignLeft(true);

    const QColor red(255, 63, 0);
    QColor faint = red;
    faint.setAlphaF(0.3f);
    m_commitBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 16));
    m_commitBtn->setTitle(KOLocalized(QStringLiteral("删除")));
    m_commitBtn->setTitleColor(Qt::white);
    m_commitBtn->setCornerRadius(9);
    m_commitBtn->setBackgroundColor(red, KOStyledButton::StateNormal);
    m_commitBtn->setBackgroundColor(faint, KOStyledButton::StateHighlighted);
    m_commitBtn->setBackgroundColor(faint, KOStyledButton::StateDisabled);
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
    m_commitBtn->setGeometry(width() - 15 - 120, 12, 120, 48);
    // Half a point, drawn as one pixel.
    m_line->setGeometry(0, 0, width(), 1);
}
