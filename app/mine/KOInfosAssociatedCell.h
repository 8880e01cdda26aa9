#pragma once

#include "widgets/KOInsetGroupedCell.h"

class KTImageView;
class QLabel;
class QPushButton;

// A row of the linked-accounts page: the service's icon and name and a switch-look button that
// is on (selected) while the service is linked.
class KOInfosAssociatedCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOInfosAssociatedCell"
    explicit KOInfosAssociatedCell(QWidget* parent = nullptr);

    KTImageView* pictureView() const { return m_picture; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* bindBtn() const { return m_bind; }
    QWidget* separatorView() const { return m_separator; }
    void setBindSelected(bool selected);
    bool isBindSelected() const;

    void setCellCornerType(unsigned type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTImageView* m_picture;
    QLabel* m_title;
    QPushButton* m_bind;
    QWidget* m_separator;
};
