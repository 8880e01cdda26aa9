#include "settingsheets/KOMoreSetItemCell.h"

#include "settingsheets/KOAnimatedSwitch.h"
#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QPointer>

KOMoreSetItemCell::KOMoreSetItemCell(const QString& reuseIdentifier, QWidget* parent)
    : KTCollectionViewCell(reuseIdentifier, parent) {
    QWidget* content = contentView();
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);

    // The ripple lies behind the icon and takes no touches.
    m_lotAnimateView = new KOAnimatedSwitch(QStringLiteral("tapRipple_switch"), content);
    m_lotAnimateView->setObjectName(QStringLiteral("moreItemRipple"));
    m_lotAnimateView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_iconView = new QLabel(content);
    m_iconView->setObjectName(QStringLiteral("moreItemIcon"));
    m_iconView->setAlignment(Qt::AlignCenter);
    m_nameLab = new QLabel(content);
    m_nameLab->setObjectName(QStringLiteral("moreItemName"));
    m_nameLab->setFont(KTFont::font(QStringLiteral("system"), 15));
    m_nameLab->setAlignment(Qt::AlignCenter);
    m_nameLab->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 153); background: transparent;"));
    m_prebeTempView = new QWidget(content);
    m_prebeTempView->setObjectName(QStringLiteral("moreItemTemperature"));
    m_prebeTempView->hide();
    m_prebeTempLab = new QLabel(m_prebeTempView);
    m_prebeTempLab->setFont(KTFont::font(QStringLiteral("DINNextLTPro-Condensed"), 30));
    m_prebeTempLab->setAlignment(Qt::AlignCenter);
    m_prebeTempLab->setStyleSheet(QStringLiteral("color: #FF3F00; background: transparent;"));
    m_cumsTemBolView = new QLabel(m_prebeTempView);
    m_cumsTemBolView->setAlignment(Qt::AlignCenter);
    for (QWidget* w : {static_cast<QWidget*>(m_iconView), static_cast<QWidget*>(m_nameLab), m_prebeTempView})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutItem();
}

void KOMoreSetItemCell::setViewModel(const KOQuilOvenFunMoreSetViewModelPtr& viewModel) {
    m_bag.disposeAll();
    m_viewModel = viewModel;
    if (!viewModel)
        return;
    // The enable observation delivers at once, which also covers the set value itself.
    QPointer<KOMoreSetItemCell> weakSelf(this);
    m_bag += viewModel->enableObservable().subscribe(
        [weakSelf](bool) {
            if (weakSelf)
                weakSelf->updateItemWithViewModel(weakSelf->m_viewModel);
        },
        this);
}

void KOMoreSetItemCell::updateItemWithViewModel(const KOQuilOvenFunMoreSetViewModelPtr& viewModel) {
    if (!viewModel)
        return;
    m_nameLab->setText(viewModel->moreSetName());
    const bool on = viewModel->enable();
    const bool probe = viewModel->moreType() == MoreSetTypeProbe;
    m_prebeTempView->setVisible(on && probe);
    const QString format = !on     ? QStringLiteral("%@_n")
                           : probe ? QStringLiteral("%@_s_s")
                                   : QStringLiteral("%@_s");
    m_iconName = KTFormat::string(format, {viewModel->moreSetImg()});
    const int side = qRound(75 * KTPhoneProfile::current().scale());
    m_iconView->setPixmap(KTImage::named(m_iconName, QSize(side, side) * 2)
                              .scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_nameLab->setStyleSheet(on ? QStringLiteral("color: #FF3F00; background: transparent;")
                                : QStringLiteral("color: rgba(0, 0, 0, 153); background: transparent;"));
    layoutItem();
}

void KOMoreSetItemCell::setTemperatureText(const QString& text) {
    m_prebeTempLab->setText(text);
    layoutItem();
}

void KOMoreSetItemCell::setUnitSymbolName(const QString& imageName) {
    m_unitSymbolName = imageName;
    layoutItem();
}

void KOMoreSetItemCell::resizeEvent(QResizeEvent* event) {
    KTCollectionViewCell::resizeEvent(event);
    layoutItem();
}

void KOMoreSetItemCell::layoutItem() {
    const QWidget* content = contentView();
    const double s = KTPhoneProfile::current().scale();
    const int side = qRound(75 * s);
    const int cx = content->width() / 2;
    const QRect icon(cx - side / 2, 15, side, side);
    m_iconView->setGeometry(icon);
    const int ripple = qRound(95.56 * s);
    m_lotAnimateView->setGeometry(icon.center().x() - ripple / 2 + 1, icon.center().y() - ripple / 2 + 1,
                                  ripple, ripple);
    // A 15-high line 15 below the icon, drawn in a label of the font's own line height centred on
    // it. That line ends at the cell's foot, so the label rises by what the taller line would put
    // past it: the name is drawn whole inside its cell.
    QRect name =
        KTFont::singleLineRect(m_nameLab->font(), QRect(0, icon.bottom() + 1 + 15, content->width(), 15));
    name.translate(0, -qMax(0, name.bottom() - (content->height() - 1)));
    m_nameLab->setGeometry(name);
    // The temperature group: centred on the icon, a little below its centre, at most the icon's
    // width less 5. The figures keep their whole width; the unit symbol, 3.5 right of them, is
    // fitted into what is left of the group, at the group's height.
    const int maxGroup = qMax(0, side - 5);
    const int textShown = qMin(m_prebeTempLab->sizeHint().width(), maxGroup);
    const int symbolWidth =
        m_unitSymbolName.isEmpty() ? 0 : qMax(0, qMin(30, qRound(maxGroup - textShown - 3.5)));
    const int groupWidth = symbolWidth > 0 ? qRound(textShown + 3.5 + symbolWidth) : textShown;
    const int groupCentreY = icon.center().y() + qRound(5 * s);
    m_prebeTempView->setGeometry(icon.center().x() - groupWidth / 2, groupCentreY - 15, groupWidth, 30);
    m_prebeTempLab->setGeometry(0, 0, textShown, 30);
    m_cumsTemBolView->setGeometry(groupWidth - symbolWidth, -3, symbolWidth, 30);
    m_cumsTemBolView->setPixmap(
        symbolWidth > 0 ? KTImage::named(m_unitSymbolName, QSize(60, 60))
                              .scaled(QSize(symbolWidth, 30), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        : QPixmap());
}
