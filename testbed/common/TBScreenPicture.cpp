#include "TBScreenPicture.h"

#include "TBQrCode.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace TBScreenPicture {

std::string png(const std::string& text) {
    const auto modules = TBQrCode::matrix(text);
    if (modules.empty())
        return {};
    // The scan square of a 375-point-wide page: a third of the width from each side, a quarter
    // of the width from the top, two thirds of the width wide (here at twice the scale). The
    // code covers about two thirds of it, so it sits inside the square on the larger phone too.
    const double square = width * 2.0 / 3.0;
    const QPointF centre(width / 2.0, width / 4.0 + square / 2.0);
    const int n = static_cast<int>(modules.size());
    const int scale = static_cast<int>(square * 0.66 / n);
    const int side = n * scale;

    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A kitchen wall and the oven's dark front, a little out of focus at the edges.
    QLinearGradient wall(0, 0, 0, height);
    wall.setColorAt(0, QColor(0xB9, 0xB2, 0xA6));
    wall.setColorAt(1, QColor(0x8D, 0x86, 0x7B));
    p.fillRect(image.rect(), wall);
    const QRectF front(-40, centre.y() - square * 0.95, width + 80, square * 2.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B, 0x2D, 0x31));
    p.drawRoundedRect(front, 36, 36);
    // The display: black glass around the code, a little brighter where the code is shown.
    const QRectF glass(centre.x() - square * 0.62, centre.y() - square * 0.62, square * 1.24, square * 1.24);
    p.setBrush(QColor(0x0C, 0x0D, 0x10));
    p.drawRoundedRect(glass, 28, 28);
    const double card = side + 2.0 * scale;
    const QRectF light(centre.x() - card / 2, centre.y() - card / 2, card, card);
    p.setBrush(QColor(0xF4, 0xF4, 0xF0));
    p.drawRoundedRect(light, 12, 12);
    // The code itself, square modules without smoothing (its quiet zone is part of the matrix).
    p.setRenderHint(QPainter::Antialiasing, false);
    const int left = static_cast<int>(centre.x()) - side / 2;
    const int top = static_cast<int>(centre.y()) - side / 2;
    p.setBrush(QColor(0x10, 0x10, 0x10));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (modules[static_cast<size_t>(y)][static_cast<size_t>(x)])
                p.drawRect(left + x * scale, top + y * scale, scale, scale);
    // The display's "remote connection" sign above the code: three arcs and a dot.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF sign(centre.x(), glass.top() - 46);
    QPen arc(QColor(0xFF, 0x6A, 0x2B), 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    for (int r = 18; r <= 54; r += 18)
        p.drawArc(QRectF(sign.x() - r, sign.y() - r, 2.0 * r, 2.0 * r), 45 * 16, 90 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x6A, 0x2B));
    p.drawEllipse(sign, 6, 6);
    // The knob and the door handle below the display.
    p.setBrush(QColor(0x50, 0x53, 0x58));
    p.drawEllipse(QPointF(centre.x(), glass.bottom() + 90), 44, 44);
    p.drawRoundedRect(QRectF(60, front.bottom() - 70, width - 120, 22), 11, 11);
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace TBScreenPicture
