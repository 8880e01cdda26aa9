#pragma once

#include <QWidget>
#include <memory>

#include "charts/KOBezierPathConfig.h"

class QLabel;
class KOTemperatureBezierPathView;

// The temperature curves as pages show them: the chart with a one-line legend above it (oven
// curve on the left, probe curve on the right). Hiding the legend moves the chart up.
class KOStatusBezierPathView : public QWidget {
    Q_OBJECT
public:
    explicit KOStatusBezierPathView(std::shared_ptr<KOBezierPathConfig> config, QWidget* parent = nullptr);

    std::shared_ptr<KOBezierPathConfig> config() const { return m_config; }
    KOTemperatureBezierPathView* bezierPathView() const { return m_bezierPathView; }
    QWidget* redView() const { return m_redView; }
    QLabel* ovenTempLabel() const { return m_ovenTempLabel; }
    QWidget* yellowView() const { return m_yellowView; }
    QLabel* probeTempLabel() const { return m_probeTempLabel; }

    bool hiddenTempLable() const { return m_hiddenTempLable; }
    void setHiddenTempLable(bool hidden);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewsLayout();
    void layoutLegend();
    double chartTop() const { return m_hiddenTempLable ? 3 : 27; }

    std::shared_ptr<KOBezierPathConfig> m_config;
    KOTemperatureBezierPathView* m_bezierPathView = nullptr;
    QWidget* m_redView = nullptr;
    QLabel* m_ovenTempLabel = nullptr;
    QWidget* m_yellowView = nullptr;
    QLabel* m_probeTempLabel = nullptr;
    bool m_hiddenTempLable = false;
};
