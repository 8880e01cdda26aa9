#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "widgets/KOButton.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class KOModeSetPickerView;
class QLabel;

// The bottom sheet in which one value of a mode is set before it starts: a title, the setting
// picker, an OK button and, for a probe target, the probe switch. It edits a copy; the owner's
// completion decides whether the edit is taken (and the sheet closes).
class KOPopupSettingView : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<bool(const KOQuilOvenModeSetViewModelPtr& edited)>;
    using Cancel = std::function<void()>;

    // Over view, else over the key window; with neither nothing is shown and nullptr
    // comes back.
    static KOPopupSettingView*
    popupInView(QWidget* view, const QString& settingTitle, const QString& ownModeName,
                const KOQuilOvenModeSetViewModelPtr& viewModel,
                const KOQuilOvenModeSetViewModelPtr& associateVM, const QString& unitString, bool inCooking,
                bool showRulerOnlyWithMoreSet, Completion completion, Cancel cancleBlock);

    explicit KOPopupSettingView(QWidget* parent = nullptr);

    void updateTitle(const QString& title, const QString& ownModeName,
                     const KOQuilOvenModeSetViewModelPtr& viewModel,
                     const KOQuilOvenModeSetViewModelPtr& associateVM, const QString& unitString,
                     bool inCooking, bool showRulerOnlyWithMoreSet);
    // Shows the sheet over its host: the white sheet slides up while the backdrop dims (0.5 s).
    void present();
    // Slides the sheet away over 0.5 s, then runs the callback and removes the sheet. The
    // widget's own hide() stays reachable beside it and does only what it does on any widget.
    void hide(std::function<void()> done);
    using QWidget::hide;
    // The cancel path (a touch on the dimmed backdrop): runs the owner's cancel block, then closes.
    void cancel();
    // The OK path.
    void commitCallBack();
    // The probe switch.
    void switchAction();

    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    QString unitStr() const { return m_unitStr; }
    bool isInCooking() const { return m_inCooking; }
    bool isShowRulerOnly() const { return m_showRulerOnly; }
    QLabel* titleLabel() const { return m_titleLabel; }
    KOButton* commitBtn() const { return m_commitBtn; }
    KOButton* probeSwitch() const { return m_switchImg; }
    QString switchImageName() const { return m_switchImageName; }
    QWidget* maskView() const { return m_mask; }
    KOModeSetPickerView* pickerView() const { return m_pickerView; }
    QWidget* rulerMask() const { return m_rulerMask; }
    QWidget* contentView() const { return m_contentView; }
    bool isHiding() const { return m_hiding; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContent();
    void refreshProbe();
    void setSwitchImage(bool on);
    void setVeilAlpha(double alpha);
    // Gives the focus to "确定" when it rests on a wheel the veil now covers.
    void leaveVeiledWheels();
    // The content's distance below its resting place (0 shown, its height hidden).
    void setContentDrop(double drop);

    QWidget* m_mask;
    QWidget* m_contentView;
    QLabel* m_titleLabel;
    KOButton* m_switchImg;
    QString m_switchImageName;
    double m_contentDrop = 0;
    KOButton* m_commitBtn;
    KOModeSetPickerView* m_pickerView;
    QWidget* m_rulerMask;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_unitStr;
    bool m_inCooking = false;
    bool m_showRulerOnly = false;
    bool m_hiding = false;
    Completion m_completion;
    Cancel m_cancleBlock;
    // Blocks of hide: calls made while the sheet was already closing.
    std::vector<std::function<void()>> m_pendingHideBlocks;
};
