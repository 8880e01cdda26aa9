/*
 * Dims the scan page around one clear square and lays the frame picture over it; painting and
 * layout both take the square from the phone's measurements, not the widget's size, so hole and
 * frame stay aligned.
 */
#include "binding/DeviceScanBackgroundView.h"

#include <KTImage.h>
#include <KTNavigationBar.h>
#include <KTPhoneProfile.h>

#include <QPainter>
#include <QPainterPath>

DeviceScanBackgroundView::DeviceScanBackgroundView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_clearBackgroundImageView = new QLabel(this);
    m_clearBackgroundImageView->setObjectName(QStringLiteral("clearBackgroundImageView"));
    m_clearBackgroundImageView->setScaledContents(true);
    const QRect zone = clearZoneInPage();
    m_clearBackgroundImageView->setGeometry(zone);
    m_clearBackgroundImageView->setPixmap(KTImage::named(QStringLiteral("scan_frame"), zone.size()));
}

// On a phone 375 wide with a status bar of 20, the side is 250, the left edge 62 (62.5 cut) and
// the top 157 (44 + 20 + 93.75, cut).
QRect DeviceScanBackgroundView::clearZone() {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const double w = phone.width;
    const int side = int(2 * w / 3);
    return QRect(int(w / 6), int(44 + phone.statusBarHeight + w / 4), side, side);
}

QRect DeviceScanBackgroundView::clearZoneInPage() {
    return clearZone().translated(0, -KTNavigationBar::preferredHeight());
}

void DeviceScanBackgroundView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_clearBackgroundImageView->setGeometry(clearZoneInPage());
}

void DeviceScanBackgroundView::paintEvent(QPaintEvent*) {
    // Widgets share one backing store, so the square is left out of the dimming rather than
    // erased from it (erasing would wipe the camera picture below too).
    QPainter p(this);
    // Under the odd-even rule the page's area counts once and is filled, while the square lies in
    // both rectangles, counts twice and stays clear.
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    dim.addRect(clearZoneInPage().intersected(rect()));
    p.fillPath(dim, QColor(0, 0, 0, 128));
}
