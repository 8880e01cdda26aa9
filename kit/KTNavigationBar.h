#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "KTNavigationItem.h"
class QLabel;
class QAbstractButton;

// The bar at the top of a navigation controller: status-bar space, then the top page's title in
// the middle and its left and right widgets at the ends. When the page has no left widget and is
// not the root, a back button (a drawn chevron) is shown; its click is backRequested().
class KTNavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit KTNavigationBar(QWidget* parent = nullptr);

    // Total height: the status bar plus the bar itself.
    static int preferredHeight();

    void setItem(KTNavigationItem* item, bool showsBack);
    KTNavigationItem* item() const { return m_item; }
    QAbstractButton* backButton() const;

    void setBarTintColor(const QColor& color);
    QColor barTintColor() const { return m_barTint; }
    void setTitleFont(const QFont& font);
    void setTitleColor(const QColor& color);
    // The colour of the bar's items: the drawn back button, and items that follow tintColorChanged.
    void setTintColor(const QColor& color);
    QColor tintColor() const { return m_tint; }
    // The hairline along the bottom edge.
    void setShadowHidden(bool hidden);
    QString titleText() const;

signals:
    void backRequested();
    void tintColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void relayout();
    QPointer<KTNavigationItem> m_item;
    bool m_showsBack = false;
    QLabel* m_title;
    QAbstractButton* m_back;
    QPointer<QWidget> m_left, m_right, m_titleView;
    QColor m_barTint = Qt::white;
    QColor m_tint = Qt::black;
    bool m_shadowHidden = false;
};
