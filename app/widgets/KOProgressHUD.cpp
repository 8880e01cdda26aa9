/*
 * Lays a bezel with an indicator and a text over a host widget, fades the whole in and out, and
 * cleans up once it has gone. showHUDAddedTo attaches a HUD and starts its fade, after which the
 * caller adjusts it through setters that lead to layoutBezel when they affect geometry. Both ways
 * of hiding, at once or after a delay, end in done(), which removes the HUD if asked and runs the
 * completion block. m_hiding marks a hide that has begun and m_finished one that has ended; the
 * lookups and hideAnimated depend on both.
 */
#include "widgets/KOProgressHUD.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "KTBoxView.h"
#include "KTFont.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "widgets/KOLabel.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"

namespace {

// The spinner: an arc turning once a second while shown.
class KOHUDSpinner : public QWidget {
public:
    explicit KOHUDSpinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(37, 37);
        m_tick = KTScheduler::shared().every(
            KTAnimator::FrameInterval,
            [this] {
                if (isVisible()) {
                    // The angle comes from the clock rather than from counted ticks, so late or
                    // dropped ticks don't slow the turn: 250 ms into a second gives 250 * 0.36 =
                    // 90 degrees.
                    m_angle = double(KTScheduler::shared().now() % 1000) * 0.36;
                    update();
                }
            },
            this);
    }
    ~KOHUDSpinner() override { m_tick.cancel(); }
    QColor color = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the 3 wide pen, half of which falls outside the circle it
        // follows.
        const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
        QColor faint = color;
        faint.setAlphaF(color.alphaF() * 0.25f);
        p.setPen(QPen(faint, 3));
        p.drawEllipse(r);
        p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus sign makes
        // the spinner turn clockwise. The arc spans 100 degrees.
        p.drawArc(r, int(-m_angle * 16), 100 * 16);
    }

private:
    KTTimerHandle m_tick;
    double m_angle = 0;
};

} // namespace

KOProgressHUD::KOProgressHUD(QWidget* host)
    : QWidget(nullptr), m_host(host), m_bezel(new KTBoxView(this)), m_label(new QLabel(m_bezel)) {
    m_bezel->setCornerRadius(10);
    m_bezel->setBackgroundColor(QColor(230, 230, 230));
    // Tips carry the server's messages: shown as they are, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(KTFont::regular(16));
    setContentColor(m_contentColor);
    updateIndicator();
}

KOProgressHUD* KOProgressHUD::showHUDAddedTo(QWidget* view, bool animated) {
    if (!view)
        return nullptr;
    auto* hud = new KOProgressHUD(view);
    // A window takes the HUD through its overlay handling. On a plain view the HUD becomes a child
    // and watches the view's events, since Qt doesn't resize a child along with its parent.
    if (qobject_cast<KTWindow*>(view)) {
        KOWindowCate::addOverlay(view, hud);
    } else {
        hud->setParent(view);
        hud->setGeometry(view->rect());
        view->installEventFilter(hud);
        hud->show();
        hud->raise();
    }
    hud->showAnimated(animated);
    return hud;
}

// HUDs still fading out are included; finished ones are not, even if they remain children because
// they weren't to be removed on hiding.
QList<KOProgressHUD*> KOProgressHUD::allHUDsForView(QWidget* view) {
    QList<KOProgressHUD*> out;
    if (!view)
        return out;
    // Direct children in stacking order, bottom to top.
    for (QObject* child : view->children())
        if (auto* hud = qobject_cast<KOProgressHUD*>(child); hud && !hud->m_finished)
            out << hud;
    return out;
}

KOProgressHUD* KOProgressHUD::HUDForView(QWidget* view) {
    const auto all = allHUDsForView(view);
    // Walks from the top of the stack down, so with two HUDs of which the upper is already hiding,
    // the lower one is returned.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->m_hiding)
            return *it;
    return nullptr;
}

bool KOProgressHUD::hideHUDForView(QWidget* view, bool animated) {
    KOProgressHUD* hud = HUDForView(view);
    if (!hud)
        return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(animated);
    return true;
}

void KOProgressHUD::showAnimated(bool animated) {
    m_hiding = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_userInteraction);
    layoutBezel();
    if (!animated) {
        KTView::setAlpha(this, 1);
        return;
    }
    KTView::setAlpha(this, 0);
    m_fade = KTAnimator::animate(this, {}, kFadeMs, {}, [this](double t) { KTView::setAlpha(this, t); });
}

// A second call during or after a hide does nothing, so done() isn't reached twice. A pending
// timed hide and a running fade-in are stopped first, as either would otherwise interfere with
// this fade.
void KOProgressHUD::hideAnimated(bool animated) {
    if (m_hiding || m_finished)
        return;
    m_hiding = true;
    // The page beneath gets its touches back as soon as the HUD starts to go, not after the fade.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_delayedHide.cancel();
    m_fade.stop();
    if (!animated) {
        done();
        return;
    }
    // Fading starts at the current alpha to avoid a jump: a HUD caught at 0.5 on its way in goes
    // from 0.5 to 0.
    const double from = KTView::alpha(this);
    m_fade = KTAnimator::animate(
        this, {}, kFadeMs, {}, [this, from](double t) { KTView::setAlpha(this, from * (1 - t)); },
        [this](bool finished) {
            if (!finished)
                return;
            done();
        });
}

// A new delay replaces the previous one. Seconds become whole milliseconds, 1.5 giving 1500, and
// the weak pointer covers a HUD destroyed before the timer fires.
void KOProgressHUD::hideAnimated(bool animated, double afterDelaySeconds) {
    m_delayedHide.cancel();
    QPointer<KOProgressHUD> self(this);
    m_delayedHide = KTScheduler::shared().after(qRound64(afterDelaySeconds * 1000), [self, animated] {
        if (self)
            self->hideAnimated(animated);
    });
}

void KOProgressHUD::done() {
    m_finished = true;
    hide();
    // The block is moved to a local first, so it runs once only and can still be called after the
    // removal below without touching any member.
    auto completion = std::move(completionBlock);
    completionBlock = nullptr;
    if (m_removeOnHide) {
        if (m_host)
            m_host->removeEventFilter(this);
        KOWindowCate::removeOverlay(this);
    }
    if (completion)
        completion();
}

void KOProgressHUD::setMode(Mode mode) {
    m_mode = mode;
    updateIndicator();
}

void KOProgressHUD::updateIndicator() {
    // A spinner belongs to the HUD and is made anew each time, so it is deleted. The current
    // custom view is only hidden, because a later mode change may show it again.
    if (m_indicator && m_indicator != m_customView) {
        delete m_indicator;
    } else if (m_indicator) {
        m_indicator->hide();
    }
    m_indicator = nullptr;
    if (m_mode == ModeIndeterminate) {
        auto* spinner = new KOHUDSpinner(m_bezel);
        spinner->color = m_contentColor;
        m_indicator = spinner;
    } else if (m_mode == ModeCustomView && m_customView) {
        m_customView->setParent(m_bezel);
        m_indicator = m_customView;
    }
    if (m_indicator)
        m_indicator->show();
    layoutBezel();
}

void KOProgressHUD::setContentColor(const QColor& color) {
    m_contentColor = color;
    KOLabel::setTextColor(m_label, color);
    // Only the spinner is recoloured; a custom view keeps its own colours. The cast is a
    // dynamic_cast because KOHUDSpinner has no Q_OBJECT for qobject_cast to use.
    if (auto* spinner = dynamic_cast<KOHUDSpinner*>(m_indicator)) {
        spinner->color = color;
        spinner->update();
    }
}

void KOProgressHUD::setBezelColor(const QColor& color) {
    m_bezel->setBackgroundColor(color);
}
QColor KOProgressHUD::bezelColor() const {
    return m_bezel->backgroundColor();
}

void KOProgressHUD::setHUDBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}
QColor KOProgressHUD::hudBackgroundColor() const {
    return m_background;
}

// The HUD disposes of a view that is replaced, so callers must not keep using it. Setting the same
// view again keeps it.
void KOProgressHUD::setCustomView(QWidget* view) {
    if (m_customView && m_customView != view)
        m_customView->deleteLater();
    m_customView = view;
    updateIndicator();
}

void KOProgressHUD::setOffset(const QPointF& offset) {
    m_offset = offset;
    layoutBezel();
}

void KOProgressHUD::setMinSize(const QSizeF& size) {
    m_minSize = size;
    layoutBezel();
}

void KOProgressHUD::setMargin(double margin) {
    m_margin = margin;
    layoutBezel();
}

// During a hide the value is only stored, so the page beneath keeps its touches; showAnimated
// applies it the next time.
void KOProgressHUD::setUserInteractionEnabled(bool enabled) {
    m_userInteraction = enabled;
    if (!m_hiding)
        setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

QRect KOProgressHUD::bezelFrame() const {
    return m_bezel->geometry();
}

// Sizes the bezel around its content and centres it in the HUD. With margin 20, a 37 x 37 spinner
// and a 100 x 20 label, the content is 100 x 61 and the bezel 140 x 101; the spinner sits at y 20
// and the label at 20 + 37 + 4 = 61. Nothing here listens for a text set through label(), which is
// measured at the next layout.
void KOProgressHUD::layoutBezel() {
    const int margin = qRound(m_margin);
    // Two margins go inside the bezel and two outside it: a 320 wide host with margin 20 leaves
    // the label 240. The floor of 40 keeps a narrow host from giving a negative width.
    const int maxLabelWidth = qMax(40, width() - 4 * margin);
    const bool hasText = !m_label->text().isEmpty();
    m_label->setVisible(hasText);
    QSize labelSize;
    if (hasText) {
        const int natural = m_label->sizeHint().width();
        const int w = qMin(natural, maxLabelWidth);
        labelSize = QSize(w, m_label->heightForWidth(w) > 0 ? m_label->heightForWidth(w)
                                                            : m_label->sizeHint().height());
    }
    QSize indicatorSize;
    if (m_indicator) {
        indicatorSize = m_indicator->sizeHint().isValid() ? m_indicator->sizeHint() : m_indicator->size();
        // Equal minimum and maximum sizes mean a fixed size, as the spinner sets, and that wins
        // over any size hint.
        if (m_indicator->minimumSize() == m_indicator->maximumSize())
            indicatorSize = m_indicator->minimumSize();
    }
    const int spacing = (m_indicator && hasText) ? 4 : 0;
    int contentW = qMax(labelSize.width(), indicatorSize.width());
    int contentH = labelSize.height() + indicatorSize.height() + spacing;
    int bw = contentW + 2 * margin;
    int bh = contentH + 2 * margin;
    // An unset minimum size is negative and so changes nothing.
    bw = qMax(bw, qRound(m_minSize.width()));
    bh = qMax(bh, qRound(m_minSize.height()));
    const int bx = (width() - bw) / 2 + qRound(m_offset.x());
    const int by = (height() - bh) / 2 + qRound(m_offset.y());
    m_bezel->setGeometry(bx, by, bw, bh);
    int y = (bh - contentH) / 2;
    if (m_indicator) {
        m_indicator->setGeometry((bw - indicatorSize.width()) / 2, y, indicatorSize.width(),
                                 indicatorSize.height());
        y += indicatorSize.height() + spacing;
    }
    if (hasText)
        m_label->setGeometry((bw - labelSize.width()) / 2, y, labelSize.width(), labelSize.height());
}

void KOProgressHUD::resizeEvent(QResizeEvent*) {
    layoutBezel();
}

bool KOProgressHUD::eventFilter(QObject* watched, QEvent* event) {
    // The new geometry leads to resizeEvent, which lays out the bezel again. The event is still
    // passed on, so the host handles its own resize.
    if (watched == m_host && event->type() == QEvent::Resize && m_host)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void KOProgressHUD::paintEvent(QPaintEvent*) {
    if (m_background.alpha() > 0)
        QPainter(this).fillRect(rect(), m_background);
}

void KOProgressHUD::mousePressEvent(QMouseEvent* event) {
    // A HUD that takes touches keeps them from the page beneath.
    event->accept();
}
