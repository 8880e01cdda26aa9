/*
 * Collects the gallery items and renders each one to a PNG file. Items arrive through add() while
 * static objects are initialised, before any test runs. The test is split into shares and takes
 * each item through make, show, prepare, grab and delete.
 */
#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "KTLocalization.h"
#include "KTPhoneProfile.h"

namespace KTGallery {

// Created on first use, because items in other files register during static initialisation, whose
// order between files is not fixed.
static std::vector<Item>& registry() {
    static std::vector<Item> r;
    return r;
}

// The constant result only gives KORVEL_GALLERY_ITEM a value to initialise its static with.
bool add(const Item& item) {
    registry().push_back(item);
    return true;
}

const std::vector<Item>& items() {
    return registry();
}

// With 7 items and 3 parts, part 1 gets the items 1 and 4. The pointers hold only while no further
// item is added.
std::vector<const Item*> itemsOfPart(int part, int parts) {
    std::vector<const Item*> out;
    for (size_t i = size_t(part); i < registry().size(); i += size_t(parts))
        out.push_back(&registry()[i]);
    return out;
}

QString outputDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../gallery");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

} // namespace KTGallery

namespace {

// The pictures are drawn in this many cases, each a share of the items.
constexpr int kRenderParts = 3;

class GalleryTest : public ::testing::TestWithParam<int> {};

TEST_P(GalleryTest, RendersEveryItemToPng) {
    const QString dir = KTGallery::outputDir();
    // The pictures show the pages in the app's first language; the text walk opens them in each.
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    const auto items = KTGallery::itemsOfPart(GetParam(), kRenderParts);
    ASSERT_FALSE(items.empty());
    for (const KTGallery::Item* item : items) {
        SCOPED_TRACE(item->name.toStdString());
        QWidget* w = item->make();
        ASSERT_NE(w, nullptr);
        if (w->size().isEmpty() || !w->testAttribute(Qt::WA_Resized))
            w->resize(KTPhoneProfile::current().width,
                      w->sizeHint().height() > 0 ? w->sizeHint().height() : 200);
        w->show();
        QApplication::processEvents();
        if (item->prepare)
            item->prepare(w);
        QApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(dir + QLatin1Char('/') + item->name + QStringLiteral(".png")));
        delete w;
    }
}

INSTANTIATE_TEST_SUITE_P(Part, GalleryTest, ::testing::Range(0, kRenderParts));

} // namespace
