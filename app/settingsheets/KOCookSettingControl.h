#pragma once

#include "settingsheets/KOCookSettingModel.h"
#include "widgets/KOButton.h"

#include <KTScheduler.h>

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;
class KOQuilSwitch;

// A row of the cook-setting panel: icon and title, and for hot air and the probe a switch (the
// probe also shows its target while it is on).
class KOCookSettingTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit KOCookSettingTableViewCell(QWidget* parent = nullptr);
    void bindCookSettingModel(const KOCookSettingModelPtr& model);
    KOCookSettingModelPtr model() const { return m_model; }

    QLabel* cookSettingImageView() const { return m_icon; }
    QLabel* contentLabel() const { return m_contentLabel; }
    KOQuilSwitch* switchBtn() const { return m_switchBtn; }
    QLabel* resultLabel() const { return m_resultLabel; }
    // The switch's tag: 3 on a hot-air row, 5 on a probe row.
    int switchTag() const { return m_switchTag; }

    std::function<void(KOQuilSwitch*)> clickCookSettingTableViewCellBtn;
    std::function<void()> clicked;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutRow();
    KOCookSettingModelPtr m_model;
    QLabel* m_icon;
    QLabel* m_contentLabel;
    KOQuilSwitch* m_switchBtn;
    QLabel* m_resultLabel;
    int m_switchTag = 0;
};

// The slide-up list of the running programme's settings above a back button, on a dimmed
// layer. It never talks to the oven: it reports the chosen row to its caller's block.
class KOCookSettingControl : public QWidget {
    Q_OBJECT
public:
    explicit KOCookSettingControl(QWidget* parent = nullptr);

    void setDataSource(const QList<KOCookSettingModelPtr>& rows);
    const QList<KOCookSettingModelPtr>& dataSource() const { return m_dataSource; }
    void showInView(QWidget* view);
    // Slides the panel away over 0.25 s, then runs the block and removes the panel.
    void dissmiss(std::function<void(bool)> done);
    void clickCancelBtn();
    // A tap on a row: reported after the panel has closed.
    void didSelectRow(int row);

    QList<KOCookSettingTableViewCell*> cells() const { return m_cells; }
    KOButton* cancelBtn() const { return m_cancelBtn; }
    QWidget* contentView() const { return m_contentView; }
    QWidget* tableView() const { return m_tableView; }
    bool isClosing() const { return m_closing; }

    std::function<void(const KOCookSettingModelPtr&)> cookSettingControlSelectedIndex;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent();
    void setContentDrop(double drop);
    void switchChanged(const KOCookSettingModelPtr& model, KOQuilSwitch* sw, int tag);

    QWidget* m_contentView;
    QWidget* m_tableView;
    KOButton* m_cancelBtn;
    QList<KOCookSettingModelPtr> m_dataSource;
    QList<KOCookSettingTableViewCell*> m_cells;
    bool m_closing = false;
    double m_contentDrop = 0;
    quint64 m_showGeneration = 0;
    KTScopedTimer m_switchClose;
};
