/*
 * Lets the user pick a setting's value on a ruler and writes the choice back to the view model.
 * Loading a view model converts its texts into the ruler's range, and the ruler's callbacks
 * convert positions back, both while it moves and when it stops. The row also follows the table it
 * is given: each vertical move of the table decides whether a white veil covers the ruler, and
 * while the table does not scroll, presses outside the row can drag the ruler. Both paths meet in
 * the hit test, which finds no target while the veil is visible at all.
 */
#include "settingsheets/KOQuilOvenRulerCell.h"

#include "session/KOStringUtil.h"
#include "widgets/KOWindowCate.h"

#include <KTAnimator.h>
#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTTableView.h>
#include <KTView.h>
#include <WDDividingRulerView.h>
#include <WDScrollSurface.h>

#include <QLabel>
#include <QMouseEvent>

namespace {
// The table's numbers are whole; the ruler measures in doubles.
double rulerCellNumber(const QString& text) {
    return double(KOQuilText::integerValue(text));
}
} // namespace

KOQuilOvenRulerCell::KOQuilOvenRulerCell(const QString& reuseIdentifier, QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);

    m_titleLab = new QLabel(contentView());
    m_titleLab->setObjectName(QStringLiteral("rulerTitle"));
    m_titleLab->setFont(KTFont::font(QStringLiteral("system"), 17));
    m_titleLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));

    m_rulerView = new WDDividingRulerView(contentView());
    m_rulerView->setGeometry(20, 120, int(phone.width - 40 * phone.scale()), 147.5);
    WDDividingRulerSettings& r = m_rulerView->settings();
    r.rulerStyle = 0;
    r.isShowFirstNoOnSamllLine = true;
    r.isShowLastNoOnLargeLine = false;
    r.bounces = true;
    r.indicatorHeight = 45;
    r.indicatorWidth = 5.6;
    r.smallLineHeight = 40;
    r.largeLineHeight = 40;
    r.lineWidth = 0.55;
    r.largeLineWidth = 1.5;
    r.largeLineColor = Qt::black;
    r.isOpenRulerTextLineLarge = false;
    m_rulerView->setCumsTemBol(QImage());
    r.scaleTextColor = Qt::black;
    m_rulerView->setScaleLableFontName(QStringLiteral("DINNextLTPro-Light"));
    r.scaleTextFloat = 14.3;
    r.scaleSelTextColor = Qt::black;
    m_rulerView->setScaleSelLableFontName(QStringLiteral("Helvetica"));
    r.scaleSelTextFloat = 16;
    r.scaleTextLargeLineSpace = 15;
    // The end gradients let touches through to the scale.
    m_rulerView->setLrGLayerUserInterface(false);
    // These blocks are stored in the ruler's settings; the guarded pointer makes them return an
    // empty string once the row is gone.
    QPointer<KOQuilOvenRulerCell> weakSelf(this);
    r.scaleTextFormatBlock = [weakSelf](double value, qint64) {
        return weakSelf ? weakSelf->scaleText(value) : QString();
    };
    r.dividingRulerDidEndScrollingBlock = [weakSelf](double value) {
        return weakSelf ? weakSelf->didEndScrolling(value) : QString();
    };
    r.dividingRulerDidScrollBlock = [weakSelf](double value, QPointF) {
        return weakSelf ? weakSelf->didScroll(value) : QString();
    };

    // A white veil over the ruler while the row sits under the page's top bar.
    m_rulerMask = new QWidget(contentView());
    m_rulerMask->setObjectName(QStringLiteral("rulerMask"));
    KTView::setBackgroundColor(m_rulerMask, QColor(255, 255, 255, 204));
    KTView::setAlpha(m_rulerMask, 0);
    m_rulerMask->setAttribute(Qt::WA_TransparentForMouseEvents);

    // This runs the first layout, which places title, ruler and veil, so it has to come after all
    // three are created.
    setTitleLabOffsetBottom(-30);
}

KOQuilOvenRulerCell::~KOQuilOvenRulerCell() {
    // Ends a running fade while the mask still exists; the mask is a child widget and is deleted
    // only after this body.
    KTAnimator::stopAll(m_rulerMask);
}

void KOQuilOvenRulerCell::setTableView(KTTableView* tableView) {
    if (m_tableView == tableView)
        return;
    // The former table must lose both the connection and the event filter, or it would still move
    // the veil and feed drags to this ruler.
    if (m_tableView) {
        disconnect(m_tableView, nullptr, this, nullptr);
    }
    if (m_tableViewport)
        m_tableViewport->removeEventFilter(this);
    m_tableView = tableView;
    m_tableViewport = tableView ? tableView->viewport() : nullptr;
    // NaN equals nothing, not even itself, so an offset kept from the former table cannot be
    // mistaken for the new one's.
    m_lastOffsetY = qQNaN();
    if (!m_tableView)
        return;
    connect(m_tableView, &KTScrollView::didScroll, this, [this](QPointF offset) {
        // Only a move of the table counts; the same offset again changes nothing.
        if (offset.y() == m_lastOffsetY)
            return;
        m_lastOffsetY = offset.y();
        updateMaskForTableOffset();
    });
    m_tableViewport->installEventFilter(this);
    // The veil is brought up to date at once, since the new table may already be scrolled and need
    // not move soon.
    m_lastOffsetY = m_tableView->contentOffset().y();
    updateMaskForTableOffset();
}

void KOQuilOvenRulerCell::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    // The scale texts are built from m_viewModel, so it is set before the ruler is updated. A null
    // view model is stored too: the callbacks then write nothing, while the title and range stay.
    m_viewModel = viewModel;
    if (!viewModel)
        return;
    m_titleLab->setText(viewModel->modeSetTitle());
    updateRulerViewData(viewModel);
}

void KOQuilOvenRulerCell::setTitleLabOffsetBottom(double offset) {
    m_titleLabOffsetBottom = offset;
    updateConstraints();
}

void KOQuilOvenRulerCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    updateConstraints();
    // Every layout pass re-applies the ruler's settings.
    m_rulerView->updateRuler();
}

void KOQuilOvenRulerCell::updateConstraints() {
    const QWidget* content = contentView();
    const double s = KTPhoneProfile::current().scale();
    const int rulerHeight = qRound(147.5);
    // Laid out from the bottom up: at a height of 220 the ruler's 148 start at 60, and with a
    // title offset of -30 the title's box ends at 30.
    const int rulerTop = content->height() - 12 - rulerHeight;
    m_rulerView->setGeometry(20, rulerTop, qMax(0, content->width() - 40), rulerHeight);
    const int titleBottom = qRound(rulerTop + m_titleLabOffsetBottom);
    // The design's row holds the Chinese glyphs; the box grows about its middle to the font's line
    // so a Latin title keeps its descenders.
    m_titleLab->setGeometry(
        KTFont::singleLineRect(m_titleLab->font(), QRect(qRound(16 * s), titleBottom - 17,
                                                         qMax(0, content->width() - qRound(16 * s)), 17)));
    m_rulerMask->setGeometry(m_rulerView->geometry());
}

bool KOQuilOvenRulerCell::isTime() const {
    return m_viewModel && m_viewModel->type() == ModeSetTypeTime;
}

// Times are held in seconds and drawn in minutes; other settings use their numbers as they are.
// updateRulerViewData divides by the same factor that the callbacks multiply by, so a change here
// needs the same change there.
double KOQuilOvenRulerCell::divisor() const {
    return isTime() ? 60.0 : 1.0;
}

void KOQuilOvenRulerCell::updateRulerViewData(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    if (!viewModel)
        return;
    const double d = viewModel->type() == ModeSetTypeTime ? 60.0 : 1.0;
    WDDividingRulerSettings& r = m_rulerView->settings();
    // For a time setting, 300 to 7200 seconds become 5 to 120 on the ruler, and a unit of 300
    // becomes a step of 5.
    r.minValue = rulerCellNumber(viewModel->minValue()) / d;
    r.maxValue = rulerCellNumber(viewModel->maxValue()) / d;
    r.minRealValue = rulerCellNumber(viewModel->minRealValue()) / d;
    r.maxRealValue = rulerCellNumber(viewModel->maxRealValue()) / d;
    r.unitValue = rulerCellNumber(viewModel->unitValue()) / d;
    // The ruler's starting point is the current value, so loading the row again keeps the user's
    // choice instead of going back to the setting's default.
    r.defaultValue = rulerCellNumber(viewModel->currentValue()) / d;
    const qint64 textStep = KOQuilText::integerValue(viewModel->textStep());
    const qint64 rulerStep = KOQuilText::integerValue(viewModel->rulerStep());
    r.scalesCountBetweenScaleText = textStep;
    r.scalesCountBetweenLargeLine = rulerStep;
    // The lines stand wide apart only if both steps are at most 2: steps of 1 and 1 give 37, steps
    // of 2 and 6 give 18.
    r.lineSpace = textStep <= 2 && rulerStep <= 2 ? 37 : 18;
    m_rulerView->setCumsTemBol(
        KTImage::named(KTFormat::string(QStringLiteral("icon_tem_symbol_%@_black"), {viewModel->tempUnit()}))
            .toImage());
    // hitTest reads this flag as well: when set, the ruler itself decides which of its widgets
    // gets a press.
    r.fullViewSlide = true;
    switch (viewModel->type()) {
    case ModeSetTypePowerGear:
        r.rulerStyle = 3;
        break;
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        r.rulerStyle = 1;
        break;
    case ModeSetTypeTime:
        r.rulerStyle = 2;
        break;
    default:
        break;
    }
    m_rulerView->updateRuler();
}

QString KOQuilOvenRulerCell::scaleText(double value) const {
    // getReturnString expects the setting's own units, so 15 on a time ruler goes in as 900 and
    // comes back as "15".
    return getReturnString(value * divisor(), false);
}

QString KOQuilOvenRulerCell::didScroll(double value) {
    const double t = value * divisor();
    if (m_viewModel) {
        const qint64 minReal = KOQuilText::integerValue(m_viewModel->minRealValue());
        const qint64 maxReal = KOQuilText::integerValue(m_viewModel->maxRealValue());
        // Scrolling reports many positions, and updateCurrentValue logs a warning for each refused
        // one, so values outside the real range are dropped here. Equal values are skipped too: 5
        // minutes with a current value of 300 writes nothing.
        if (minReal <= t && t <= maxReal &&
            KOQuilText::integerValue(m_viewModel->currentValue()) != qint64(t))
            m_viewModel->updateCurrentValue(QString::number(t, 'f', 0));
        if (m_viewModel->type() == ModeSetTypeTemperature)
            return QString::number(value, 'f', 0) + QStringLiteral("°C");
    }
    // The returned text stays in the ruler's units, so a time of 300 seconds reads "5".
    return QString::number(value, 'f', 0);
}

QString KOQuilOvenRulerCell::didEndScrolling(double value) {
    if (m_viewModel) {
        switch (m_viewModel->type()) {
        case ModeSetTypePowerGear:
        case ModeSetTypeTemperature:
        case ModeSetTypeTime:
        case ModeSetTypeProbeTemp:
            // The resting position is handed over without a range check; updateCurrentValue
            // refuses what lies outside the real range and ignores an unchanged value.
            m_viewModel->updateCurrentValue(QString::number(value * divisor(), 'f', 0));
            break;
        default:
            break;
        }
    }
    return QString::number(value, 'f', 0);
}

QString KOQuilOvenRulerCell::getReturnString(double value, bool needUnit) const {
    if (!m_viewModel)
        return QString();
    switch (m_viewModel->type()) {
    case ModeSetTypePowerGear:
        return QString::number(value, 'f', 0) + m_unitStr;
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        return QString::number(value, 'f', 0) + (needUnit ? QStringLiteral("°C") : QString());
    case ModeSetTypeTime: {
        const qint64 total = qint64(value);
        const qint64 h = total / 3600;
        const qint64 m = (total / 60) % 60;
        if (h > 0) {
            // From one hour up, the step picks the form. For 5400 seconds, a step of 10 minutes
            // gives decimal hours made from 1.5, while a step of 5 minutes gives "1:30". Below an
            // hour only the minutes are shown, so 2700 gives "45".
            const qint64 stepMinutes = KOQuilText::integerValue(m_viewModel->unitValue()) / 60;
            if (stepMinutes >= 60 || stepMinutes == 10)
                return KOStringUtil::stringWithDecimal(double(h) + double(m) / 60.0, 2) + QStringLiteral("h");
            return QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
        }
        return QString::number(m);
    }
    default:
        return QString();
    }
}

void KOQuilOvenRulerCell::updateMaskForTableOffset() {
    QWidget* keyWindow = KOWindowCate::KO_KeyWindow();
    if (!keyWindow)
        keyWindow = window();
    const QRect frame = KTView::frameIn(this, keyWindow);
    // On a screen 800 high the veil appears once the row's top is at 80 or above.
    const bool veil = frame.top() <= 0.1 * KTPhoneProfile::current().height;
    // The veil takes presses from the start of its fade in, but gives them up only at the end of
    // the fade out, so the ruler cannot be dragged while half covered.
    if (veil)
        m_rulerMask->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    QPointer<QWidget> mask = m_rulerMask;
    KTAnimator::alpha(m_rulerMask, veil ? 1.0 : 0.0, 100, KTTiming::easeInOut(), [mask, veil](bool) {
        // Only a fully gone veil lets touches through to the ruler again.
        if (mask && !veil && KTView::alpha(mask) == 0)
            mask->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    });
}

QWidget* KOQuilOvenRulerCell::hitTest(QPoint pos) const {
    // In Qt a widget that was never shown also counts as hidden; the second attribute singles out
    // a row on which hide or show was really called, so a row merely not shown yet can still be
    // hit.
    const bool explicitlyHidden = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!isEnabled() || explicitlyHidden || KTView::alpha(this) <= 0.01)
        return nullptr;
    if (KTView::alpha(m_rulerMask) != 0)
        return nullptr;
    const QRect rulerFrame(m_rulerView->mapTo(this, QPoint(0, 0)), m_rulerView->size());
    // Also called for points outside the ruler's frame, so the local position can be negative or
    // beyond its size.
    const auto inRuler = [this, pos, rulerFrame]() -> QWidget* {
        const QPoint local = pos - rulerFrame.topLeft();
        if (m_rulerView->settings().fullViewSlide)
            return m_rulerView->hitTest(local);
        QWidget* child = m_rulerView->childAt(local);
        return child ? child : m_rulerView;
    };
    if (rulerFrame.contains(pos))
        return inRuler();
    // Outside the ruler, a point counts only if it is also outside the row and the table has its
    // scrolling off. The row's own blank area, such as around the title, never drags the ruler.
    if (!m_tableView || m_tableView->isScrollEnabled() || rect().contains(pos))
        return nullptr;
    return inRuler();
}

bool KOQuilOvenRulerCell::eventFilter(QObject* watched, QEvent* event) {
    // A table that does not scroll lets the user drag this row's ruler from anywhere outside
    // the row: the table's presses outside the row are handed to the ruler's drag surface.
    const QEvent::Type type = event->type();
    if (watched == m_tableViewport.data() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
         type == QEvent::MouseButtonRelease) &&
        m_tableView) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        WDScrollSurface* surface = m_rulerView->maskScrollView();
        if (type == QEvent::MouseButtonPress) {
            const QPoint pos = mapFromGlobal(global);
            // Presses inside the row take their normal way. One outside is taken over only if the
            // hit test ends at the drag surface itself; otherwise the table handles it.
            if (rect().contains(pos) || !surface || hitTest(pos) != surface)
                return false;
            // Marks the drag as begun here, so later moves and the release are forwarded only if
            // their press was.
            m_forwarding = true;
            surface->beginDrag(surface->mapFromGlobal(global).x());
            return true;
        }
        if (!m_forwarding || !surface)
            return false;
        // Only the horizontal position counts. A release passes through here too, so the drag ends
        // exactly where the button was let go.
        surface->moveDrag(surface->mapFromGlobal(global).x());
        if (type == QEvent::MouseButtonRelease) {
            m_forwarding = false;
            surface->endDrag();
        }
        // Reporting the event as handled keeps the table from reacting to the same drag.
        return true;
    }
    return KTTableViewCell::eventFilter(watched, event);
}
