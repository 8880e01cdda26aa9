#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTTableViewCell.h>

#include <QList>
#include <QPointer>

class QLabel;
class KTScrollView;
class KTTableView;
class KOQuilOvenGearSelectItem;

// A table row that offers a gear setting's presets as a row of big buttons, centred, scrolling
// sideways when they do not fit. A tap on another gear selects it in the setting, lets the
// associated setting (the cooking time whose range follows the gear) take over its range and
// reloads the owning table.
class KOQuilOvenGearSelectCell : public KTTableViewCell {
    Q_OBJECT
public:
    explicit KOQuilOvenGearSelectCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    // A null view model is ignored; any other (the same one too) rebuilds the items.
    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    KTTableView* tableView() const { return m_tableView; }
    void setTableView(KTTableView* tableView) { m_tableView = tableView; }
    KOQuilOvenModeSetViewModelPtr associateViewModel() const { return m_associateViewModel; }
    void setAssociateViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
        m_associateViewModel = viewModel;
    }

    // Rebuilds the items from the row's own view model; the argument is not read.
    void updateSelectedItems(const KOQuilOvenModeSetViewModelPtr& trigger);
    // What a tap on the item does.
    void itemTapped(KOQuilOvenGearSelectItem* item);

    QLabel* titleLab() const { return m_titleLab; }
    KTScrollView* scrollV() const { return m_scrollV; }
    // Where the scroll view stands in the row's content and how wide its content is. The widget
    // itself reaches a little further on every side (bleed()), so that the ripples and names,
    // which stand out of the 100-high items, are not cut off.
    QRect scrollFrame() const;
    QSize scrollContentSize() const;
    static int bleed();
    const QList<QPointer<KOQuilOvenGearSelectItem>>& items() const { return m_items; }

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeScrollView();

    QLabel* m_titleLab;
    KTScrollView* m_scrollV;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QPointer<KTTableView> m_tableView;
    KOQuilOvenModeSetViewModelPtr m_associateViewModel;
    QList<QPointer<KOQuilOvenGearSelectItem>> m_items;
    bool m_hasPlacement = false;
};
