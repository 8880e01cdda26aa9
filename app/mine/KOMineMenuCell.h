#pragma once

#include <KTTableViewCell.h>

class KTImageView;
class QLabel;

// One row of the personal-centre menu: icon, title, arrow and a hairline, on a white card whose
// top corners are rounded for the first row.
class KOMineMenuCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMineMenuCell"
    explicit KOMineMenuCell(QWidget* parent = nullptr);

    KTImageView* pictureView() const { return m_picture; }
    QLabel* titleLabel() const { return m_title; }
    KTImageView* customAccessoryView() const { return m_accessory; }

    // corners > 0: round the top corners (the first row); 0 or less: square.
    void updateCornerLayer(int corners);
    int corners() const { return m_corners; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    KTImageView* m_picture;
    QLabel* m_title;
    KTImageView* m_accessory;
    QWidget* m_line;
    int m_corners = -1;
};
