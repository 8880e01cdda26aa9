#pragma once

#include <KTScheduler.h>

#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;

// The ring that counts a binding attempt: it starts the moment it is made, fills over 120 s in
// 0.1 s ticks and shows the percentage in its middle. The owner either hurries it to full
// (toFinish) once binding succeeded, or stops it (invalidateTimer); a ring that fills by itself
// reports a time-out. Afterwards the owner switches it to the success or the failure look.
// Ticks go through the app's scheduler, so the ring measures running time.
class KODeviceBindingProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTimeInterval = 0.1;
    static constexpr double kTotalSeconds = 120.0;

    explicit KODeviceBindingProgressView(const QRect& frame, QWidget* parent = nullptr);
    ~KODeviceBindingProgressView() override;

    void timeoutWithCallback(std::function<void()> callback);
    // Completes the ring in about ten ticks, then calls complete (a null block keeps an earlier one).
    void toFinish(std::function<void()> complete);
    // Stops the ticks and drops the time-out; the arc and the label stay as they are.
    void invalidateTimer();
    void bindingSuccess();
    void bindingFail();
    void pauseTimer();
    void continuTimer();

    double progress() const { return m_progress; }
    double strokeEnd() const { return m_strokeEnd; }
    bool isTicking() const { return m_timer.isActive(); }
    QLabel* progressLabel() const { return m_progressLabel; }
    bool isBackImageShown() const { return m_backShown; }
    bool isProgressArcShown() const { return m_arcShown; }
    QString backImageName() const { return m_backName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startTimer();
    void progressAuto();

    QLabel* m_progressLabel = nullptr;
    KTTimerHandle m_timer;
    double m_progress = 0;
    double m_progressInterval = 1.0 / (kTotalSeconds / kTimeInterval);
    double m_strokeEnd = 0.00001;
    std::function<void()> m_complete;
    std::function<void()> m_timeoutCallback;
    bool m_paused = false;
    bool m_backShown = false;
    bool m_arcShown = true;
    QString m_backName = QStringLiteral("add_process_bg");
    QPixmap m_backImage;
};
