/*
 * Checks the image helpers by exact geometry and by single pixels. Small images of one colour go
 * through fitting, resizing, cropping, clipped drawing and corner rounding, and the results are
 * probed at points where a wrong offset or scale would show. Sizes passed to the helpers are in
 * points, while QImage sizes and pixelColor positions are in pixels, so the device pixel ratio
 * links the two.
 */
#include <QPainter>
#include <gtest/gtest.h>

#include "widgets/KOImageCategory.h"

namespace {
// w and h are pixels: solid(30, 30, 3) measures 10 by 10 points. The premultiplied format has an
// alpha channel, which the transparency checks on derived images rely on.
QImage solid(int w, int h, double scale, QColor c = Qt::red) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    img.setDevicePixelRatio(scale);
    return img;
}
} // namespace

TEST(ImageCategoryTest, FittedRectanglesForEveryContentMode) {
    struct Case {
        int mode;
        QRectF rect;
        QSizeF size;
        QRectF expected;
    };
    // Fit takes the smaller ratio: 200x100 into 100x100 scales by 0.5 to 100x50, centred at y 25.
    // Fill takes the larger, 1, and overhangs by 50 on each side. A target 0.005 high collapses to
    // an empty rectangle at its centre, a negative width is normalised first, and the unknown mode
    // 99 stretches like ScaleToFill.
    const Case cases[] = {
        {KOImageCategory::ContentModeScaleAspectFit, {0, 0, 100, 100}, {200, 100}, {0, 25, 100, 50}},
        {KOImageCategory::ContentModeScaleAspectFill, {0, 0, 100, 100}, {200, 100}, {-50, 0, 200, 100}},
        {KOImageCategory::ContentModeScaleAspectFit, {0, 0, 100, 0.005}, {200, 100}, {50, 0.0025, 0, 0}},
        {KOImageCategory::ContentModeScaleAspectFit, {100, 0, -100, 100}, {200, 100}, {0, 25, 100, 50}},
        {KOImageCategory::ContentModeCenter, {0, 0, 100, 100}, {20, 10}, {40, 45, 20, 10}},
        {KOImageCategory::ContentModeTop, {0, 0, 100, 100}, {20, 10}, {40, 0, 20, 10}},
        {KOImageCategory::ContentModeBottom, {0, 0, 100, 100}, {20, 10}, {40, 90, 20, 10}},
        {KOImageCategory::ContentModeLeft, {0, 0, 100, 100}, {20, 10}, {0, 45, 20, 10}},
        {KOImageCategory::ContentModeRight, {0, 0, 100, 100}, {20, 10}, {80, 45, 20, 10}},
        {KOImageCategory::ContentModeTopLeft, {0, 0, 100, 100}, {20, 10}, {0, 0, 20, 10}},
        {KOImageCategory::ContentModeTopRight, {0, 0, 100, 100}, {20, 10}, {80, 0, 20, 10}},
        {KOImageCategory::ContentModeBottomLeft, {0, 0, 100, 100}, {20, 10}, {0, 90, 20, 10}},
        {KOImageCategory::ContentModeBottomRight, {0, 0, 100, 100}, {20, 10}, {80, 90, 20, 10}},
        {KOImageCategory::ContentModeScaleToFill, {0, 0, 100, 100}, {20, 10}, {0, 0, 100, 100}},
        {KOImageCategory::ContentModeRedraw, {0, 0, 100, 100}, {20, 10}, {0, 0, 100, 100}},
        {99, {0, 0, 100, 100}, {20, 10}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KOImageCategory::fittedRect(c.rect, c.size, c.mode), c.expected) << "mode " << c.mode;
}

TEST(ImageCategoryTest, ColourResizeAndCropKeepScaleAndRefuseEmptySizes) {
    const QImage dot = KOImageCategory::imageWithColor(Qt::blue);
    ASSERT_FALSE(dot.isNull());
    EXPECT_EQ(KOImageCategory::pointSize(dot), QSizeF(1, 1));
    EXPECT_EQ(dot.pixelColor(0, 0), QColor(Qt::blue));
    // An invalid colour yields a null image, as does a size with a zero side.
    EXPECT_TRUE(KOImageCategory::imageWithColor(QColor()).isNull());
    EXPECT_TRUE(KOImageCategory::imageWithColor(Qt::blue, {0, 5}).isNull());

    const QImage threeX = solid(30, 30, 3);
    const QImage avatar = KOImageCategory::imageByResizeToSize(threeX, {120, 120});
    // The source's ratio of 3 is kept, so 120 points become 360 pixels.
    EXPECT_EQ(avatar.size(), QSize(360, 360));
    EXPECT_EQ(avatar.devicePixelRatio(), 3.0);
    EXPECT_TRUE(KOImageCategory::imageByResizeToSize(threeX, {0, 120}).isNull());
    EXPECT_TRUE(KOImageCategory::imageByResizeToSize(threeX, {-1, 120}, 1).isNull());

    // Aspect fit leaves the uncovered bands transparent.
    const QImage wide = solid(200, 100, 1);
    const QImage fitted =
        KOImageCategory::imageByResizeToSize(wide, {100, 100}, KOImageCategory::ContentModeScaleAspectFit);
    // The fitted image is 100x50 and covers rows 25 to 74, so row 10 lies in the upper band and
    // row 50 in the picture.
    EXPECT_EQ(fitted.pixelColor(50, 10).alpha(), 0);
    EXPECT_EQ(fitted.pixelColor(50, 50), QColor(Qt::red));

    QImage twoX(100, 100, QImage::Format_ARGB32);
    twoX.fill(Qt::white);
    // At ratio 2 the crop of 20 points from (10, 10) covers pixels 20 to 59 both ways. Marking its
    // first and last pixel exposes a crop that is shifted or one pixel short.
    twoX.setPixelColor(20, 20, Qt::green);
    twoX.setPixelColor(59, 59, Qt::blue);
    twoX.setDevicePixelRatio(2);
    const QImage crop = KOImageCategory::imageByCropToRect(twoX, {10, 10, 20, 20});
    EXPECT_EQ(crop.size(), QSize(40, 40));
    EXPECT_EQ(crop.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(crop.pixelColor(39, 39), QColor(Qt::blue));
    EXPECT_TRUE(KOImageCategory::imageByCropToRect(twoX, {10, 10, 0, 20}).isNull());
}

TEST(ImageCategoryTest, DrawWithClippingShowsOnlyTheTargetRectangle) {
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that painting has ended before the canvas is read.
        // Filling 50x50 with a 200x100 image gives 100x50 from x 0 to 100, so without the clip
        // (10, 50) would be red.
        QPainter p(&canvas);
        KOImageCategory::drawInRect(solid(200, 100, 1), &p, {25, 25, 50, 50},
                                    KOImageCategory::ContentModeScaleAspectFill, true);
    }
    EXPECT_EQ(canvas.pixelColor(10, 50).alpha(), 0); // the filled image reaches here, but clipped
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::red));
    KOImageCategory::drawInRect(solid(2, 2, 1), nullptr, {0, 0, 10, 10}, 0,
                                true); // no context: nothing, no crash
}

TEST(ImageCategoryTest, RoundedCornersClipTheChosenCornersAndDrawTheBorder) {
    const QImage src = solid(40, 40, 1);
    const QImage all = KOImageCategory::imageByRoundCornerRadius(src, 10);
    // The corner pixel's centre is about 13.4 from the arc's centre at (10, 10), beyond the radius
    // of 10, so it is cut away.
    EXPECT_EQ(all.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(all.pixelColor(39, 39).alpha(), 0);
    EXPECT_EQ(all.pixelColor(20, 20), QColor(Qt::red));

    const QImage top = KOImageCategory::imageByRoundCornerRadius(
        src, 10, KOImageCategory::RectCornerTopLeft | KOImageCategory::RectCornerTopRight, 0, QColor(),
        Qt::MiterJoin);
    EXPECT_EQ(top.pixelColor(0, 0).alpha(), 0);    // top corners rounded
    EXPECT_EQ(top.pixelColor(0, 39).alpha(), 255); // bottom corners square

    // Radius 0 keeps the corners square, so this case and the next differ just in whether the
    // border has a valid colour.
    const QImage bordered = KOImageCategory::imageByRoundCornerRadius(src, 0, 4, Qt::blue);
    EXPECT_EQ(bordered.pixelColor(4, 20), QColor(Qt::blue));
    EXPECT_EQ(bordered.pixelColor(20, 20), QColor(Qt::red));

    const QImage margin = KOImageCategory::imageByRoundCornerRadius(src, 0, 4, QColor());
    EXPECT_EQ(margin.pixelColor(1, 20).alpha(), 0); // clipped to the inset rectangle, no border
    EXPECT_EQ(margin.pixelColor(20, 20), QColor(Qt::red));

    // A border of 20 on each side uses up the full width of 40. The result keeps the source's size
    // but is transparent at its centre, with neither image nor border drawn there.
    const QImage gone = KOImageCategory::imageByRoundCornerRadius(src, 0, 20, Qt::blue);
    EXPECT_EQ(gone.size(), src.size());
    EXPECT_EQ(gone.pixelColor(20, 20).alpha(), 0);
}
