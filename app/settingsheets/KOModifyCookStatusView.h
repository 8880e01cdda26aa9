#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <QWidget>
#include <functional>

class KOModeSetPickerView;
class QLabel;
class QPushButton;

// The full-window sheet in which one setting of the running programme is changed: a title, the
// setting picker, Cancel and OK. It edits a copy; the caller's validation block may refuse the
// value (the sheet stays open), and the completion runs after the sheet has closed.
class KOModifyCookStatusView : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(const KOQuilOvenModeSetViewModelPtr& edited)>;
    using OkBlock = std::function<bool(const KOQuilOvenModeSetViewModelPtr& edited)>;

    static KOModifyCookStatusView*
    showCookStatusViewWith(const QString& title, const KOQuilOvenModeSetViewModelPtr& viewModel,
                           const KOQuilOvenModeSetViewModelPtr& associateVM, const QString& unitString,
                           bool showRulerOnlyWithMoreSet, Completion completion, OkBlock okBlock,
                           std::function<void()> cancleBlock, QWidget* host = nullptr);

    explicit KOModifyCookStatusView(QWidget* parent = nullptr);

    void show();
    // Fades and shrinks the sheet away over 0.5 s, removes it, then runs the block.
    void dismiss(std::function<void()> done);
    void updateTempUnitImage(qint64 tempUnit);
    void clickCancelBtn();
    void clickOkBtn();

    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    QString title() const { return m_title; }
    qint64 tempUnit() const { return m_tempUnit; }
    KOModeSetPickerView* setPickView() const { return m_picker; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QPushButton* okBtn() const { return m_okBtn; }
    bool isDismissing() const { return m_dismissing; }

    // A value as the ruler row of this sheet writes it (seconds for a time setting).
    static QString getReturnString(const KOQuilOvenModeSetViewModel& set, double value, bool needUnit,
                                   bool isRule, const QString& unitStr = QString());

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent();

    KOModeSetPickerView* m_picker;
    QLabel* m_titleLabel;
    QPushButton* m_cancelBtn;
    QPushButton* m_okBtn;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_title;
    qint64 m_tempUnit = 0;
    bool m_dismissing = false;
    std::function<void()> m_cancleBlock;
    OkBlock m_okBlock;
    Completion m_completion;
};
