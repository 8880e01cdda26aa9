/*
 * Shows one extra as a table row and follows it through subscriptions. A change of the extra's
 * enable flag moves the switch and updates the icon and the detail line; a change of its detail
 * flag updates the detail line alone. In the other direction, a flip by the user is only passed to
 * the owner's block, and the row catches up when the extra itself changes. Giving the row another
 * extra ends the old subscriptions before new ones begin.
 */
#include "settingsheets/KOQuilOvenMoreSetCell.h"

#include "settingsheets/KOAnimatedSwitch.h"
#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QPointer>

KOQuilOvenMoreSetCell::KOQuilOvenMoreSetCell(const QString& reuseIdentifier, QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);
    // Touch-exclusive: a press on the row is the row's alone (Qt hands a mouse press to one
    // widget, so nothing more is needed).

    m_headerLab = new QLabel(contentView());
    m_headerLab->setObjectName(QStringLiteral("moreSetHeader"));
    m_headerLab->setFont(KTFont::medium(21));
    m_headerLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_headerLab->hide();

    m_iconV = new QLabel(contentView());
    m_iconV->setObjectName(QStringLiteral("moreSetIcon"));
    m_iconV->setScaledContents(true);

    m_titleLab = new QLabel(contentView());
    m_titleLab->setObjectName(QStringLiteral("moreSetTitle"));
    m_titleLab->setFont(KTFont::font(QStringLiteral("system"), 17));
    m_titleLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_titleLab->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_detailLab = new QLabel(contentView());
    m_detailLab->setObjectName(QStringLiteral("moreSetDetail"));
    m_detailLab->setFont(KTFont::font(QStringLiteral("system"), 12));
    m_detailLab->setStyleSheet(QStringLiteral("color: #FF3F00; background: transparent;"));
    m_detailLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detailLab->hide();

    m_openSwitch = new KOAnimatedSwitch(QStringLiteral("switch_red"), contentView());
    m_openSwitch->setObjectName(QStringLiteral("moreSetSwitch"));
    m_openSwitch->setInteractiveDrag(true);
    // Presses on the texts and the icon pass through to the row beneath instead of stopping at a
    // label.
    for (QWidget* w : {static_cast<QWidget*>(m_headerLab), static_cast<QWidget*>(m_iconV),
                       static_cast<QWidget*>(m_titleLab), static_cast<QWidget*>(m_detailLab)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This also loads the empty state, which writes to the labels and the icon, so it must run
    // after all of them exist.
    bindingSingals();
    layoutRow();
}

void KOQuilOvenMoreSetCell::bindingSingals() {
    // The user's flip goes to the owner; the extra itself is left alone.
    connect(m_openSwitch, &KOAnimatedSwitch::valueChanged, this, [this](bool on) {
        // The block gets the extra shown at the time of the flip, not the one present when the
        // signal was connected.
        if (m_openSwitchValueChange)
            m_openSwitchValueChange(m_viewModel, on);
        KOQuilOvenModeSetViewModel::showShockByCallView(this);
    });
    setViewModel(nullptr);
    setHiddenHeader(std::nullopt);
}

void KOQuilOvenMoreSetCell::setViewModel(const KOQuilOvenFunMoreSetViewModelPtr& viewModel) {
    // Without this a reused row would go on following the extra it showed before.
    m_extraBag.disposeAll();
    m_viewModel = viewModel;
    m_titleLab->setText(viewModel ? viewModel->moreSetName() : QString());
    // setIcon takes the image name from m_viewModel, so the member has to be assigned first.
    setIcon(viewModel && viewModel->enable());
    layoutRow();
    if (!viewModel)
        return;
    // The callbacks hold a guarded pointer, so one that runs after the row is gone does nothing.
    QPointer<KOQuilOvenMoreSetCell> weakSelf(this);
    m_extraBag += viewModel->enableObservable().subscribe(
        [weakSelf](bool enable) {
            if (weakSelf)
                weakSelf->applyEnable(enable);
        },
        this);
    m_extraBag += viewModel->showDetailObservable().subscribe(
        [weakSelf](bool) {
            if (weakSelf)
                weakSelf->updateDetail();
        },
        this);
}

void KOQuilOvenMoreSetCell::setHiddenHeader(std::optional<bool> hidden) {
    m_hiddenHeader = hidden;
    m_headerLab->setVisible(!hidden.value_or(true));
}

void KOQuilOvenMoreSetCell::applyEnable(bool enable) {
    // When the user's own flip has led the owner to change the extra, the switch already stands
    // right and is not animated a second time.
    if (m_openSwitch->isOn() != enable)
        m_openSwitch->setOn(enable, true);
    updateDetail();
    setIcon(enable);
}

void KOQuilOvenMoreSetCell::updateDetail() {
    // Needs an extra that is both enabled and wants its detail shown, which is why both
    // subscriptions end up here.
    m_detailLab->setVisible(m_viewModel && m_viewModel->enable() && m_viewModel->showDetail());
}

void KOQuilOvenMoreSetCell::setIcon(bool on) {
    if (!m_viewModel) {
        m_iconName.clear();
        m_iconV->setPixmap(QPixmap());
        return;
    }
    // An image name of "fan" gives "fan_s" when on and "fan_n" when off.
    m_iconName =
        KTFormat::string(on ? QStringLiteral("%@_s") : QStringLiteral("%@_n"), {m_viewModel->moreSetImg()});
    // The image is requested at twice the side of the 30 by 30 label, which scales its contents
    // down to fit.
    m_iconV->setPixmap(KTImage::named(m_iconName, QSize(60, 60)));
}

void KOQuilOvenMoreSetCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    layoutRow();
}

void KOQuilOvenMoreSetCell::layoutRow() {
    const QWidget* content = contentView();
    const int w = content->width();
    const int h = content->height();
    const double s = KTPhoneProfile::current().scale();
    const int centreX = w / 2;
    // Grown about the design's row to the font's line, so the header keeps its letters' feet.
    m_headerLab->setGeometry(KTFont::singleLineRect(
        m_headerLab->font(), QRect(qRound(20 * s), qRound(h - 80.5 - 21), qMax(0, w - qRound(40 * s)), 21)));
    // Icon, name, detail and switch hang from the bottom edge, so extra row height opens up above
    // them, where the header stands. With a height of 60 the icon's top is at 15.
    const QRect icon(20, h - 15 - 30, 30, 30);
    m_iconV->setGeometry(icon);
    const int iconCentreY = icon.center().y();
    const int switchLeft = w - 10 - 64;
    m_openSwitch->setGeometry(switchLeft, iconCentreY - 47 / 2, 64, 47);
    // QRect::right() is one less than the true edge, hence the added 1: the icon ends at 50 and
    // the name starts at 60.
    const int nameLeft = icon.right() + 1 + 10;
    // The name runs left-aligned up to the row's centre, the detail right-aligned from there to
    // the switch, so texts an owner sets later need no new layout pass.
    m_titleLab->setGeometry(nameLeft, iconCentreY - 12, qMax(0, centreX - nameLeft), 24);
    // At a width of 375 the switch starts at 301, so the detail runs from 187 to 296.
    const int detailRight = switchLeft - 5;
    m_detailLab->setGeometry(centreX, iconCentreY - 9, qMax(0, detailRight - centreX), 18);
}
