#pragma once

#include "cooking/KOFloatingBallEffectView.h"
#include "cooking/KONormalProgressView.h"

#include <QPointF>
#include <QWidget>
#include <functional>

class KTImageView;

// Half the floating ball's side; the recipe page reads it too.
inline constexpr double kSEFloatingBallRadius = 30;
// User-defaults key of the ball's docked frame, as rectangle text ("{{315, 535}, {60, 60}}").
inline const char* const kSEFloatingBallFrameKey = "kSEFloatingBallFrameKey";

// The small floating cooking ball: a dark plate the user drags anywhere, which glides to the
// nearer side edge when released and takes a half-pill shape there. It stacks the preheat,
// cooking and keep-warm rings and the done mark; the entrance shows one of them. A tap is
// reported through didClick. Geometry is in the coordinates of the window it lies on.
class KOFloatBallView : public QWidget, public KTFocusShape {
    Q_OBJECT
public:
    explicit KOFloatBallView(QWidget* parent = nullptr);

    std::function<void(KOFloatBallView*)> floatingBallDidClicked;

    bool isAtLeft() const;
    unsigned corners() const;

    void addKeepwarmAnimation();
    void removeKeepwarmAnimation();

    KONormalProgressView* preHeatProgressView() const { return m_preHeat; }
    KONormalProgressView* workingProgressView() const { return m_working; }
    KONormalProgressView* keepWarmProgressView() const { return m_keepWarm; }
    KTImageView* completeImageView() const { return m_complete; }
    KTImageView* backImageView() const { return m_back; }
    KOFloatingBallEffectView* effectView() const { return m_effect; }

    // The drag, step by step (the mouse handlers and tests drive it).
    void panBegan();
    void panChanged(const QPointF& translation);
    void panEnded();
    void handleTap();
    // Glides to the nearer side edge and remembers the place.
    void showMoveBorderAnimation();
    // How far one press of Up or Down moves the ball along its edge (a held key repeats it).
    static constexpr int kKeyStep = 60;

    // The plate as it is drawn now: round while it floats, half a pill docked at a side. The
    // keyboard's ring follows it.
    KTOutline focusOutline() const override;

    static QString frameText(const QRect& frame);
    static QRect frameFromText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The keyboard's counterpart of the drag: Up and Down move the ball along its edge, Left and
    // Right dock it on that side; each move ends as a drag's release does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeBackImage(bool left);
    // Shapes the ball to its outline with corners rounded (a pixel wider, for the soft edge):
    // a web document's native window under it is cut to that shape, not to the square.
    void shapeTo(unsigned corners);
    // Glides from where the ball is to the edge nearer to released, at its height within the
    // screen's safe insets, and stores that frame once there.
    void glideToDock(const QRect& released);
    QSize screenSize() const;

    KOFloatingBallEffectView* m_effect;
    KTImageView* m_back;
    KONormalProgressView* m_preHeat;
    KONormalProgressView* m_keepWarm;
    KONormalProgressView* m_working;
    KTImageView* m_complete;
    QPointF m_pressAt;
    QPointF m_lastAt;
    bool m_dragging = false;
    // Where the last glide ends: a held key steps on from there, not from a place mid-glide.
    QRect m_dockFrame;
};
