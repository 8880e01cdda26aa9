#pragma once

#include "cooking/KOFloatItemView.h"

#include <QWidget>
#include <functional>

// The floating ball opened: a dimmed cover over the whole window and one item that slides in
// from the edge the ball sits on, below or above it. A tap on the item reports the choice; a
// tap anywhere else closes the list. The list also carries the keep-warm spin of its item.
class KOFloatListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 15;
    static constexpr int kHideOffset = 30;

    explicit KOFloatListView(QWidget* parent = nullptr);

    std::function<void(KOFloatListView*)> floatingListWillShow;
    std::function<void(KOFloatListView*)> floatingListWillHide;
    std::function<void(KOFloatListView*, KOFloatItemView*)> didSelectItem;

    // Shows the item next to the ball's frame (window coordinates). The owner adds the list to
    // its window first.
    void showAtRect(const QRect& ball, bool animated);
    void dismissWithAnimated(bool animated);
    // Where the item goes for a ball frame on a screen of this size with these insets.
    static QPoint itemTarget(const QRect& ball, const QSize& screen, const QMargins& safe, int itemWidth);

    void addKeepwarmAnimation();
    void removeKeepwarmAnimation();

    KOFloatItemView* itemView() const { return m_item; }
    QWidget* effectView() const { return m_effect; }
    int itemType() const { return m_itemType; }
    void setItemType(int type) { m_itemType = type; }
    // From a show until the end of the fade that follows a dismissal.
    bool isOnScreen() const { return m_onScreen; }

    // Ends a touch at pos (list coordinates): the item chosen or the list closed.
    void touchEndedAt(const QPoint& pos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_effect;
    KOFloatItemView* m_item;
    int m_itemType = 0;
    bool m_onScreen = false;
    // Dismissed and still fading.
    bool m_hiding = false;
};
