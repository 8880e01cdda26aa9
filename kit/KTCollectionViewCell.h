/*
 * Gives an item a content widget that is kept as large as the cell, and two state flags that
 * request a repaint only when their value really changes.
 */
#pragma once

#include "KTCollectionReusableView.h"

// An item of a KTCollectionView. Put the item's widgets into contentView().
class KTCollectionViewCell : public KTCollectionReusableView {
    Q_OBJECT
public:
    explicit KTCollectionViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);
    QWidget* contentView() const { return m_content; }
    bool isSelected() const { return m_selected; }
    // An override should call this version, since isSelected() reads the flag stored here.
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
    bool m_selected = false;
    bool m_highlighted = false;
};
