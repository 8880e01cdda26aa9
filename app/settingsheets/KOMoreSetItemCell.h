#pragma once

#include "settingsheets/KOQuilOvenFunOptionViewModels.h"

#include <KTCollectionViewCell.h>
#include <KTDisposable.h>

class QLabel;
class KOAnimatedSwitch;

// One item of the extras grid: a big icon with a ripple behind it and the extra's name; the
// probe item also shows its target temperature with the unit symbol over the icon while on.
class KOMoreSetItemCell : public KTCollectionViewCell {
    Q_OBJECT
public:
    explicit KOMoreSetItemCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    KOQuilOvenFunMoreSetViewModelPtr viewModel() const { return m_viewModel; }
    void setViewModel(const KOQuilOvenFunMoreSetViewModelPtr& viewModel);
    // Brings icon, name colour and the temperature group up to date with the extra.
    void updateItemWithViewModel(const KOQuilOvenFunMoreSetViewModelPtr& viewModel);

    QLabel* iconView() const { return m_iconView; }
    KOAnimatedSwitch* lotAnimateView() const { return m_lotAnimateView; }
    QLabel* nameLab() const { return m_nameLab; }
    QWidget* prebeTempView() const { return m_prebeTempView; }
    QLabel* prebeTempLab() const { return m_prebeTempLab; }
    QLabel* cumsTemBolView() const { return m_cumsTemBolView; }
    QString iconName() const { return m_iconName; }
    void setTemperatureText(const QString& text);
    void setUnitSymbolName(const QString& imageName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItem();

    KOQuilOvenFunMoreSetViewModelPtr m_viewModel;
    QLabel* m_iconView;
    KOAnimatedSwitch* m_lotAnimateView;
    QLabel* m_nameLab;
    QWidget* m_prebeTempView;
    QLabel* m_prebeTempLab;
    QLabel* m_cumsTemBolView;
    QString m_unitSymbolName;
    KTDisposeBag m_bag;
    QString m_iconName;
};
