/*
 * Lays out a setting's controllable extras as a grid inside a table row and turns taps on them
 * into switch requests. Loading a view model filters its extras into one list, which the section
 * count, the item count and the item building all read, and then reloads the grid. A tap on an
 * ordinary extra is carried out here and completed at once, while a tap on a probe goes to the
 * owner's block together with the completion. In both cases the completion redraws that one item
 * from the extra's actual state, not from the requested one.
 */
#include "settingsheets/KOQuilOvenMoreListCell.h"

#include "settingsheets/KOAnimatedSwitch.h"
#include "settingsheets/KOMoreSetItemCell.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QPointer>

namespace {
const QString kMoreListCellItemIdentifier = QStringLiteral("KOMoreSetItemCell");
} // namespace

KOQuilOvenMoreListCell::KOQuilOvenMoreListCell(const QString& reuseIdentifier, QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);

    m_titleLab = new QLabel(contentView());
    m_titleLab->setObjectName(QStringLiteral("moreListTitle"));
    m_titleLab->setFont(KTFont::font(QStringLiteral("system"), 17));
    m_titleLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));

    auto* layout = new KTCollectionViewFlowLayout;
    layout->setScrollDirection(KTCollectionViewFlowLayout::ScrollDirectionVertical);
    layout->setSectionInset(QMarginsF(20, 0, 20, 0));
    m_collectionView = new KTCollectionView(layout, contentView());
    m_collectionView->setObjectName(QStringLiteral("moreListGrid"));
    // The grid never scrolls by itself, so the row must be tall enough for every line. At a scale
    // of 1, four extras make two lines of 120 with 10 between them, 250 in all, below the 39 taken
    // by the title.
    m_collectionView->setScrollEnabled(false);
    m_collectionView->setBounces(false);
    m_collectionView->setPagingEnabled(false);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setBackgroundColor(Qt::transparent);
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    m_collectionView->resize(phone.width, qRound(75 * phone.scale() + 45));
    m_collectionView->registerCell(kMoreListCellItemIdentifier,
                                   [] { return new KOMoreSetItemCell(kMoreListCellItemIdentifier); });
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    layoutRow();
}

void KOQuilOvenMoreListCell::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    if (!viewModel)
        return;
    m_viewModel = viewModel;
    m_titleLab->setText(viewModel->modeSetTitle());
    m_dataSource.clear();
    // Index paths count positions in this filtered list, not in moreSet(), so the two must not be
    // mixed.
    for (const auto& extra : viewModel->moreSet())
        if (extra->canControlled())
            m_dataSource.append(extra);
    // Tells a row loaded without controllable extras (one section, no items) from one never loaded
    // (no section). It must be set before the reload, which relies on the section count.
    m_hasDataSource = true;
    m_titleLab->setVisible(!m_dataSource.isEmpty());
    m_collectionView->reloadData();
}

int KOQuilOvenMoreListCell::numberOfSections(KTCollectionView*) {
    return m_hasDataSource ? 1 : 0;
}

int KOQuilOvenMoreListCell::numberOfItems(KTCollectionView*, int) {
    return int(m_dataSource.size());
}

KTCollectionViewCell* KOQuilOvenMoreListCell::cellForItem(KTCollectionView* collectionView,
                                                          const KTIndexPath& indexPath) {
    auto* item =
        static_cast<KOMoreSetItemCell*>(collectionView->dequeueReusableCell(kMoreListCellItemIdentifier));
    // QList::at() needs a valid index, so an index outside the list gets the dequeued item back
    // unfilled.
    if (indexPath.item() < 0 || indexPath.item() >= m_dataSource.size())
        return item;
    const auto extra = m_dataSource.at(indexPath.item());
    item->setViewModel(extra);
    // Only the probe shows the setting's current value; the others get a null text, so a reused
    // item does not keep a probe's temperature.
    item->setTemperatureText(
        extra->moreType() == MoreSetTypeProbe && m_viewModel ? m_viewModel->currentValue() : QString());
    item->setUnitSymbolName(KTFormat::string(QStringLiteral("icon_tem_symbol_%@_red"),
                                             {m_viewModel ? m_viewModel->tempUnit() : QString()}));
    // A reused item shows its own extra's ripple state without playing it.
    item->lotAnimateView()->setOn(extra->enable(), false);
    return item;
}

// The completion may run long after the tap, when the item is gone or the list is shorter, hence
// both checks. Unlike cellForItem, this plays the switch animation.
void KOQuilOvenMoreListCell::refreshItem(const KTIndexPath& indexPath) {
    auto* item = qobject_cast<KOMoreSetItemCell*>(m_collectionView->cellForItem(indexPath));
    if (!item || indexPath.item() >= m_dataSource.size())
        return;
    const auto extra = m_dataSource.at(indexPath.item());
    item->setTemperatureText(
        extra->moreType() == MoreSetTypeProbe && m_viewModel ? m_viewModel->currentValue() : QString());
    item->setUnitSymbolName(KTFormat::string(QStringLiteral("icon_tem_symbol_%@_red"),
                                             {m_viewModel ? m_viewModel->tempUnit() : QString()}));
    item->lotAnimateView()->setOn(extra->enable(), true);
}

void KOQuilOvenMoreListCell::didSelectItem(KTCollectionView*, const KTIndexPath& indexPath) {
    if (indexPath.item() < 0 || indexPath.item() >= m_dataSource.size())
        return;
    const auto extra = m_dataSource.at(indexPath.item());
    const bool requested = !extra->enable();
    // The owner may keep the completion beyond the row's life; the guarded pointer then makes it
    // do nothing. A completion with false leaves the item as it is.
    QPointer<KOQuilOvenMoreListCell> weakSelf(this);
    const Completion completion = [weakSelf, indexPath](bool ok) {
        if (ok && weakSelf)
            weakSelf->refreshItem(indexPath);
    };
    if (extra->moreType() == MoreSetTypeProbe) {
        // The probe's flag is not touched here, so without a block a tap on it has no effect.
        if (m_moreSetItemSelectedBlock)
            m_moreSetItemSelectedBlock(extra, requested, completion);
        return;
    }
    // An extra that may not be switched logs and keeps its state; the item still refreshes.
    extra->updateMoreSetIsEnable(requested);
    completion(true);
}

QSizeF KOQuilOvenMoreListCell::sizeForItem(KTCollectionView* collectionView, const KTIndexPath&) {
    const double s = KTPhoneProfile::current().scale();
    // The 40 is the section's left and right inset. At a width of 375 an item is about 104.99
    // wide: three fill 314.96 of the 335 left, and a fourth would not fit.
    return {(collectionView->width() - 40 - 20.04) / 3, 75 * s + 45};
}

void KOQuilOvenMoreListCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    layoutRow();
}

void KOQuilOvenMoreListCell::layoutRow() {
    const QWidget* content = contentView();
    // The title's box is 16 high at 18 from the top; its label is a little taller around that
    // box so the 17-point text is not clipped.
    m_titleLab->setGeometry(20, 18 - 3, qMax(0, content->width() - 40), 16 + 6);
    const int gridTop = 18 + 16 + 5;
    m_collectionView->setGeometry(0, gridTop, content->width(), qMax(0, content->height() - gridTop));
}
