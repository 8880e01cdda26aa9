#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

// The oven tab's title bar: a row of titles over the paging view with a short line indicator
// under the selected one. A selection, tapped or asked for, moves the indicator (it stretches
// towards the new title and then pulls in behind it) and blends the two titles' colours over
// 0.25 s; the selection is reported at once through didSelectedItemAtIndex. Selecting the title
// already selected reports nothing.
class KOCategoryTitleView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCellWidth = 90;
    static constexpr double kIndicatorWidth = 20;
    static constexpr double kIndicatorHeight = 3;
    static constexpr double kIndicatorCornerRadius = 1.5;
    // Between the indicator's bottom and the bar's bottom.
    static constexpr double kIndicatorBottomGap = 7.5;
    static constexpr qint64 kSelectionDurationMs = 250;

    explicit KOCategoryTitleView(QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return m_titles; }
    int selectedIndex() const { return m_selectedIndex; }
    // Selects index as a tap would; out-of-range and the current index are ignored.
    void selectItemAtIndex(int index);

    static QColor titleColor() { return QColor(118, 121, 131); }
    static QColor titleSelectedColor() { return Qt::white; }
    static QColor indicatorColor() { return QColor(255, 63, 0); }
    QFont titleFont() const { return m_titleFont; }
    QFont titleSelectedFont() const { return m_titleSelectedFont; }

    // Where title index sits in the bar: cells of kCellWidth spread with equal gaps.
    QRectF cellRect(int index) const;
    // The indicator's rectangle now (mid-move it is stretched).
    QRectF indicatorRect() const;
    // The colour title index is drawn in now (mid-move the two titles blend).
    QColor currentTitleColor(int index) const;
    bool isAnimating() const;

signals:
    void didSelectedItemAtIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF indicatorRestRect(int index) const;
    void placeCells();

    QStringList m_titles;
    // The keyboard's stops, one over each title's cell.
    QList<QWidget*> m_cells;
    QFont m_titleFont;
    QFont m_titleSelectedFont;
    int m_selectedIndex = 0;
    int m_fromIndex = 0;
    double m_progress = 1.0;
};
