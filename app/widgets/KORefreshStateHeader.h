#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "KTScrollView.h"

class QLabel;

// The pull-down-to-refresh header of lists: attached above a scroll view's content, it shows a
// state title and a last-update line, turns to "release to refresh" once pulled far enough,
// runs its refreshing block when let go there and stays in sight until the owner ends the
// refresh. The time of each finished refresh is kept in the user defaults under the header's
// last-update key. Subclasses change the looks through the hooks below.
class KORefreshStateHeader : public QWidget {
    Q_OBJECT
public:
    enum RefreshState : int { RefreshStateIdle = 1, RefreshStatePulling = 2, RefreshStateRefreshing = 3 };

    // Height of the header, and how far the content must be pulled to refresh.
    static constexpr int HeaderHeight = 54;
    // Duration of the header's slower moves (going away after a refresh) and quicker ones.
    static constexpr qint64 SlowAnimationMs = 400;
    static constexpr qint64 FastAnimationMs = 250;
    // Gap between a leading indicator and the labels.
    static constexpr double LabelLeftInset = 25;
    // Where the last refresh time is kept unless a list names its own key.
    static QString defaultLastUpdatedTimeKey();
    // The key of a list's own time (the default key and the list's name): a refresh of one list
    // says nothing of when another was refreshed.
    static QString lastUpdatedTimeKeyForList(const QString& list);

    ~KORefreshStateHeader() override;

    void setRefreshingBlock(std::function<void()> block) { m_block = std::move(block); }

    // Puts the header above the content of scrollView and follows its offset.
    void attachToScrollView(KTScrollView* scrollView);
    KTScrollView* scrollView() const { return m_scrollView; }

    int state() const { return m_state; }
    virtual void setState(int state);
    bool isRefreshing() const { return m_state == RefreshStateRefreshing; }
    void beginRefreshing();
    void endRefreshing();

    QLabel* stateLabel() const { return m_stateLabel; }
    QLabel* lastUpdatedTimeLabel() const { return m_lastUpdatedTimeLabel; }
    void setTitle(const QString& title, int state);
    QString title(int state) const { return m_titles.value(state); }
    double labelLeftInset() const { return LabelLeftInset; }
    // Width of the text a label shows in its font (0 for an empty text).
    static double textWidth(const QLabel* label);

    QString lastUpdatedTimeKey() const { return m_lastUpdatedTimeKey; }
    // Stores the key and shows the line for the time kept under it.
    virtual void setLastUpdatedTimeKey(const QString& key);
    // The time of the last finished refresh, invalid when there is none.
    QDateTime lastUpdatedTime() const;
    // An optional formatter of the last-update line (the time may be invalid).
    void setLastUpdatedTimeText(std::function<QString(const QDateTime&)> format) {
        m_timeText = std::move(format);
    }
    const std::function<QString(const QDateTime&)>& lastUpdatedTimeText() const { return m_timeText; }

    // Follows the scroll view: offset includes the bounce (negative when pulled past the top).
    void scrollViewDidScroll(const QPointF& offset, bool dragging);
    // The finger left the content.
    void scrollViewDidEndDragging();

signals:
    void refreshStateChanged(int state);

protected:
    explicit KORefreshStateHeader(QWidget* parent = nullptr);
    // Runs the set-up hooks; the concrete header's constructor calls it once.
    void setUp();
    // Set-up hook: the state titles.
    virtual void prepare();
    // Layout hook: places the labels.
    virtual void placeSubviews();
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeInScrollView();
    void setTopInset(double inset, qint64 durationMs, std::function<void()> done);

    QLabel* m_stateLabel;
    QLabel* m_lastUpdatedTimeLabel;
    QHash<int, QString> m_titles;
    int m_state = RefreshStateIdle;
    std::function<void()> m_block;
    std::function<QString(const QDateTime&)> m_timeText;
    QString m_lastUpdatedTimeKey;
    QPointer<KTScrollView> m_scrollView;
    double m_topInset = 0;
};
