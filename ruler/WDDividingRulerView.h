#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "WDDividingRulerModel.h"
#include "WDExport.h"

class QLabel;
class WDMaskView;
class WDScrollSurface;
class WDDividingRulerScaleView;

// The ruler's settings with their defaults. Hosts fill them in and call updateRuler(); only the
// setters on the view named as immediate take effect at once.
struct WDDividingRulerSettings {
    static constexpr double kMaxValueNotSet = 1000000123.123;
    static constexpr qint64 kCustomScalesCountNotSet = 10000001230LL;

    bool isCustomScalesValue = false;
    double minValue = 0;
    double maxValue = kMaxValueNotSet;
    double minRealValue = 0;
    double maxRealValue = 0;
    double unitValue = 1;
    double defaultValue = 50;
    qint64 customScalesCount = kCustomScalesCountNotSet;
    double defaultScale = 0;
    qint64 scalesCountBetweenLargeLine = 5;
    qint64 scalesCountBetweenScaleText = 5;
    bool isOpenRulerTextLineLarge = true;
    bool isShowFirstNoOnSamllLine = true;
    bool isShowLastNoOnLargeLine = true;
    bool isShowScaleText = true;
    std::function<QString(double value, qint64 index)> scaleTextFormatBlock;
    std::function<QString(double index)> customScaleTextFormatBlock;
    double lineSpace = 18;
    double lineWidth = 1.0;
    double largeLineWidth = 1.4;
    double smallLineHeight = 25;
    double largeLineHeight = 30;
    QColor largeLineColor;
    QColor smallLineColor;
    QColor disableLineColor;
    QColor scaleTextColor;
    double scaleTextFloat = 14.3;
    QString scaleLableFontName = QStringLiteral("DINNextLTPro-Light");
    QColor scaleSelTextColor;
    double scaleSelTextFloat = 16;
    QString scaleSelLableFontName = QStringLiteral("DINNextLTPro-Light");
    bool isShouldHighlightText = true;
    double scaleTextLargeLineSpace = 15;
    bool isShowIndicator = true;
    QColor indicatorViewColor;
    double indicatorWidth = 6;
    double indicatorHeight = 50.5;
    bool isShowCurrentValue = true;
    quint64 rulerStyle = 0;
    bool isShowBothEndsOfGradient = true;
    QColor maskStartColor = Qt::white;
    QColor maskEndColor;
    double gradientLayerWidth = 50;
    QColor bgColor = Qt::white;
    bool isScrollEnable = true;
    bool isShouldAdsorption = true;
    bool bounces = true;
    bool fullViewSlide = false;
    std::function<QString(double value, QPointF contentOffset)> dividingRulerDidScrollBlock;
    std::function<QString(double value)> dividingRulerDidEndScrollingBlock;
    std::function<QString(double index)> dividingRulerCustomScaleDidScrollBlock;
    std::function<QString(double index)> dividingRulerCustomScaleDidEndScrollingBlock;
    bool isShowInPoint = false;
    double inPointCurrentValue = 0;
    double inPointCurrentScale = 0;
    // Carried for hosts; nothing draws them.
    bool isShowBottomLine = false;
    QColor bottomLineColor = Qt::white;
    double bottomLineHeight = 0.5;
    QColor inPointColor = QColor(255, 255, 255, 102);
    double inPointWH = 3;
    double inPointLargeLineSpace = 6.5;

    WDDividingRulerSettings();
};

// A horizontal ruler picker: a scale of thin lines slides under a fixed centre indicator, the
// value under it shows in a large label and is reported through the settings' callbacks. Lines
// outside the selectable range are greyed and the ruler stops at them; it snaps to the nearest
// line when the finger lifts and ticks once for every line that passes the indicator.
class KPDIVIDINGRULER_EXPORT WDDividingRulerView : public QWidget {
    Q_OBJECT
public:
    explicit WDDividingRulerView(QWidget* parent = nullptr);
    ~WDDividingRulerView() override;

    WDDividingRulerSettings& settings() { return m_settings; }
    const WDDividingRulerSettings& settings() const { return m_settings; }

    // Immediate setters. The font names are kept only when the font is installed, else
    // "PingFangSC-Medium" is kept.
    void setScaleLableFontName(const QString& name);
    void setScaleSelLableFontName(const QString& name);
    void setCumsTemBol(const QImage& image);
    QImage cumsTemBol() const { return m_cumsTemBol; }
    void setLrGLayerUserInterface(bool enabled);
    bool lrGLayerUserInterface() const { return m_lrGLayerUserInterface; }

    // Applies every setting, tests the rules, rebuilds the scale, puts defaultValue (or
    // defaultScale) under the indicator and reports it. Safe to call again at any time. A broken
    // rule is logged with its message and leaves the scale empty until the next call.
    void updateRuler();
    // Puts the scale at a content offset without animation; the surface stays where it is.
    void updateScrollerViewContentOffset(QPointF offset);

    // The ruler's answer to a touch at pos (its own coordinates): nothing when it takes no
    // touches, the drag surface when fullViewSlide is on, else the child under the point. Every
    // answer enables the haptic tick. Hosts forward outside touches here.
    QWidget* hitTest(QPoint pos);

    // Geometry and scale rules, as the last updateRuler left them.
    qint64 count() const { return m_count; }
    bool isScaleBuilt() const { return m_scaleBuilt; }
    QString lastRuleMessage() const { return m_lastRuleMessage; }
    double linePitch() const { return m_settings.lineWidth + m_settings.lineSpace; }
    double contentInset() const;
    double getMinOffset() const;
    double getMaxOffset() const;
    double valueAtIndex(double index) const { return m_settings.minValue + index * m_settings.unitValue; }
    bool checkOutOfRangeInRealValue(qint64 index) const;
    // The look model of line index (with its disabled flag set for that line), as the scale
    // draws it.
    WDDividingRulerModel modelAtIndex(qint64 index) const;
    const std::vector<WDDividingRulerModel>& dataArray() const { return m_dataArray; }
    // The number under line index, empty when it carries none.
    QString scaleTextAtIndex(qint64 index) const;

    double selectedIndex() const { return m_selectedIndex; }
    qint64 hasPlayCount() const { return m_hasPlayCount; }
    bool isIgoreStep() const { return m_igoreStep; }
    QString currentLableFontName() const;
    QString currentValueText() const;

    WDScrollSurface* collectionView();
    WDScrollSurface* maskScrollView();
    QLabel* currentValueLabel();
    QLabel* cumsTemBolView();
    QWidget* indicatorView();
    WDMaskView* leftMaskView();
    WDMaskView* rightMaskView();

    // Turns a position on the scale into an index and value, reports them and with isEnd settles
    // on that index.
    void updateRulerLocation(bool isEnd);
    // Dresses the current-value text by rulerStyle (temperature unit, time as hh:mm:ss).
    void setupDividingRulerStyle();
    // One haptic tick through WDHapticFeedback.
    void deviceShockAction();

    // "90" minutes as "01:30:00": the time style's text.
    static QString timeStyleText(const QString& minutesText);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Enabled, not hidden and with an alpha above 0.01.
    bool takesTouches() const;
    void layoutRuler();
    void layoutValueText();
    void buildData();
    QString checkRules() const;
    bool checkShowRulerText(qint64 index, const WDDividingRulerModel& model) const;
    void scrollViewDidScroll(WDScrollSurface* view);
    void reportAt(double index, bool isEnd);
    void setCurrentText(const QString& text);
    double m_inset = 0;

    WDDividingRulerSettings m_settings;
    QImage m_cumsTemBol;
    QSize m_unitPictureSize;
    bool m_unitPictureStale = true;
    bool m_lrGLayerUserInterface = false;

    std::vector<WDDividingRulerModel> m_dataArray;
    qint64 m_count = 0;
    bool m_scaleBuilt = false;
    QString m_lastRuleMessage;
    double m_selectedIndex = 0;
    qint64 m_hasPlayCount = -1;
    bool m_igoreStep = true;
    bool m_settling = false;
    mutable QString m_currentLableFontName;
    QString m_rawText; // the current-value text as the callback gave it

    QPointer<WDDividingRulerScaleView> m_collectionView;
    QPointer<WDScrollSurface> m_maskScrollView;
    QPointer<QLabel> m_currentValueLabel;
    QPointer<QLabel> m_cumsTemBolView;
    QPointer<QWidget> m_indicatorView;
    QPointer<WDMaskView> m_leftMaskView;
    QPointer<WDMaskView> m_rightMaskView;

    friend class WDDividingRulerScaleView;
};
