#pragma once

#include <KTTableViewCell.h>

class KTImageView;
class QLabel;

// The personal centre's profile header: a soft background, the round picture, the name and the
// masked phone number, with an arrow towards the account page.
class KOMineHeader : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMineHeader"
    explicit KOMineHeader(QWidget* parent = nullptr);

    KTImageView* bgImageView() const { return m_bg; }
    KTImageView* shadowImageView() const { return m_shadow; }
    KTImageView* pictureView() const { return m_picture; }
    KTImageView* customAccessoryView() const { return m_accessory; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* phoneLabel() const { return m_phone; }

    // Sets the phone line, masked: the middle of the number gives way to four stars.
    void setPhone(const QString& phone);
    // start = min(L / 3, 3), count = min(L / 2, 4); the count's characters become "****" (or
    // nothing when count is 0). Texts of 8 or more characters keep their length, so masking a
    // masked text changes nothing.
    static QString maskedPhone(const QString& phone);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();
    KTImageView* m_bg;
    KTImageView* m_shadow;
    KTImageView* m_picture;
    KTImageView* m_accessory;
    QLabel* m_title;
    QLabel* m_phone;
};
