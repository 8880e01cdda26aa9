#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTTableViewCell.h>

class QLabel;
class WDDividingRulerView;

// A row that shows one setting of the running programme on a ruler under a large current
// value, with the degree sign beside temperatures. It belongs with the change-while-cooking
// sheet as its ruler form; the sheet itself uses the setting picker.
class KOModifyCookStatusTableViewCell : public KTTableViewCell {
    Q_OBJECT
public:
    explicit KOModifyCookStatusTableViewCell(const QString& reuseIdentifier = QString(),
                                             QWidget* parent = nullptr);

    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    void setUnitStr(const QString& unit) { m_unitStr = unit; }
    QString unitStr() const { return m_unitStr; }
    // The last value taken from the ruler (seconds for a time).
    QString currValue() const { return m_currValue; }

    void updateTempUnitImage(qint64 tempUnit);
    // Puts the setting's range, step and value on the ruler (a time counts minutes there).
    void updateRulerViewData(const KOQuilOvenModeSetViewModelPtr& viewModel);
    // A value as the row shows it, by the shown setting's kind (seconds for a time).
    QString getReturnString(double value, bool needUnit, bool isRule) const;
    static QString getReturnString(const KOQuilOvenModeSetViewModel& set, double value, bool needUnit,
                                   bool isRule, const QString& unitStr = QString());
    // Touches just outside the row reach the ruler when it slides over its whole width.
    QWidget* hitTest(QPoint pos);

    QLabel* titleLab() const { return m_titleLab; }
    QLabel* currValueLabel() const { return m_currValueLabel; }
    QLabel* unitImageView() const { return m_unitImageView; }
    QString unitImageName() const { return m_unitImageName; }
    WDDividingRulerView* rulerView() const { return m_rulerView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The ruler counts minutes for a time setting and the setting's own unit otherwise.
    double divisor() const;
    void showValue(double value);
    void layoutContent();

    QLabel* m_titleLab;
    QLabel* m_currValueLabel;
    QLabel* m_unitImageView;
    QString m_unitImageName;
    WDDividingRulerView* m_rulerView = nullptr;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_unitStr;
    QString m_currValue;
};
