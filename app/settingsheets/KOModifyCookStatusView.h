#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "widgets/KOButton.h"

#include <QWidget>
#include <functional>
#include <vector>

class KOModeSetPickerView;
class QLabel;

// The full-window sheet in which one setting of the running programme is changed: a title, the
// setting picker, Cancel and OK. It edits a copy; the caller's validation block may refuse the
// value (the sheet stays open), and the completion runs after the sheet has closed.
class KOModifyCookStatusView : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(const KOQuilOvenModeSetViewModelPtr& edited)>;
    using OkBlock = std::function<bool(const KOQuilOvenModeSetViewModelPtr& edited)>;

    // Over host, else over the key window; with neither nothing is shown and nullptr
    // comes back.
    static KOModifyCookStatusView*
    showCookStatusViewWith(const QString& title, const KOQuilOvenModeSetViewModelPtr& viewModel,
                           const KOQuilOvenModeSetViewModelPtr& associateVM, const QString& unitString,
                           bool showRulerOnlyWithMoreSet, Completion completion, OkBlock okBlock,
                           std::function<void()> cancleBlock, QWidget* host = nullptr);

    explicit KOModifyCookStatusView(QWidget* parent = nullptr);

    // Shows the sheet over its host: it springs in from a little smaller and transparent (0.5 s).
    void present();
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
    KOButton* cancelBtn() const { return m_cancelBtn; }
    KOButton* okBtn() const { return m_okBtn; }
    bool isDismissing() const { return m_dismissing; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent();

    KOModeSetPickerView* m_picker;
    QLabel* m_titleLabel;
    KOButton* m_cancelBtn;
    KOButton* m_okBtn;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QString m_title;
    qint64 m_tempUnit = 0;
    bool m_dismissing = false;
    std::function<void()> m_cancleBlock;
    OkBlock m_okBlock;
    Completion m_completion;
    // Blocks of dismiss calls made while the sheet was already closing.
    std::vector<std::function<void()>> m_pendingDismissBlocks;
};
