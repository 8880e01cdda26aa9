#include "settingsheets/KOQuilOvenGearSelectItem.h"

#include "settingsheets/KOAnimatedSwitch.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QEvent>
#include <QLabel>

KOQuilOvenGearSelectItem::KOQuilOvenGearSelectItem(QWidget* parent) : QWidget(parent) {
    // The item is drawn on the row's white scroll view; it paints no background of its own so
    // that its ripple, which is wider than the item and lies behind it, shows around the icon.
    m_selectedByUserTap = false;

    m_lotAnimateView = new KOAnimatedSwitch(QStringLiteral("tapRipple_switch"), parent);
    m_lotAnimateView->setObjectName(QStringLiteral("gearRipple"));
    m_lotAnimateView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_iconView = new QLabel(this);
    m_iconView->setObjectName(QStringLiteral("gearIcon"));
    m_iconView->setAlignment(Qt::AlignCenter);
    // The name stands 15 below the 100-high item's icon and reaches past the item's bottom: like
    // the ripple it lives beside the item, so it is drawn whole.
    m_gearLab = new QLabel(parent);
    m_gearLab->setObjectName(QStringLiteral("gearName"));
    m_gearLab->setFont(KTFont::font(QStringLiteral("system"), 15));
    m_gearLab->setAlignment(Qt::AlignCenter);
    m_gearLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_commitBtn = new KTButton(this);
    m_commitBtn->setObjectName(QStringLiteral("gearButton"));
    for (QWidget* w : {static_cast<QWidget*>(m_iconView), static_cast<QWidget*>(m_gearLab.data())})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutItem();
}

KOQuilOvenGearSelectItem::~KOQuilOvenGearSelectItem() {
    delete m_lotAnimateView;
    delete m_gearLab;
}

bool KOQuilOvenGearSelectItem::event(QEvent* event) {
    // The ripple lives beside the item in the item's parent, just below it.
    if (event->type() == QEvent::ParentChange && m_lotAnimateView && m_gearLab) {
        m_lotAnimateView->setParent(parentWidget());
        m_gearLab->setParent(parentWidget());
        placeRipple();
    }
    if (event->type() == QEvent::Show)
        placeRipple();
    if (event->type() == QEvent::Hide && m_lotAnimateView && m_gearLab) {
        m_lotAnimateView->hide();
        m_gearLab->hide();
    }
    return QWidget::event(event);
}

void KOQuilOvenGearSelectItem::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeRipple();
}

void KOQuilOvenGearSelectItem::placeRipple() {
    if (!m_lotAnimateView || !m_gearLab)
        return;
    const int side = qRound(75 * KTPhoneProfile::current().scale());
    const int ripple = qRound(95.56 * KTPhoneProfile::current().scale());
    const QPoint iconCentre = pos() + QPoint(width() / 2, side / 2);
    m_lotAnimateView->setGeometry(iconCentre.x() - ripple / 2, iconCentre.y() - ripple / 2, ripple, ripple);
    // A 15-high line 15 below the icon, drawn in a slightly taller label centred on it.
    m_gearLab->setGeometry(pos().x(), pos().y() + side + 15 - 3, width(), 15 + 6);
    if (parentWidget()) {
        m_lotAnimateView->setVisible(!isHidden());
        m_lotAnimateView->stackUnder(this);
        m_gearLab->setVisible(!isHidden());
        m_gearLab->raise();
    }
}

void KOQuilOvenGearSelectItem::setViewModel(const KOQuilOvenFunGearTimeViewModelPtr& viewModel) {
    m_bag.disposeAll();
    m_viewModel = viewModel;
    if (!viewModel)
        return;
    // The catalogue stores its gears' names in Chinese; the button reads them in the language in use.
    m_gearLab->setText(KOLocalized(viewModel->gearName()));
    applyLook(viewModel->selected());
    // The selection is followed from wherever it changes; the current value arrives at once and
    // shows without animation unless the user has tapped in the row.
    QPointer<KOQuilOvenGearSelectItem> weakSelf(this);
    m_bag += viewModel->selectedObservable().subscribe(
        [weakSelf](bool) {
            if (weakSelf)
                weakSelf->updateSelected();
        },
        this);
}

void KOQuilOvenGearSelectItem::updateSelected() {
    const bool on = m_viewModel && m_viewModel->selected();
    m_lotAnimateView->setOn(on, m_selectedByUserTap && on);
    applyLook(on);
    m_shownSelected = on;
}

void KOQuilOvenGearSelectItem::applyLook(bool on) {
    if (!m_viewModel)
        return;
    m_iconName =
        KTFormat::string(on ? QStringLiteral("%@_s") : QStringLiteral("%@_n"), {m_viewModel->gearImg()});
    const int side = qRound(75 * KTPhoneProfile::current().scale());
    m_iconView->setPixmap(KTImage::named(m_iconName, QSize(side, side) * 2)
                              .scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_gearLab->setStyleSheet(on ? QStringLiteral("color: #FF3F00; background: transparent;")
                                : QStringLiteral("color: #000000; background: transparent;"));
}

void KOQuilOvenGearSelectItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItem();
}

void KOQuilOvenGearSelectItem::layoutItem() {
    const int side = qRound(75 * KTPhoneProfile::current().scale());
    const QRect icon(width() / 2 - side / 2, 0, side, side);
    m_iconView->setGeometry(icon);
    placeRipple();
    m_commitBtn->setGeometry(rect());
}
