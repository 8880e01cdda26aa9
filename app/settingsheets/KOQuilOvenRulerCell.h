#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTTableViewCell.h>

#include <QPointer>

class QLabel;
class KTTableView;
class WDDividingRulerView;

// A table row that edits one adjustable setting of a mode with the ruler picker: the setting's
// title over a horizontal ruler; every value under the indicator goes into the setting at once.
// A host sets tableView and viewModel; the rest follows. Time settings run the ruler in minutes
// and write seconds.
class KOQuilOvenRulerCell : public KTTableViewCell {
    Q_OBJECT
public:
    explicit KOQuilOvenRulerCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);
    ~KOQuilOvenRulerCell() override;

    KTTableView* tableView() const { return m_tableView; }
    void setTableView(KTTableView* tableView);
    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    // A null view model leaves the row as it was.
    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    QString unitStr() const { return m_unitStr; }
    void setUnitStr(const QString& unit) { m_unitStr = unit; }
    double titleLabOffsetBottom() const { return m_titleLabOffsetBottom; }
    void setTitleLabOffsetBottom(double offset);

    QLabel* titleLab() const { return m_titleLab; }
    QWidget* rulerMask() const { return m_rulerMask; }
    WDDividingRulerView* rulerView() const { return m_rulerView; }

    // Copies the setting's range and steps into the ruler and redraws it.
    void updateRulerViewData(const KOQuilOvenModeSetViewModelPtr& viewModel);
    // The text for a value of the row's setting (time values in seconds).
    QString getReturnString(double value, bool needUnit) const;
    // Who takes a touch at a point of the row: nothing while the row is veiled or takes no
    // touches, the ruler (or its drag surface) inside the ruler, and outside the ruler only when
    // the table does not scroll and the point lies outside the row.
    QWidget* hitTest(QPoint pos) const;
    // Moves the veil in or out for where the row now stands on the screen.
    void updateMaskForTableOffset();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateConstraints();
    bool isTime() const;
    double divisor() const;
    QString scaleText(double value) const;
    QString didScroll(double value);
    QString didEndScrolling(double value);

    QPointer<KTTableView> m_tableView;
    // The table's viewport, which this row filters, as a plain object: the table sends its
    // viewport's last events while both are being destroyed, when neither answers calls.
    QPointer<QObject> m_tableViewport;
    QLabel* m_titleLab;
    QWidget* m_rulerMask;
    WDDividingRulerView* m_rulerView;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_unitStr;
    double m_titleLabOffsetBottom = -30;
    double m_lastOffsetY = qQNaN();
    bool m_forwarding = false;
};
