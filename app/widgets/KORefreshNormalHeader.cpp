/*
 * Adds a looping animation, localised titles and a readable last-update line to the base header.
 * The base class moves between states and calls back into the overrides here for the time line and
 * the placement, while setState lets the base finish first and then starts, stops or fades the
 * player. The player is created on demand, normally by the first placement during construction.
 */
#include "widgets/KORefreshNormalHeader.h"

#include <QLabel>
#include <QLayout>

#include "KTAnimator.h"
#include "KTLocalization.h"
#include "KTLottieView.h"
#include "KTScheduler.h"
#include "KTView.h"

QString KORefreshNormalHeader::idleKey() {
    return QStringLiteral("下拉刷新");
}
QString KORefreshNormalHeader::pullingKey() {
    return QStringLiteral("松开刷新");
}
QString KORefreshNormalHeader::refreshingKey() {
    return QStringLiteral("正在刷新...");
}
QString KORefreshNormalHeader::lastUpdatedPrefixKey() {
    return QStringLiteral("上次更新：");
}
QString KORefreshNormalHeader::todayKey() {
    return QStringLiteral("今天");
}
QString KORefreshNormalHeader::noRecordKey() {
    return QStringLiteral("暂无记录");
}

KORefreshNormalHeader* KORefreshNormalHeader::headerWithRefreshingBlock(std::function<void()> block,
                                                                        const QString& list) {
    auto* header = new KORefreshNormalHeader;
    header->setRefreshingBlock(std::move(block));
    // The constructor has already loaded the default key, so a named list replaces it here and the
    // line is read again.
    if (!list.isEmpty())
        header->setLastUpdatedTimeKey(lastUpdatedTimeKeyForList(list));
    return header;
}

KORefreshNormalHeader::KORefreshNormalHeader(QWidget* parent) : KORefreshStateHeader(parent) {
    // Called from this constructor rather than the base one, because only now do virtual calls
    // reach the overrides of this class.
    setUp();
}

void KORefreshNormalHeader::prepare() {
    KORefreshStateHeader::prepare();
    setTitle(KOLocalized(idleKey()), RefreshStateIdle);
    setTitle(KOLocalized(pullingKey()), RefreshStatePulling);
    setTitle(KOLocalized(refreshingKey()), RefreshStateRefreshing);
}

KTLottieView* KORefreshNormalHeader::animationView() {
    if (!m_animationView) {
        auto* view = new KTLottieView(this);
        view->setAnimationNamed(QStringLiteral("pull_refresh.json"));
        view->setLoops(true);
        view->show();
        m_animationView = view;
    }
    return m_animationView;
}

void KORefreshNormalHeader::setAnimationView(KTLottieView* view) {
    if (m_animationView == view)
        return;
    // The header owns its player, so the replaced one is deleted. Passing null leaves none, and
    // the next animationView() call creates the default player again.
    delete m_animationView;
    m_animationView = view;
    if (view) {
        view->setParent(this);
        // Reparenting hides a widget, so it has to be shown again.
        view->show();
    }
}

QString KORefreshNormalHeader::lastUpdatedText(const QDateTime& stored, const QDateTime& now) {
    const QString prefix = KOLocalized(lastUpdatedPrefixKey());
    if (!stored.isValid())
        return prefix + KOLocalized(noRecordKey());
    // Both times are compared in local time, so the day changes at the user's midnight. A refresh
    // at 09:05 reads as today with 09:05, gains month and day from the next day on, and the year
    // once the year has changed.
    const QDateTime when = stored.toLocalTime();
    const QDate day = when.date();
    const QDate today = now.toLocalTime().date();
    // The time alone only reads right on the same calendar day, so the whole date must match,
    // not just the day of the month.
    if (day == today)
        return prefix + KOLocalized(todayKey()) + when.toString(QStringLiteral(" HH:mm"));
    if (day.year() == today.year())
        return prefix + when.toString(QStringLiteral("MM-dd HH:mm"));
    return prefix + when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void KORefreshNormalHeader::setLastUpdatedTimeKey(const QString& key) {
    KORefreshStateHeader::setLastUpdatedTimeKey(key);
    if (lastUpdatedTimeLabel()->isHidden())
        return;
    const QDateTime stored = lastUpdatedTime();
    // The base has just written its plain format; without a custom formatter it is replaced here
    // by the localised line.
    if (lastUpdatedTimeText())
        lastUpdatedTimeLabel()->setText(lastUpdatedTimeText()(stored));
    else
        lastUpdatedTimeLabel()->setText(
            lastUpdatedText(stored, QDateTime::fromMSecsSinceEpoch(KTScheduler::shared().wallNow())));
    placeSubviews();
}

void KORefreshNormalHeader::placeSubviews() {
    KORefreshStateHeader::placeSubviews();
    KTLottieView* view = animationView();
    double centerX = width() / 2.0;
    if (!stateLabel()->isHidden()) {
        const double timeWidth = lastUpdatedTimeLabel()->isHidden() ? 0 : textWidth(lastUpdatedTimeLabel());
        const double textWidth = qMax(KORefreshStateHeader::textWidth(stateLabel()), timeWidth);
        // The labels are centred, so half the wider text plus the inset leads to its left side.
        // With a width of 320 and a text of 80 the centre is 160 - 40 - 25 = 95; the animation
        // spans 80 to 110 and the text starts at 120.
        centerX -= textWidth / 2 + labelLeftInset();
    }
    const double centerY = height() / 2.0;
    // A caller that put the view into a layout places it itself.
    if (layout() && layout()->indexOf(view) >= 0)
        return;
    view->setGeometry(qRound(centerX - AnimationSide / 2.0), qRound(centerY - AnimationSide / 2.0),
                      AnimationSide, AnimationSide);
}

void KORefreshNormalHeader::startAnimationFromTheTop() {
    KTLottieView* view = animationView();
    if (view->isPlaying()) {
        view->pause();
        view->stop();
    }
    view->play();
}

void KORefreshNormalHeader::setState(int state) {
    // Read before the base call overwrites it; the fade below depends on which state was left.
    const int old = this->state();
    if (state == old)
        return;
    KORefreshStateHeader::setState(state);
    KTLottieView* view = animationView();
    if (state == RefreshStateIdle) {
        if (old == RefreshStateRefreshing) {
            // The fade may outlast the header or its player, so the callback holds guarded
            // pointers instead of this.
            QPointer<KORefreshNormalHeader> self(this);
            QPointer<KTLottieView> faded(view);
            KTAnimator::alpha(view, 0, SlowAnimationMs, KTTiming::easeInOut(), [self, faded](bool) {
                // A pull that came in meanwhile keeps the animation; only a header still idle resets it.
                if (!self || !faded || self->state() != RefreshStateIdle)
                    return;
                KTView::setAlpha(faded, 1);
                faded->pause();
                faded->stop();
            });
        } else {
            // A pull that was given up has no refresh to finish, so the animation stops without a
            // fade.
            view->pause();
            view->stop();
        }
    } else if (state == RefreshStatePulling || state == RefreshStateRefreshing) {
        // A pull during the fade after a refresh would otherwise play the arrow unseen.
        KTAnimator::stopAll(view, "alpha");
        // A fade cut short can leave the player partly transparent.
        KTView::setAlpha(view, 1);
        startAnimationFromTheTop();
    }
}
