#pragma once

#include "widgets/KOInsetGroupedCell.h"

class KTImageView;
class QLabel;
class QWidget;

// A row of the account page: title, optional value or avatar, grey arrow, and a hairline between
// the rows of one card; the sign-out row shows only a centred accent text.
class KOInfosEditCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOInfosEditCell"
    explicit KOInfosEditCell(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subLabel() const { return m_sub; }
    QLabel* middleLabel() const { return m_middle; }
    KTImageView* pictureView() const { return m_picture; }
    KTImageView* customAccessoryView() const { return m_accessory; }
    QWidget* separatorView() const { return m_separator; }

    // The last row of a card and a single row have no hairline.
    void setCellCornerType(unsigned type);
    // Places the labels for their current texts.
    void layoutLabels();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_sub;
    QLabel* m_middle;
    KTImageView* m_picture;
    KTImageView* m_accessory;
    QWidget* m_separator;
};
