#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

// Image helpers: images made from a colour, resizing with or without a content mode, cropping,
// and rounded corners with an optional border. Sizes and rectangles are in points; an image's
// device pixel ratio is its scale (pixels per point). Every helper returns a new image, a null
// image standing for "nothing", and leaves the receiver unchanged.
class KOImageCategory {
public:
    // The view content modes, with the phone's numbers.
    enum ContentMode : int {
        ContentModeScaleToFill = 0,
        ContentModeScaleAspectFit = 1,
        ContentModeScaleAspectFill = 2,
        ContentModeRedraw = 3,
        ContentModeCenter = 4,
        ContentModeTop = 5,
        ContentModeBottom = 6,
        ContentModeLeft = 7,
        ContentModeRight = 8,
        ContentModeTopLeft = 9,
        ContentModeTopRight = 10,
        ContentModeBottomLeft = 11,
        ContentModeBottomRight = 12,
    };
    // Rectangle corners, with the phone's bits.
    enum RectCorner : int {
        RectCornerTopLeft = 1,
        RectCornerTopRight = 2,
        RectCornerBottomLeft = 4,
        RectCornerBottomRight = 8,
        RectCornerAllCorners = 15,
    };

    // The screen scale new images are made at (the primary screen's device pixel ratio).
    static double mainScreenScale();

    static QImage imageWithColor(const QColor& color);
    static QImage imageWithColor(const QColor& color, const QSizeF& size);

    // Where an image of size imageSize is drawn inside rect for a content mode.
    static QRectF fittedRect(const QRectF& rect, const QSizeF& imageSize, int contentMode);
    // Draws image into painter by the content mode, clipped to rect when clipsToBounds; a null
    // painter draws nothing.
    static void drawInRect(const QImage& image, QPainter* painter, const QRectF& rect, int contentMode,
                           bool clipsToBounds);

    static QImage imageByResizeToSize(const QImage& image, const QSizeF& size);
    static QImage imageByResizeToSize(const QImage& image, const QSizeF& size, int contentMode);
    static QImage imageByCropToRect(const QImage& image, const QRectF& rect);

    static QImage imageByRoundCornerRadius(const QImage& image, double radius);
    static QImage imageByRoundCornerRadius(const QImage& image, double radius, double borderWidth,
                                           const QColor& borderColor);
    static QImage imageByRoundCornerRadius(const QImage& image, double radius, int corners,
                                           double borderWidth, const QColor& borderColor,
                                           Qt::PenJoinStyle borderLineJoin);

    // The image's size in points.
    static QSizeF pointSize(const QImage& image);
};
