// Every page of the gallery, in the states it shows them, with what it shows in front (a dialog,
// a sheet, a picker): Tab walks every control a press reaches there and nothing else, and the
// focus is always on a control the person sees, on top, with its ring.
#include "Gallery.h"

#include "TestKeyboardWalk.h"

#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTWindow.h>

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The pages are walked in this many cases, each a share of the items.
constexpr int kKeysParts = 6;

class GalleryKeys : public ::testing::TestWithParam<int> {};

TEST_P(GalleryKeys, TabReachesEveryControlInFrontAndShowsWhereItIs) {
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    int walked = 0;
    QStringList faults;
    for (const KTGallery::Item* item : KTGallery::itemsOfPart(GetParam(), kKeysParts)) {
        QWidget* w = item->make();
        if (!w)
            continue;
        if (w->size().isEmpty() || !w->testAttribute(Qt::WA_Resized))
            w->resize(KTPhoneProfile::current().width,
                      w->sizeHint().height() > 0 ? w->sizeHint().height() : 200);
        w->show();
        QApplication::processEvents();
        if (item->prepare)
            item->prepare(w);
        QApplication::processEvents();
        // Pages stand in a window of their own; a lone widget's picture has no keyboard to walk.
        if (auto* window = qobject_cast<KTWindow*>(w)) {
            ++walked;
            const auto walk = KTTestSupport::walkTabCycle(window);
            for (const QString& fault : walk.faults)
                faults << item->name + QStringLiteral(": ") + fault;
            // The stops of a walk that went wrong, to tell where it did.
            if (!walk.faults.isEmpty())
                for (const auto& v : walk.visited)
                    faults << QStringLiteral("   visited ") + KTTestSupport::describe(v);
        }
        delete w;
        QApplication::processEvents();
    }
    // Most items are pages: every share holds a good number of them.
    EXPECT_GT(walked, 50 / kKeysParts);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Part, GalleryKeys, ::testing::Range(0, kKeysParts));

} // namespace
