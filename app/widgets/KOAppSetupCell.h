#pragma once

#include "widgets/KOInsetGroupedCell.h"

class QLabel;
#include "KTBoxView.h"

// The generic row of the settings-style lists: a title on the left, an optional value on the
// right, a grey arrow, an optional centred action text and a thin bottom line, over the inset
// card the base class paints. A picture set on pictureView() shows at the left of the title.
// Highlighted or selected, the row is covered by a half-white veil with curved corners.
class KOAppSetupCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    explicit KOAppSetupCell(QWidget* parent = nullptr);
    // A row for a table that reuses its cells by identifier.
    explicit KOAppSetupCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QLabel* pictureView() const { return m_pictureView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subLabel() const { return m_subLabel; }
    QLabel* customAccessoryView() const { return m_accessory; }
    QLabel* middleLabel() const { return m_middleLabel; }
    KTBoxView* lineView() const { return m_lineView; }
    KTBoxView* selectedBackgroundView() const { return m_selectedBackground; }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

    // Fills the row by its place in a one-section card: title, margins, rounded ends and line.
    void configureCardRow(const QString& title, int row, int rows);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layoutSubviews();
    void updateVeil();

    QLabel* m_pictureView;
    QLabel* m_titleLabel;
    QLabel* m_subLabel;
    QLabel* m_accessory;
    QLabel* m_middleLabel;
    KTBoxView* m_lineView;
    KTBoxView* m_selectedBackground;
    bool m_highlighted = false;
    bool m_selected = false;
};
