// The oven tab's cook-setting panel for the running mode and the change sheets it opens.
#include "Gallery.h"

#include "cooking/KOCookingViewModel.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOControlCookSetting.h"
#include "settingsheets/KOCookSettingModel.h"
#include "shadow/KOControlViewModel.h"

#include <KTManualScheduler.h>
#include <KTViewController.h>
#include <KTWindow.h>

#include <QJsonObject>

namespace {

// A black oven-tab page in a phone window, its view models fed with one reported shadow, and the
// cook-setting handler on top; everything is owned by the window.
struct OvenSettingsScene {
    KTWindow* window = nullptr;
    KOControlCookSetting* setting = nullptr;
};

// Builds the scene from the parts of a shadow that matter to an item. The device fields are laid
// over the defaults of a running oven, while the control fields are used just as given, so an item
// must list each control value it relies on.
OvenSettingsScene ovenSettingsScene(const QJsonObject& device, const QJsonObject& control) {
    // Installed before the window and the handler, so that animations started later run on the
    // clock ovenSettingsGallerySettle advances.
    KTManualScheduler::installNew();
    OvenSettingsScene scene;
    scene.window = new KTWindow;
    scene.window->resize(375, 812);
    auto* page = new KTViewController(scene.window);
    page->view()->setStyleSheet(QStringLiteral("background: black;"));
    scene.window->setRootViewController(page);
    auto* state = new KOControlViewModel(scene.window);
    auto* card = new KOCookingViewModel(scene.window);
    card->setUserTimer(true);
    auto* catalogue = new KOQuilOvenFunViewModel(scene.window);
    QJsonObject d{{"ovenStatus", 1}, {"cookingStatus", 3}, {"remoteControl", 0}, {"tempUnit", 0}};
    // Inserting an existing key replaces its value, and a new key is added: {tempUnit 1,
    // probeInsert 1} turns the default unit 0 into 1 and adds the probe field, leaving ovenStatus
    // and cookingStatus as they were.
    for (auto it = device.begin(); it != device.end(); ++it)
        d.insert(it.key(), it.value());
    const QJsonObject shadow{{"device_status", 1}, {"device", d}, {"control", control}, {"version", 1}};
    // Both view models get the same report before the handler is built on them, so they agree
    // about the running mode when the panel or a sheet is opened.
    state->updateSmartOvenShadow(shadow);
    card->updateSmartOvenShadow(shadow);
    // Read from the merged object rather than from device, so an item that names no unit gets the
    // default 0.
    catalogue->switchToTempType(uint(d.value("tempUnit").toInt()));
    scene.setting = new KOControlCookSetting(page, state, card, catalogue, nullptr, scene.window);
    // Reports each command as accepted without sending it.
    scene.setting->sendControl = [](const QJsonObject&, int) { return true; };
    return scene;
}

// Returns only the window; the local scene struct may go, since the handler it points to belongs
// to that window.
QWidget* ovenSettingsPanel(const QJsonObject& device, const QJsonObject& control) {
    const OvenSettingsScene scene = ovenSettingsScene(device, control);
    scene.setting->showCookSettingView(9);
    return scene.window;
}

// Opens a change sheet by handing the handler a row as if it had been picked in the panel. The
// panel itself is not shown first, and only the row's type is filled in.
QWidget* ovenSettingsSheet(const QJsonObject& device, const QJsonObject& control, uint row) {
    const OvenSettingsScene scene = ovenSettingsScene(device, control);
    auto model = std::make_shared<KOCookSettingModel>();
    model->settingType = row;
    scene.setting->cookSettingSelected(model);
    return scene.window;
}

// The sheets open with an animation on the manual clock: let it run to its end.
void ovenSettingsGallerySettle(QWidget*) {
    // Only a manual scheduler can be advanced; with any other kind the cast gives null and nothing
    // is done.
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(1000);
}

} // namespace

KORVEL_GALLERY_ITEM(
    "oven-settings-panel-bake",
    [] {
        return ovenSettingsPanel({}, {{"recipeMenu", 8},
                                      {"upPipeTemp", 180},
                                      {"hotWindEnable", 1},
                                      {"probeEnable", 1},
                                      {"probeTargetTemp", 65}});
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-panel-broil",
    [] {
        return ovenSettingsPanel({}, {{"recipeMenu", 7}, {"recipeGear", 2}});
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-panel-slowcook-probe-in",
    [] {
        // With unit 1 the target of 150 is in Fahrenheit, close to the 65 Celsius of the bake
        // panel: 65 × 9 / 5 + 32 = 149.
        return ovenSettingsPanel({{"probeInsert", 1}, {"tempUnit", 1}},
                                 {{"recipeMenu", 2}, {"probeEnable", 1}, {"probeTargetTemp", 150}});
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-panel-slowcook-probe-out",
    [] {
        // No probe target is reported here, and probeInsert is given as 0 rather than left out.
        return ovenSettingsPanel({{"probeInsert", 0}}, {{"recipeMenu", 2}});
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-panel-toast",
    [] {
        return ovenSettingsPanel({}, {{"recipeMenu", 11}, {"recipeGear", 4}});
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-bake-temperature",
    [] {
        return ovenSettingsSheet({}, {{"recipeMenu", 8}, {"upPipeTemp", 190}}, CookSettingTypeTemperature);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-broil-power",
    [] {
        // Broil reports a gear and no temperature, yet its sheet is asked for through the
        // temperature row. The slow cook and toast items do the same, so the running mode decides
        // which kind of sheet appears.
        return ovenSettingsSheet({}, {{"recipeMenu", 7}, {"recipeGear", 2}}, CookSettingTypeTemperature);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-slowcook-gear",
    [] {
        return ovenSettingsSheet({}, {{"recipeMenu", 2}, {"recipeGear", 2}, {"upPipeTemp", 120}},
                                 CookSettingTypeTemperature);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-toast-level",
    [] {
        return ovenSettingsSheet({}, {{"recipeMenu", 11}, {"recipeGear", 4}}, CookSettingTypeTemperature);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-time",
    [] {
        return ovenSettingsSheet({}, {{"recipeMenu", 8}, {"upPipeTime", 2400}}, CookSettingTypeTime);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-slowcook-time",
    [] {
        // Covers a reported time of 0, where the bake time item starts from 2400.
        return ovenSettingsSheet(
            {}, {{"recipeMenu", 2}, {"recipeGear", 2}, {"upPipeTemp", 120}, {"upPipeTime", 0}},
            CookSettingTypeTime);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-probe-target",
    [] {
        // Here the probe is in, enabled and has a target, so the sheet opens on an existing
        // setting of 70.
        return ovenSettingsSheet(
            {{"probeInsert", 1}},
            {{"recipeMenu", 1}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 70}},
            CookSettingTypeProbe);
    },
    ovenSettingsGallerySettle);
KORVEL_GALLERY_ITEM(
    "oven-settings-sheet-probe-target-fahrenheit",
    [] {
        // The counterpart without probeEnable or probeTargetTemp: the sheet has to open with no
        // reported target. The oven temperature is in Fahrenheit as well, 375 being about 190
        // Celsius.
        return ovenSettingsSheet({{"probeInsert", 1}, {"tempUnit", 1}},
                                 {{"recipeMenu", 9}, {"upPipeTemp", 375}}, CookSettingTypeProbe);
    },
    ovenSettingsGallerySettle);
