#include "cooking/KOFloatBallView.h"

#include "KTAnimator.h"
#include "KTImageView.h"
#include "KTLog.h"
#include "KTPhoneProfile.h"
#include "KTUserDefaults.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>

namespace {
constexpr double kRingSide = 40;
constexpr double kDragSlop = 4;
} // namespace

QString KOFloatBallView::frameText(const QRect& f) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
}

QRect KOFloatBallView::frameFromText(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "^\\s*\\{\\s*\\{\\s*([-0-9.eE]+)\\s*,\\s*([-0-9.eE]+)\\s*\\}\\s*,\\s*\\{\\s*([-0-9.eE]+)\\s*,"
        "\\s*([-0-9.eE]+)\\s*\\}\\s*\\}\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QRect();
    return QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble())
        .toRect();
}

KOFloatBallView::KOFloatBallView(QWidget* parent) : QWidget(parent) {
    const QSize screen = screenSize();
    const double r = kSEFloatingBallRadius;
    const QString saved = KTUserDefaults::standard().string(QString::fromLatin1(kSEFloatingBallFrameKey));
    QRect frame = saved.isEmpty() ? QRect() : frameFromText(saved);
    // A saved frame that is not a rectangle, or no longer on this screen, gives the default place.
    if (frame.isEmpty() || !QRect(QPoint(0, 0), screen).intersects(frame))
        frame = QRect(int(screen.width() - 2 * r),
                      int(screen.height() / 2.0 - r + std::ceil(float(screen.width() / 375.0 * 159))),
                      int(2 * r), int(2 * r));
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    // Reached by Tab like every control that takes a press; Return or Space taps it.
    setFocusPolicy(Qt::TabFocus);

    m_back = new KTImageView(this);
    m_effect = new KOFloatingBallEffectView(this);
    m_effect->setGeometry(rect());
    placeBackImage(isAtLeft());
    m_effect->updateMaskCorners(corners());
    shapeTo(corners());

    const QRectF ring((width() - kRingSide) / 2, (height() - kRingSide) / 2, kRingSide, kRingSide);
    m_preHeat = new KONormalProgressView(ring, KONormalProgressView::preheatConfig(), this);
    m_preHeat->setProgress(0, true, 1);
    m_keepWarm = new KONormalProgressView(ring, KONormalProgressView::keepWarmConfig(), this);
    m_working = new KONormalProgressView(ring, KONormalProgressView::workingConfig(), this);
    m_working->setProgress(1, true, 1);
    m_complete = new KTImageView(QStringLiteral("menu_icon_done"), this);
    m_complete->setGeometry(ring.toRect());
    m_keepWarm->setProgress(1, false, 1);
    m_working->hide();
    m_keepWarm->hide();
    // The ball takes every press itself. A press taken by the back image would be lost as the drag
    // begins and hides that image: the moves and the release would go to whatever lies under the
    // finger, and the ball would stay behind, round, where the finger left it.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_back, m_effect, m_preHeat, m_keepWarm, m_working, m_complete})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize KOFloatBallView::screenSize() const {
    if (parentWidget())
        return parentWidget()->size();
    return KTPhoneProfile::current().size();
}

bool KOFloatBallView::isAtLeft() const {
    return QRectF(geometry()).center().x() < screenSize().width() / 2.0;
}

KTOutline KOFloatBallView::focusOutline() const {
    return m_effect->plateOutline();
}

unsigned KOFloatBallView::corners() const {
    return isAtLeft() ? (KORectCornerTopRight | KORectCornerBottomRight)
                      : (KORectCornerTopLeft | KORectCornerBottomLeft);
}

void KOFloatBallView::shapeTo(unsigned corners) {
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter p(&shape);
    p.setPen(QPen(Qt::color1, 2));
    p.setBrush(Qt::color1);
    p.drawPath(KOFloatingBallEffectView::outline(QRectF(rect()), corners));
    p.end();
    setMask(shape);
}

void KOFloatBallView::placeBackImage(bool left) {
    m_back->setImageName(left ? QStringLiteral("common_bg_small_left")
                              : QStringLiteral("common_bg_small_right"));
    m_back->setGeometry(left ? 1 : -1, 0, width(), height());
}

void KOFloatBallView::addKeepwarmAnimation() {
    m_keepWarm->rotateLayer()->addRotation(8000);
}

void KOFloatBallView::removeKeepwarmAnimation() {
    m_keepWarm->rotateLayer()->removeRotation();
}

void KOFloatBallView::handleTap() {
    KTLog::info(QStringLiteral("cooking"), QStringLiteral("tap click ...."));
    if (floatingBallDidClicked)
        floatingBallDidClicked(this);
}

void KOFloatBallView::panBegan() {
    // A ball caught again while it still glides to its edge is the user's from now on.
    KTAnimator::stopAll(this, "geometry");
    m_back->hide();
    m_effect->updateMaskCorners(KORectCornerAll);
    shapeTo(KORectCornerAll);
}

void KOFloatBallView::panChanged(const QPointF& t) {
    const QSize screen = screenSize();
    const double r = kSEFloatingBallRadius;
    const QPointF c = QRectF(geometry()).center();
    const QPointF next(qMax(r, qMin(c.x() + t.x(), screen.width() - r)),
                       qMax(r, qMin(c.y() + t.y(), screen.height() - r)));
    move(qRound(next.x() - width() / 2.0), qRound(next.y() - height() / 2.0));
}

void KOFloatBallView::panEnded() {
    showMoveBorderAnimation();
}

void KOFloatBallView::showMoveBorderAnimation() {
    glideToDock(geometry());
}

void KOFloatBallView::glideToDock(const QRect& released) {
    const QSize screen = screenSize();
    const QMargins safe = KTPhoneProfile::current().safeArea;
    const bool left = QRectF(released).center().x() < screen.width() / 2.0;
    placeBackImage(left);
    const int x = left ? 0 : screen.width() - height();
    const int topY = safe.top();
    const int bottomY = screen.height() - height() - safe.bottom();
    const int y = qMin(qMax(topY, released.y()), bottomY);
    m_dockFrame = QRect(x, y, width(), height());
    // The docked shape from the start of the glide: it holds the round plate too, and what lies
    // under the ball is cut to it as the ball moves.
    shapeTo(left ? (KORectCornerTopRight | KORectCornerBottomRight)
                 : (KORectCornerTopLeft | KORectCornerBottomLeft));
    QPointer<KOFloatBallView> self(this);
    KTAnimator::geometry(this, m_dockFrame, 150, KTTiming(), [self](bool) {
        if (!self)
            return;
        self->m_effect->updateMaskCorners(self->corners());
        self->m_back->show();
        KTUserDefaults::standard().setObject(QString::fromLatin1(kSEFloatingBallFrameKey),
                                             frameText(self->geometry()));
    });
}

void KOFloatBallView::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    const bool vertical = k == Qt::Key_Up || k == Qt::Key_Down;
    const bool side = k == Qt::Key_Left || k == Qt::Key_Right;
    if ((!vertical && !side) || (event->modifiers() & ~Qt::KeypadModifier) || m_dragging) {
        QWidget::keyPressEvent(event);
        return;
    }
    // From where the last move ends: a held key's repeats step on evenly while the ball glides.
    QRect from =
        KTAnimator::isAnimating(this, "geometry") && m_dockFrame.isValid() ? m_dockFrame : geometry();
    if (vertical)
        from.translate(0, k == Qt::Key_Up ? -kKeyStep : kKeyStep);
    else
        from.moveLeft(k == Qt::Key_Left ? 0 : screenSize().width() - width());
    panBegan();
    glideToDock(from);
    event->accept();
}

void KOFloatBallView::mousePressEvent(QMouseEvent* event) {
    m_pressAt = m_lastAt = event->globalPosition();
    m_dragging = false;
}

void KOFloatBallView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF now = event->globalPosition();
    if (!m_dragging && (now - m_pressAt).manhattanLength() > kDragSlop) {
        m_dragging = true;
        panBegan();
    }
    // Until the drag starts the press point stays the reference, so the ball makes up the
    // finger's first pixels and its centre keeps to the finger from the press on.
    if (!m_dragging)
        return;
    panChanged(now - m_lastAt);
    m_lastAt = now;
}

void KOFloatBallView::mouseReleaseEvent(QMouseEvent*) {
    if (m_dragging) {
        m_dragging = false;
        panEnded();
    } else {
        handleTap();
    }
}
