#pragma once

#include "settingsheets/KOAnimatedSwitch.h"
#include "settingsheets/KOQuilOvenFunOptionViewModels.h"

#include <KTDisposable.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>

class KTButton;

// One gear button of the gear row: the gear's icon with a ripple behind it and its name. The
// selected gear is red; the ripple plays only for a choice the user made in the row.
class KOQuilOvenGearSelectItem : public QWidget {
    Q_OBJECT
public:
    explicit KOQuilOvenGearSelectItem(QWidget* parent = nullptr);
    ~KOQuilOvenGearSelectItem() override;

    KOQuilOvenFunGearTimeViewModelPtr viewModel() const { return m_viewModel; }
    void setViewModel(const KOQuilOvenFunGearTimeViewModelPtr& viewModel);
    bool selectedByUserTap() const { return m_selectedByUserTap; }
    void setSelectedByUserTap(bool byTap) { m_selectedByUserTap = byTap; }
    // Follows the gear's selected flag: the ripple, the icon and the name colour. Runs on every
    // change of the flag, wherever it is made.
    void updateSelected();

    KTButton* commitBtn() const { return m_commitBtn; }
    QLabel* iconView() const { return m_iconView; }
    KOAnimatedSwitch* lotAnimateView() const { return m_lotAnimateView; }
    QLabel* gearLab() const { return m_gearLab; }
    QString iconName() const { return m_iconName; }
    bool isShownSelected() const { return m_shownSelected; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyLook(bool on);
    void layoutItem();
    void placeRipple();

    KTButton* m_commitBtn;
    QLabel* m_iconView;
    QPointer<KOAnimatedSwitch> m_lotAnimateView;
    QPointer<QLabel> m_gearLab;
    KOQuilOvenFunGearTimeViewModelPtr m_viewModel;
    bool m_selectedByUserTap = false;
    bool m_shownSelected = false;
    QString m_iconName;
    KTDisposeBag m_bag;
};
