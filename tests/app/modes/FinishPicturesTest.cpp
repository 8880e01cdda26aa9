// The finished card names its picture after the running mode's stem in the real catalogue; every
// mode of both tables, in both picture sets, has that picture among the app's resources.
#include "cooking/KOCookingViewModel.h"
#include "modes/KOQuilOvenFunModeCatalogue.h"
#include "modes/KOQuilOvenFunViewModel.h"

#include <KTImage.h>
#include <KTManualScheduler.h>

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Builds the report of an oven holding a finished cook: cookingStatus 5 while ovenStatus is still
// 1, with recipeMenu telling which mode ran.
QJsonObject finishedShadow(qint64 modeId) {
    return QJsonObject{{"device_status", 1},
                       {"device", QJsonObject{{"ovenStatus", 1}, {"cookingStatus", 5}, {"tempUnit", 0}}},
                       {"control", QJsonObject{{"recipeMenu", modeId}, {"cookFinishedTime", 0}}},
                       {"action", 4},
                       {"version", 1}};
}

TEST(FinishPicturesTest, EveryModeOfTheRealCatalogueHasItsFinishPicture) {
    auto clock = KTManualScheduler::installNew();
    KOQuilOvenFunViewModel catalogue;
    for (uint unit : {0u, 1u}) {
        catalogue.switchToTempType(unit);
        // Read after the switch, so each pass walks the list of its own unit.
        const auto modes = catalogue.modelArr();
        // Without a minimum size, an empty table would let the loops below pass having checked
        // nothing.
        ASSERT_GE(modes.size(), 10) << unit;
        auto table = std::make_shared<KOQuilOvenFunModeCatalogue>(&catalogue);
        for (const QString& suffix : {QString(), QStringLiteral("_new")}) {
            for (const auto& mode : modes) {
                // A fresh view model for each mode, so a name left from the previous report cannot
                // satisfy the check.
                KOCookingViewModel vm;
                vm.setUserTimer(true);
                vm.setFunViewModel(table);
                vm.setThemeSubfix(suffix);
                vm.updateSmartOvenShadow(finishedShadow(mode->modeId().toLongLong()));
                // An unset name becomes an empty string, which fails the comparison below because
                // the expected name contains "_w".
                const QString name = vm.completeImageName.value().value_or(QString());
                // With the suffix "_new", a stem "x" must give "x_w_new".
                EXPECT_EQ(name, mode->imageUrl() + QStringLiteral("_w") + suffix)
                    << mode->modeId().toStdString();
                EXPECT_TRUE(KTImage::exists(name)) << name.toStdString();
                EXPECT_FALSE(KTImage::named(name, QSize(100, 100)).isNull()) << name.toStdString();
            }
        }
    }
    KTScheduler::install(nullptr);
}

} // namespace
