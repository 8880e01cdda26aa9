#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <array>

#include "KTScheduler.h"
#include "charts/KOTimeViewConfig.h"

class QLabel;

// The 40-point strip under the temperature chart that labels elapsed cooking time. Up to five
// tick labels slide from right to left as time passes; the set of ticks changes in steps chosen
// by the elapsed time (a tick every minute at first, up to every 5 hours). Fades at both ends
// blend the labels into the card's colour.
//
// Every horizontal position comes from the phone's screen width minus the two insets (the axis
// length L), not from the widget's own width: the chart pins the axis so the two agree.
class KOTimeView : public QWidget {
    Q_OBJECT
public:
    explicit KOTimeView(const KOTimeViewConfig& config, QWidget* parent = nullptr);

    const KOTimeViewConfig& config() const { return m_config; }

    // The chart's entry: shows the axis, then glides (animation) or jumps to the labels for t.
    void updateTimeNow(qint64 timeNow, bool animation);
    // The animated update, with the regroups at the bucket edges where labels change meaning.
    void updateTimeNow(qint64 timeNow);
    // Places texts, visibility and target offsets for t; the caller runs the layout pass.
    void showLabelsWithTimeNow(qint64 timeNow);

    // The bucket of an elapsed time: its start in whole minutes as text, or a null string from
    // 24 hours on.
    static QString keyFromeTimeNow(qint64 timeNow);
    static const QStringList& keysArray();
    static const QHash<QString, QStringList>& timeDict();
    static const QHash<QString, qint64>& distanceFormKey();

    double axisLength() const { return m_length; }
    const std::array<QLabel*, 5>& labelsInViewArray() const { return m_labels; }
    // Where label i (0-based) is going: its left edge from the axis's left, after the shift.
    double labelLeft(int i) const { return m_target[size_t(i)]; }
    // Where label i stands on screen now (mid-animation this trails labelLeft).
    double labelShownLeft(int i) const;
    bool isLayoutAnimating() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTargets(const std::array<double, 5>& lefts);
    void layoutNow();
    void animateLayout(qint64 durationMs);
    void glideStep();
    // Where the labels stand at now: along the running glide, else where they were put.
    std::array<double, 5> shownAt(qint64 now) const;
    void applyShown();

    KOTimeViewConfig m_config;
    double m_length = 0;
    std::array<QLabel*, 5> m_labels{};
    std::array<double, 5> m_leftDis{}; // base offsets, before the running shift
    std::array<double, 5> m_target{};
    std::array<double, 5> m_shown{};
    // The running glide (linear, from m_glideFrom to m_glideTo); none while m_glideMs is 0.
    std::array<double, 5> m_glideFrom{};
    std::array<double, 5> m_glideTo{};
    qint64 m_glideStart = 0;
    qint64 m_glideMs = 0;
    KTScopedTimer m_glideTimer;
    QWidget* m_fades = nullptr;
};
