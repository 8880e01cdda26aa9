#pragma once

#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceShareViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTScheduler.h>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>

class KTTextField;
class QLabel;
class QPushButton;

// The bound oven's sharing code, which another user scans to use the oven too: fetched on
// coming into view, 60 s after each success while shown, and on a tap (at most once in 5 s);
// a failure puts a retry button in its place. The oven can be renamed here as well.
class KODeviceShareController : public KOMineBaseController {
    Q_OBJECT
public:
    explicit KODeviceShareController(QObject* parent = nullptr);

    void setChangeBlock(std::function<void(const QString&)> block) { m_changeBlock = std::move(block); }
    KTTextField* deviceNameTextField() const { return m_deviceNameTextField; }
    QLabel* codeView() const { return m_codeView; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QPushButton* failLabel();
    QImage codeImage() const { return m_codeImage; }
    int time() const { return m_time; }
    bool isCountingDown() const { return m_countdown.isActive(); }
    KODeviceShareViewModel& viewModel() { return m_viewModel; }
    KODeviceMenuViewModel& menuViewModel() { return m_menuViewModel; }

    void getShareQrCode();
    void clickCodeView();
    void timerRefresh();
    void changeDeviceName();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect failTitleRect() const;
    // The code (or its failure) and the caption under it: what a toast here keeps clear of, since
    // the person may be showing them to someone.
    QList<const QWidget*> codeBlock() const;
    QString currentDid() const;
    void textChanged(const QString& text);

    std::function<void(const QString&)> m_changeBlock;
    KTTextField* m_deviceNameTextField = nullptr;
    QString m_shownName;
    QWidget* m_line = nullptr;
    QLabel* m_deviceNameLenthLabel = nullptr;
    QLabel* m_botTipLabel = nullptr;
    QLabel* m_codeView = nullptr;
    QLabel* m_timeLabel = nullptr;
    QPushButton* m_failLabel = nullptr;
    QLabel* m_failTitle = nullptr;
    QImage m_codeImage;
    KTTimerHandle m_countdown;
    int m_time = 0;
    std::optional<qint64> m_clickDate;
    KODeviceShareViewModel m_viewModel;
    KODeviceMenuViewModel m_menuViewModel;
    KTDisposeBag m_bag;
};
