#pragma once

#include "settingsheets/KOQuilOvenFunOptionViewModels.h"

#include <KTDisposable.h>
#include <KTTableViewCell.h>

#include <functional>
#include <optional>

class QLabel;
class KOAnimatedSwitch;

// A table row for one on/off extra of a setting (hot air, rotation, probe, preheat): icon,
// name, a detail line, an animated switch and an optional header line above. It follows the
// extra's enable flag from wherever it changes. A flip of the switch does not change the extra:
// the row reports it to its owner, who decides.
class KOQuilOvenMoreSetCell : public KTTableViewCell {
    Q_OBJECT
public:
    explicit KOQuilOvenMoreSetCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    KOQuilOvenFunMoreSetViewModelPtr viewModel() const { return m_viewModel; }
    void setViewModel(const KOQuilOvenFunMoreSetViewModelPtr& viewModel);
    // No value counts as hidden.
    std::optional<bool> hiddenHeader() const { return m_hiddenHeader; }
    void setHiddenHeader(std::optional<bool> hidden);
    void setOpenSwitchValueChange(std::function<void(const KOQuilOvenFunMoreSetViewModelPtr&, bool)> block) {
        m_openSwitchValueChange = std::move(block);
    }

    QLabel* headerLab() const { return m_headerLab; }
    QLabel* iconV() const { return m_iconV; }
    QLabel* titleLab() const { return m_titleLab; }
    QLabel* detailLab() const { return m_detailLab; }
    KOAnimatedSwitch* openSwitch() const { return m_openSwitch; }
    QString iconName() const { return m_iconName; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindingSingals();
    void applyEnable(bool enable);
    void updateDetail();
    void setIcon(bool on);
    void layoutRow();

    QLabel* m_headerLab;
    QLabel* m_iconV;
    QLabel* m_titleLab;
    QLabel* m_detailLab;
    KOAnimatedSwitch* m_openSwitch;
    std::optional<bool> m_hiddenHeader;
    KOQuilOvenFunMoreSetViewModelPtr m_viewModel;
    std::function<void(const KOQuilOvenFunMoreSetViewModelPtr&, bool)> m_openSwitchValueChange;
    KTDisposeBag m_extraBag;
    QString m_iconName;
};
