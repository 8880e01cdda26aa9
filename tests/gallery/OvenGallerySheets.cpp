// Every value sheet and the cook-setting panel settled after their opening animations, in Celsius
// and in Fahrenheit: the change-while-cooking sheet and its ruler row, the popup sheet of the mode
// page, the preheat mode sheet, the preheat temperature page and the cook-setting panel.
#include "Gallery.h"

#include "modes/KOQuilOvenFunViewModel.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModifyCookStatusTableViewCell.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"

#include <KTManualScheduler.h>

#include <QLabel>

namespace {

// Registers each sheet picture twice, once for each temperature unit, while the program's static
// objects are being initialised. Every maker starts from sheetsGalleryScene, which installs a new
// manual clock, creates a coloured backdrop and selects a mode in a catalogue owned by that
// backdrop; the maker then opens its sheet over the backdrop and returns the backdrop. The common
// settle callback advances the clock kept here. Building another scene replaces that clock, so a
// picture has to be settled before the next one is built.
std::shared_ptr<KTManualScheduler>& sheetsGalleryClock() {
    static std::shared_ptr<KTManualScheduler> clock;
    return clock;
}

// A phone-sized backdrop with a catalogue in the given unit (0 Celsius, 1 Fahrenheit) and the
// mode selected; the manual clock the sheets animate on is installed anew.
struct SheetsGalleryScene {
    QWidget* backdrop = nullptr;
    KOQuilOvenModeViewModelPtr mode;
};

SheetsGalleryScene sheetsGalleryScene(const QString& modeId, uint unit, const QColor& colour) {
    // The pointer is kept so that sheetsGallerySettle moves the clock of the latest scene without
    // asking the shared scheduler for it.
    sheetsGalleryClock() = KTManualScheduler::installNew();
    SheetsGalleryScene scene;
    scene.backdrop = new QWidget;
    scene.backdrop->resize(375, 812);
    scene.backdrop->setAutoFillBackground(true);
    QPalette palette = scene.backdrop->palette();
    palette.setColor(QPalette::Window, colour);
    scene.backdrop->setPalette(palette);
    // Owned by the backdrop, so the catalogue lasts as long as the sheets shown over it.
    auto* catalogue = new KOQuilOvenFunViewModel(scene.backdrop);
    catalogue->switchToTempType(unit);
    catalogue->setSelectedModeByModeId(modeId);
    // Read last, once the unit and the mode have been set; read earlier, it would give whatever
    // mode was selected before.
    scene.mode = catalogue->curSelectedViewModel();
    return scene;
}

// Lets every opening animation run to its end before the picture is taken.
void sheetsGallerySettle(QWidget*) {
    // The pointer is empty until the first scene has been built.
    if (sheetsGalleryClock())
        sheetsGalleryClock()->advance(1000);
}

// Shows the change-while-cooking sheet for one setting of a mode. The type must be one the mode
// has, because the setting found is passed on without a check.
QWidget* sheetsChange(const QString& modeId, uint type, uint unit, const QString& title) {
    const SheetsGalleryScene scene = sheetsGalleryScene(modeId, unit, QColor(Qt::black));
    const auto set = scene.mode->getModeSetViewModelByType(type);
    // Only the probe sheet is given a second setting, the oven temperature of the same mode; for
    // the other types this is null.
    const auto associate = type == ModeSetTypeProbeTemp
                               ? scene.mode->getModeSetViewModelByType(ModeSetTypeTemperature)
                               : nullptr;
    auto* sheet = KOModifyCookStatusView::showCookStatusViewWith(title, set, associate, QString(), false,
                                                                 nullptr, nullptr, nullptr, scene.backdrop);
    // The unit is told to the sheet separately, after it has been created, with the same value the
    // catalogue was switched to.
    sheet->updateTempUnitImage(unit);
    return scene.backdrop;
}

// Shows the popup sheet of the mode page. probeOn matters only for a setting that carries a probe
// entry; for the others it is ignored.
QWidget* sheetsPopup(const QString& modeId, uint type, uint unit, const QString& title, bool probeOn = true) {
    const SheetsGalleryScene scene = sheetsGalleryScene(modeId, unit, QColor(245, 246, 248));
    const auto set = scene.mode->getModeSetViewModelByType(type);
    // The sheet works on a copy, so switching the probe on or off below leaves the catalogue's own
    // setting as it was.
    auto copy = set->copyMyselfObject();
    // The probe switch is set before the popup is created, so the sheet is built in the state to
    // be pictured. Settings without a probe entry give null and are left alone.
    if (auto probe = copy->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe))
        probe->updateMoreSetIsEnable(probeOn);
    const auto associate = type == ModeSetTypeProbeTemp
                               ? scene.mode->getModeSetViewModelByType(ModeSetTypeTemperature)
                               : nullptr;
    KOPopupSettingView::popupInView(scene.backdrop, title, QString(), copy, associate, QString(), false, true,
                                    nullptr, nullptr);
    return scene.backdrop;
}

QWidget* sheetsPreheatTemperature(const QString& modeId, uint unit) {
    const SheetsGalleryScene scene = sheetsGalleryScene(modeId, unit, QColor(Qt::white));
    // Takes its title and its temperature setting from the selected mode, so bake and air fry
    // differ only in the mode id passed in.
    auto* page =
        KOPreheatTemp::showInView(scene.backdrop, QString(), scene.mode->modeNameKey(),
                                  scene.mode->getModeSetViewModelByType(ModeSetTypeTemperature), nullptr);
    page->updateTempUnitImage(unit);
    return scene.backdrop;
}

// The rows are written out here and do not come from the selected mode; the scene is needed for
// its clock and backdrop. The list is set before the panel is shown.
QWidget* sheetsCookPanel(uint unit) {
    const SheetsGalleryScene scene = sheetsGalleryScene(QStringLiteral("8"), unit, QColor(Qt::black));
    auto* panel = new KOCookSettingControl(scene.backdrop);
    panel->setDataSource(
        {KOCookSettingModel::fromDictionary(
             {{"settingTitle", "取消烹饪"}, {"settingType", 0}, {"settingImageName", "common_icon_cancel"}}),
         KOCookSettingModel::fromDictionary(
             {{"settingTitle", "温度"}, {"settingType", 1}, {"settingImageName", "common_icon_temperature"}}),
         KOCookSettingModel::fromDictionary(
             {{"settingTitle", "时间"}, {"settingType", 2}, {"settingImageName", "common_icon_time"}}),
         KOCookSettingModel::fromDictionary({{"settingTitle", "热风"},
                                             {"settingType", 3},
                                             {"settingDefaultValue", "1"},
                                             {"settingImageName", "common_icon_hotwind"}}),
         KOCookSettingModel::fromDictionary({{"settingTitle", "设置探针"},
                                             {"settingType", 4},
                                             {"settingDefaultValue", unit == 0 ? "65" : "150"},
                                             {"tempUnit", unit},
                                             {"settingImageName", "common_icon_probe"}})});
    panel->showInView(scene.backdrop);
    return scene.backdrop;
}

// Pictures a single row of the change sheet without its table. The cell is a child of the backdrop
// and is stretched over all of it.
QWidget* sheetsRulerRow(uint type, uint unit) {
    const SheetsGalleryScene scene = sheetsGalleryScene(QStringLiteral("8"), unit, QColor(Qt::black));
    auto* cell = new KOModifyCookStatusTableViewCell(QString(), scene.backdrop);
    cell->setGeometry(scene.backdrop->rect());
    cell->setViewModel(scene.mode->getModeSetViewModelByType(type));
    cell->updateTempUnitImage(unit);
    // The title is put in by hand from the same setting, as the cell stands here without the sheet
    // around it.
    cell->titleLab()->setText(scene.mode->getModeSetViewModelByType(type)->modeSetTitle());
    return scene.backdrop;
}

// Pairs the ending of an item's name with the unit number passed to the catalogue and the sheets.
struct SheetsGalleryUnit {
    const char* suffix;
    uint unit;
};
const SheetsGalleryUnit kSheetsGalleryUnits[] = {{"c", 0}, {"f", 1}};

// One gallery item per sheet and unit.
bool addSheetsGalleryItems() {
    for (const SheetsGalleryUnit& u : kSheetsGalleryUnits) {
        const QString s = QString::fromLatin1(u.suffix);
        // A copy of the number for the makers to capture by value, since they are run after this
        // loop has ended.
        const uint unit = u.unit;
        // Capturing s by reference is enough, because add is called only within this pass of the
        // loop and the full name is put together at once. For the second unit, sheets-change-time
        // becomes sheets-change-time-f.
        auto add = [&s](const QString& name, std::function<QWidget*()> make) {
            KTGallery::add({name + QLatin1Char('-') + s, std::move(make), sheetsGallerySettle});
        };
        add(QStringLiteral("sheets-change-temperature"), [unit] {
            return sheetsChange(QStringLiteral("8"), ModeSetTypeTemperature, unit, QStringLiteral("温度"));
        });
        add(QStringLiteral("sheets-change-time"), [unit] {
            return sheetsChange(QStringLiteral("8"), ModeSetTypeTime, unit, QStringLiteral("烹饪时间"));
        });
        // Broil power and toast level share the type ModeSetTypePowerGear; the mode id, 7 or 11,
        // tells them apart. Slow cook uses ModeSetTypeTempGear instead.
        add(QStringLiteral("sheets-change-broil-power"), [unit] {
            return sheetsChange(QStringLiteral("7"), ModeSetTypePowerGear, unit, QStringLiteral("火力"));
        });
        add(QStringLiteral("sheets-change-toast-level"), [unit] {
            return sheetsChange(QStringLiteral("11"), ModeSetTypePowerGear, unit, QStringLiteral("烤色"));
        });
        add(QStringLiteral("sheets-change-slowcook-gear"), [unit] {
            return sheetsChange(QStringLiteral("2"), ModeSetTypeTempGear, unit, QStringLiteral("档位"));
        });
        add(QStringLiteral("sheets-change-probe"), [unit] {
            return sheetsChange(QStringLiteral("9"), ModeSetTypeProbeTemp, unit, QStringLiteral("设置探针"));
        });
        add(QStringLiteral("sheets-popup-temperature"), [unit] {
            return sheetsPopup(QStringLiteral("8"), ModeSetTypeTemperature, unit, QStringLiteral("温度"));
        });
        add(QStringLiteral("sheets-popup-time"), [unit] {
            return sheetsPopup(QStringLiteral("8"), ModeSetTypeTime, unit, QStringLiteral("烹饪时间"));
        });
        add(QStringLiteral("sheets-popup-slowcook-gear"), [unit] {
            return sheetsPopup(QStringLiteral("2"), ModeSetTypeTempGear, unit, QStringLiteral("档位"));
        });
        add(QStringLiteral("sheets-popup-toast-level"), [unit] {
            return sheetsPopup(QStringLiteral("11"), ModeSetTypePowerGear, unit, QStringLiteral("烤色"));
        });
        add(QStringLiteral("sheets-popup-probe-on"), [unit] {
            return sheetsPopup(QStringLiteral("9"), ModeSetTypeProbeTemp, unit, QStringLiteral("设置探针"));
        });
        // The same mode and setting as the item before, with the probe switched off in the sheet's
        // copy.
        add(QStringLiteral("sheets-popup-probe-off"), [unit] {
            return sheetsPopup(QStringLiteral("9"), ModeSetTypeProbeTemp, unit, QStringLiteral("设置探针"),
                               false);
        });
        add(QStringLiteral("sheets-preheat-temperature-bake"),
            [unit] { return sheetsPreheatTemperature(QStringLiteral("8"), unit); });
        add(QStringLiteral("sheets-preheat-temperature-airfry"),
            [unit] { return sheetsPreheatTemperature(QStringLiteral("1"), unit); });
        add(QStringLiteral("sheets-cook-panel"), [unit] { return sheetsCookPanel(unit); });
        add(QStringLiteral("sheets-ruler-row-temperature"),
            [unit] { return sheetsRulerRow(ModeSetTypeTemperature, unit); });
        add(QStringLiteral("sheets-ruler-row-time"),
            [unit] { return sheetsRulerRow(ModeSetTypeTime, unit); });
        // The preheat mode sheet shows no temperature; it is pictured in each unit all the same.
        add(QStringLiteral("sheets-preheat-mode"), [unit] {
            const SheetsGalleryScene scene = sheetsGalleryScene(QStringLiteral("8"), unit, QColor(Qt::white));
            // The sheet is given only the backdrop, not the mode; the scene still matters for the
            // new clock its opening runs on.
            KOPreheatSheet::showWithOperationCallBack(nullptr, scene.backdrop);
            return scene.backdrop;
        });
    }
    return true;
}

// Initialising this constant is what runs the registration, before main. The makers are only
// handed over at that point and not called, which matters because widgets cannot be created until
// a QApplication exists.
const bool s_sheetsGalleryItems = addSheetsGalleryItems();

} // namespace
