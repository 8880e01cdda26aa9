/*
 * Builds the profile row and places its parts by hand. The constructor only creates and styles the
 * child views; their positions come from layoutSubviews, which runs on each resize. The name and
 * picture are filled in through the accessors, while the phone goes through setPhone, so the label
 * receives the masked form.
 */
#include "mine/KOMineHeader.h"

#include "widgets/KOElidingLabel.h"

#include <KTFont.h>
#include <KTImageView.h>
#include <KTPhoneProfile.h>
#include <KTView.h>

#include <QLabel>

const QString KOMineHeader::ReuseIdentifier = QStringLiteral("KOMineHeader");

KOMineHeader::KOMineHeader(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);
    QWidget* content = contentView();
    m_bg = new KTImageView(QStringLiteral("profile_img_bg"), content);
    m_bg->setContentMode(KTImageView::ScaleToFill);
    m_shadow = new KTImageView(QStringLiteral("profile_img_shadow"), m_bg);
    m_shadow->setContentMode(KTImageView::ScaleToFill);
    m_picture = new KTImageView(content);
    m_picture->setObjectName(QStringLiteral("pictureView"));
    m_picture->setContentMode(KTImageView::ScaleAspectFill);
    // Half the 70 by 70 frame given in layoutSubviews, which makes the picture a circle; the two
    // numbers must change together.
    m_picture->setCornerRadius(35);
    KTView::setBackgroundColor(m_picture, QColor(245, 246, 248));
    m_accessory = new KTImageView(QStringLiteral("mine_btn_arrow_gray"), content);
    m_accessory->setContentMode(KTImageView::Center);
    m_title = new KOElidingLabel(content);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(KTFont::medium(24));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_phone = new QLabel(content);
    m_phone->setTextFormat(Qt::PlainText);
    m_phone->setObjectName(QStringLiteral("phoneLabel"));
    m_phone->setFont(KTFont::regular(16));
    m_phone->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
}

// "12345678901" has L = 11, so start = 3 and count = 4, giving "123****8901". A short text grows
// instead: "12345" has start = 1 and count = 2 and becomes "1****45". With one character or none,
// count is 0 and the text stays as it is.
QString KOMineHeader::maskedPhone(const QString& phone) {
    const qsizetype length = phone.size();
    const qsizetype start = std::min<qsizetype>(length / 3, 3);
    const qsizetype count = std::min<qsizetype>(length / 2, 4);
    QString masked = phone;
    masked.replace(start, count, count ? QStringLiteral("****") : QString());
    return masked;
}

void KOMineHeader::setPhone(const QString& phone) {
    m_phone->setText(maskedPhone(phone));
}

void KOMineHeader::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    layoutSubviews();
}

void KOMineHeader::layoutSubviews() {
    const QWidget* content = contentView();
    const int w = content->width();
    const int h = content->height();
    // The order matters here: the shadow's position reads the new height of m_bg, its parent, and
    // the text width further down reads the new x of m_accessory.
    m_bg->setGeometry(0, 0, w, h + 24);
    m_shadow->setGeometry(0, m_bg->height() - 100, w, 100);
    // The picture sits in the middle of what lies below the status bar and the bar.
    const int topBars = KTPhoneProfile::current().statusBarHeight + 44;
    const int centreY = h / 2 + topBars / 2;
    m_picture->setGeometry(20, centreY - 35, 70, 70);
    m_accessory->setGeometry(w - 20 - 15, centreY - 8, 15, 15);
    const int textLeft = 20 + 70 + 16;
    const int textWidth = m_accessory->x() - 10 - textLeft;
    m_title->setGeometry(textLeft, centreY - 30, textWidth, 30);
    m_phone->setGeometry(textLeft, centreY + 16, textWidth, 15 + 4);
}
