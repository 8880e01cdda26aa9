#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "KTLocalization.h"
#include "KTPhoneProfile.h"

namespace KTGallery {

static std::vector<Item>& registry() {
    static std::vector<Item> r;
    return r;
}

bool add(const Item& item) {
    registry().push_back(item);
    return true;
}

const std::vector<Item>& items() {
    return registry();
}

QString outputDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../gallery");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

} // namespace KTGallery

TEST(Gallery, RendersEveryItemToPng) {
    const QString dir = KTGallery::outputDir();
    // The pictures show the pages in the app's first language; the text walk opens them in each.
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    for (const auto& item : KTGallery::items()) {
        SCOPED_TRACE(item.name.toStdString());
        QWidget* w = item.make();
        ASSERT_NE(w, nullptr);
        if (w->size().isEmpty() || !w->testAttribute(Qt::WA_Resized))
            w->resize(KTPhoneProfile::current().width,
                      w->sizeHint().height() > 0 ? w->sizeHint().height() : 200);
        w->show();
        QApplication::processEvents();
        if (item.prepare)
            item.prepare(w);
        QApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(dir + QLatin1Char('/') + item.name + QStringLiteral(".png")));
        delete w;
    }
}
