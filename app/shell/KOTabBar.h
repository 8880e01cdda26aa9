#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;

// One item of the tab bar: an icon above a title. The icon view is the item's first child, so
// the bar can swap it with the item's animation.
class KOTabBarItem : public QAbstractButton {
    Q_OBJECT
public:
    explicit KOTabBarItem(const QString& title, QWidget* parent = nullptr);

    QLabel* iconView() const { return m_icon; }
    // The shell images the icon shows unselected and selected, at size points. Each is drawn
    // when the item first shows it.
    void setImages(const QString& unselected, const QString& selected, const QSize& size);
    QPixmap unselectedImage() const;
    QPixmap selectedImage() const;
    void setTitleColors(const QColor& unselected, const QColor& selected);
    QColor unselectedTitleColor() const { return m_unselectedColor; }
    QColor selectedTitleColor() const { return m_selectedColor; }
    void setTitleFont(const QFont& font);
    void setTitleOffset(int dy) {
        m_titleOffset = dy;
        update();
    }
    void setItemSelected(bool selected);
    bool isItemSelected() const { return m_selected; }
    // The centre of the icon (and of the animation that replaces it), in the item.
    QPoint iconCenter() const;

    static constexpr int kItemHeight = 49;
    static constexpr int kIconSize = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshIcon();
    QLabel* m_icon;
    QString m_unselectedName;
    QString m_selectedName;
    QSize m_imageSize;
    bool m_iconStale = false;
    QColor m_unselectedColor;
    QColor m_selectedColor;
    QFont m_font;
    int m_titleOffset = 0;
    bool m_selected = false;
};

// The app's tab bar: a row of items over a white or black background with a hairline along the
// top. A quick drag to the right across the bar is a swipe (the debug overlay's toggle).
class KOTabBar : public QWidget {
    Q_OBJECT
public:
    explicit KOTabBar(QWidget* parent = nullptr);

    void setItems(const QList<KOTabBarItem*>& items);
    QList<KOTabBarItem*> items() const { return m_items; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    QWidget* lineView() const { return m_line; }
    void setSelectedIndex(int index);
    // A view kept over item index's icon (the item's animation), placed again on every layout.
    void setIconOverlay(int index, QWidget* overlay);

    static constexpr int kSwipeDistance = 40;

signals:
    void itemTapped(int index);
    void rightSwiped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutItems();
    bool isSwipe(QPointF from, QPointF to) const;

    QList<KOTabBarItem*> m_items;
    QList<QPointer<QWidget>> m_overlays;
    QWidget* m_line;
    QColor m_background = Qt::white;
    QPointF m_pressPos;
};
