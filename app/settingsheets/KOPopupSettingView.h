#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class KOModeSetPickerView;
class QLabel;
class QPushButton;
class QAbstractButton;

// The bottom sheet in which one value of a mode is set before it starts: a title, the setting
// picker, an OK button and, for a probe target, the probe switch. It edits a copy; the owner's
// completion decides whether the edit is taken (and the sheet closes).
class KOPopupSettingView : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<bool(const KOQuilOvenModeSetViewModelPtr& edited)>;
    using Cancel = std::function<void()>;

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
    void show();
    // Slides the sheet away over 0.5 s, then runs the callback and removes the sheet.
    void hide(std::function<void()> done);
    // The cancel path: the backdrop and the cancel button.
    void hide();
    // The OK path.
    void commitCallBack();
    // The probe switch.
    void switchAction();

    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    QString unitStr() const { return m_unitStr; }
    bool isInCooking() const { return m_inCooking; }
    bool isShowRulerOnly() const { return m_showRulerOnly; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* commitBtn() const { return m_commitBtn; }
    QAbstractButton* probeSwitch() const { return m_switch; }
    KOModeSetPickerView* pickerView() const { return m_pickerView; }
    QWidget* rulerMask() const { return m_rulerMask; }
    QWidget* contentView() const { return m_contentView; }
    bool isHiding() const { return m_hiding; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent();
    void refreshProbe();

    QWidget* m_contentView;
    QLabel* m_titleLabel;
    QAbstractButton* m_switch;
    QPushButton* m_commitBtn;
    KOModeSetPickerView* m_pickerView;
    QWidget* m_rulerMask;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_unitStr;
    bool m_inCooking = false;
    bool m_showRulerOnly = false;
    bool m_hiding = false;
    Completion m_completion;
    Cancel m_cancleBlock;
};
