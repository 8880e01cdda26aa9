#pragma once

#include <QPointer>

#include "widgets/KORefreshStateHeader.h"

class KTLottieView;

// The app's pull-down-to-refresh header: the state header with a looping animation beside the
// titles, the app's own titles and a last-update line ("today" with the time alone, the date
// without the year within the current year, the full date otherwise). The animation plays from
// the pulling state on, loops while refreshing and stops when the header goes idle, fading out
// when a refresh ends.
class KORefreshNormalHeader : public KORefreshStateHeader {
    Q_OBJECT
public:
    // Lists create their header here with the block that reloads them from the first page and
    // their own name, under which the header keeps the time of the list's last refresh (without
    // a name, the default key).
    static KORefreshNormalHeader* headerWithRefreshingBlock(std::function<void()> block,
                                                            const QString& list = QString());
    explicit KORefreshNormalHeader(QWidget* parent = nullptr);

    // The player of "pull_refresh.json", created on first use.
    KTLottieView* animationView();
    void setAnimationView(KTLottieView* view);

    void setState(int state) override;
    void setLastUpdatedTimeKey(const QString& key) override;

    // The last-update line for a stored time (invalid: none) seen at now.
    static QString lastUpdatedText(const QDateTime& stored, const QDateTime& now);

    // Localisation keys of the texts.
    static QString idleKey();
    static QString pullingKey();
    static QString refreshingKey();
    static QString lastUpdatedPrefixKey();
    static QString todayKey();
    static QString noRecordKey();

    // Side of the animation when the header places it.
    static constexpr int AnimationSide = 30;

protected:
    void prepare() override;
    void placeSubviews() override;

private:
    void startAnimationFromTheTop();
    QPointer<KTLottieView> m_animationView;
};
