#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "widgets/KOButton.h"

#include <QWidget>
#include <functional>

class KOModeSetPickerView;
class QLabel;

// The preheat temperature page: the chosen mode's temperature on the setting picker, Cancel and
// Start. It edits a copy and reports it on Start, or nothing for any other close.
class KOPreheatTemp : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(const KOQuilOvenModeSetViewModelPtr& chosen)>;

    static KOPreheatTemp* showInView(QWidget* view, const QString& unityString, const QString& modeName,
                                     const KOQuilOvenModeSetViewModelPtr& viewModel, Completion completion);

    explicit KOPreheatTemp(QWidget* parent = nullptr);

    // Closes over 0.25 s, leaves the host and reports: the copy for Start, nothing otherwise.
    void dismiss(bool start);
    void dismiss() { dismiss(false); }
    void updateTempUnitImage(qint64 unit);

    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    KOButton* commitBtn() const { return m_commitBtn; }
    KOButton* cancleBtn() const { return m_cancleBtn; }
    KOModeSetPickerView* setPickView() const { return m_picker; }
    QString tempUnitImageName() const { return m_tempUnitImageName; }
    bool isClosing() const { return m_closing; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    QLabel* m_titleLabel;
    KOButton* m_commitBtn;
    KOButton* m_cancleBtn;
    KOModeSetPickerView* m_picker;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_tempUnitImageName;
    bool m_closing = false;
    Completion m_completion;
};
