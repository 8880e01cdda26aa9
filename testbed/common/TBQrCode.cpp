/*
 * Encodes text into a grid of modules once, in matrix, then paints that grid as PNG pixels or
 * terminal characters. The light margin is already in the grid, so neither renderer adds one. A
 * failed encoding gives an empty grid, which both turn into an empty string.
 */
#include "TBQrCode.h"

#include <QBuffer>
#include <QImage>

#include <qrencode.h>

namespace TBQrCode {

std::vector<std::vector<bool>> matrix(const std::string& text) {
    // Version 0 lets the library choose the smallest symbol that holds the text; the result must
    // be released with QRcode_free.
    QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int quiet = 4;
    const int n = code->width + 2 * quiet;
    std::vector<std::vector<bool>> m(static_cast<size_t>(n),
                                     std::vector<bool>(static_cast<size_t>(n), false));
    // Only the lowest bit of each data byte says dark; the others are the library's flags. A
    // 21-wide symbol gives n = 29, its first module landing at m[4][4].
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            m[static_cast<size_t>(y + quiet)][static_cast<size_t>(x + quiet)] =
                code->data[y * code->width + x] & 1;
    QRcode_free(code);
    return m;
}

std::string png(const std::string& text, int scale) {
    const auto m = matrix(text);
    if (m.empty())
        return {};
    const int n = static_cast<int>(m.size());
    QImage image(n * scale, n * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (m[static_cast<size_t>(y)][static_cast<size_t>(x)])
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel(x * scale + dx, y * scale + dy, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string terminal(const std::string& text) {
    const auto m = matrix(text);
    std::string out;
    const size_t n = m.size();
    // Light modules are drawn, dark ones left blank, which reads right on dark terminals.
    for (size_t y = 0; y < n; y += 2) {
        for (size_t x = 0; x < n; ++x) {
            const bool top = m[y][x];
            // The side is odd, so the last row has no partner and counts as light below: 29 rows
            // make 15 lines.
            const bool bottom = y + 1 < n ? m[y + 1][x] : false;
            if (!top && !bottom)
                out += "\u2588";
            else if (!top)
                out += "\u2580";
            else if (!bottom)
                out += "\u2584";
            else
                out += " ";
        }
        out += "\n";
    }
    return out;
}

} // namespace TBQrCode
