#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <vector>

#include "KTScheduler.h"
#include "QWExport.h"

class QPushButton;
class QGraphicsOpacityEffect;

// The floating debug dot: a round, randomly coloured dot above the app that can be dragged
// anywhere, snaps to the nearest screen edge when released, dims and tucks half away at an edge
// 3 s after the last touch, and opens the debug explorer when tapped.
//
// Geometry follows the phone's screen (KTPhoneProfile) and the dot's parent is expected to be
// the full-screen window. alpha() and center() answer the values the dot is moving to, while the
// picture animates there.
class QWFLEXDOTVIEW_EXPORT QWFlexDotView : public QWidget {
    Q_OBJECT
public:
    // The pan states the drag handler reacts to.
    enum PanState : int { PanStateBegan = 1, PanStateChanged = 2, PanStateEnded = 3, PanStateCancelled = 4 };

    // What a tap opens over the dot's window; without it the dot opens a QWDebugExplorerPage.
    using ShowExplorer = std::function<void(QWidget* window)>;

    explicit QWFlexDotView(const QRect& frame, QWidget* parent = nullptr, ShowExplorer showExplorer = {});
    ~QWFlexDotView() override;

    QPushButton* cBtn() const { return m_cBtn; }
    QColor dotColor() const { return m_color; }
    double alpha() const { return m_alpha; }
    QPointF center() const { return m_center; }
    // How many fade steps are waiting.
    int pendingFadeSteps() const;

    // The tap: brings a tucked dot back onto the screen and opens the explorer.
    void cBtnClicked();
    // The drag, with the finger's position in the window.
    void locationChange(PanState state, QPointF location);
    // The fade step: dims to 0.3 and tucks a dot near an edge half beyond it.
    void changeStatus();

    // Where a dot released at p comes to rest, for a dot of the given size on a screen of the
    // given size.
    static QPointF snapPoint(QPointF p, QSizeF dot, QSizeF screen);
    // Where a resting dot with centre c tucks in.
    static QPointF tuckPoint(QPointF c, QSizeF dot, QSizeF screen);

    // Adds the one dot of the process, frame (0, 200, 60, 60), to window. Later calls do nothing
    // and return nullptr. The caller decides whether the dot belongs in this build.
    static QWFlexDotView* installOnce(QWidget* window);

    // Colour components above 1 are painted at full strength.
    static QColor randomDotColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initViews();
    void scheduleFade();
    void setCenterNow(QPointF c);
    void animateCenter(QPointF c, qint64 ms);
    void animateAlpha(double a, qint64 ms);
    QSizeF screenSize() const;

    ShowExplorer m_showExplorer;
    QPushButton* m_cBtn = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QColor m_color;
    double m_alpha = 1.0;
    QPointF m_center;
    std::vector<KTTimerHandle> m_fadeSteps;
    // Pan tracking on the button: a press becomes a pan once the finger moves.
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_pressPos;
};
