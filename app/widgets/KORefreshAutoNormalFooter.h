#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractScrollArea;
class QLabel;
class KTTableView;

// The load-more footer of paged lists: attached under a scrolling list, it runs its block when
// the user scrolls to the end or taps it, shows what it is doing in its state label, and offers no more
// loading once the owner says there is no more data.
class KORefreshAutoNormalFooter : public QWidget {
    Q_OBJECT
public:
    enum RefreshState : int { RefreshStateIdle = 1, RefreshStateRefreshing = 3, RefreshStateNoMoreData = 5 };

    static KORefreshAutoNormalFooter* footerWithRefreshingBlock(std::function<void()> block);
    explicit KORefreshAutoNormalFooter(QWidget* parent = nullptr);

    // Becomes the table's footer view and loads more when the table is scrolled to its end.
    void attachToTableView(KTTableView* table);
    // For other scrolling lists: watches the vertical scroll bar (the footer is placed by the
    // owner).
    void attachToScrollArea(QAbstractScrollArea* area);

    QLabel* stateLabel() const { return m_stateLabel; }
    // Room kept below the state text, as part of the footer: a list that runs on under a bar (the
    // tab bar) ends with its last row and this text above the bar. Set it before attaching.
    void setBottomSpace(int space);
    void setTitle(const QString& title, int state);
    QString title(int state) const { return m_titles.value(state); }
    int refreshState() const { return m_state; }
    bool isRefreshing() const { return m_state == RefreshStateRefreshing; }

    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    // The localisation keys of the three state texts.
    static QString idleKey();
    static QString refreshingKey();
    static QString noMoreDataKey();

protected:
    // The set-up hook: the state texts of the app.
    virtual void prepare();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setState(int state);
    void scrolled(int value);
    bool hiddenByOwner() const;

    QLabel* m_stateLabel;
    QHash<int, QString> m_titles;
    int m_state = RefreshStateIdle;
    int m_bottomSpace = 0;
    bool m_pressed = false;
    std::function<void()> m_block;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<KTTableView> m_table;
};
