#pragma once

#include "KTIndexPath.h"

#include <QColor>
#include <QList>
#include <QWidget>

// A row of a KTTableView. Put the row's widgets into contentView(): the table slides it aside for
// the edit circle and for swipe actions. Cells are reused: prepareForReuse() runs before a cell
// is handed out again for another row.
class KTTableViewCell : public QWidget {
    Q_OBJECT
public:
    enum SelectionStyle : int { SelectionStyleNone = 0, SelectionStyleDefault = 1 };

    explicit KTTableViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    KTIndexPath indexPath() const { return m_indexPath; }
    QWidget* contentView() const { return m_content; }

    virtual void prepareForReuse() {}

    // Where part lies in the cell: the place of each widget among its parent's, from the cell down.
    // Cells of one kind are built alike, so the same part is found in the cell that shows a row
    // after its list reloaded (partAt). Empty for the cell itself and for what lies outside it.
    QList<int> routeTo(const QWidget* part) const;
    // The widget at route in the cell, or nullptr where the cell has none there.
    QWidget* partAt(const QList<int>& route) const;

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing);

    // A row left out of sight (and out of the focus chain) though it keeps its place: the table
    // shows a row it places only when it is not marked hidden. Set it rather than the widget's
    // own visibility from cellForRow: a new cell has no parent yet, and shown it would open as a
    // window of its own.
    bool isRowHidden() const { return m_rowHidden; }
    void setRowHidden(bool hidden);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    QColor selectedBackgroundColor() const { return m_selectedBackground; }
    void setSelectedBackgroundColor(const QColor& color) { m_selectedBackground = color; }
    // Accent of the edit circle when selected.
    void setTintColor(const QColor& color) { m_tint = color; }

    // How far contentView is pushed left by a swipe (0 when closed).
    double swipeOffset() const { return m_swipeOffset; }

    // Room the edit circle takes on the left while editing.
    static constexpr int EditingInset = 44;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KTTableView;
    void layoutContent();
    void setSwipeOffset(double offset);
    QString m_reuseIdentifier;
    KTIndexPath m_indexPath{-1, -1};
    QWidget* m_content;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    bool m_rowHidden = false;
    double m_swipeOffset = 0;
    SelectionStyle m_selectionStyle = SelectionStyleDefault;
    QColor m_background = Qt::white;
    QColor m_selectedBackground = QColor(0xE5, 0xE5, 0xEA);
    QColor m_tint = QColor(0xFF, 0x7A, 0x2F);
};
