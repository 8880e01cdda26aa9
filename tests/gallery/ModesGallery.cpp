// The modes tab, the mode detail page in its main states and the value sheets.
#include "Gallery.h"

#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenMenuController.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "widgets/KONavigationController.h"

#include <KTManualScheduler.h>
#include <KTWindow.h>

#include <QCoreApplication>
#include <QEvent>

namespace {

// Shows a page alone in a 375 by 812 window on a new manual clock. The page becomes a child of the
// window, so deleting the window deletes it too.
QWidget* inWindow(KTViewController* page) {
    KTManualScheduler::installNew();
    auto* window = new KTWindow;
    window->resize(375, 812);
    page->setParent(window);
    window->setRootViewController(page);
    return window;
}

// The detail page of a mode, on a catalogue owned by the window.
QWidget* detail(const QString& modeId, const std::function<void(KOQuilOvenFunViewModel*)>& adjust = {}) {
    auto* page = new KOQuilOvenFunController;
    // Owned by the page, which inWindow hands to the window, so deleting the window frees all
    // three.
    auto* catalogue = new KOQuilOvenFunViewModel(page);
    // The order matters: adjust works on the selected mode, so the mode is chosen first, and the
    // page gets the catalogue last, when it is already in the state to show. An empty adjust is
    // skipped.
    catalogue->setSelectedModeByModeId(modeId);
    if (adjust)
        adjust(catalogue);
    page->setViewModel(catalogue);
    return inWindow(page);
}

// A value sheet over a plain backdrop, editing a setting of a shipped mode.
QWidget* sheet(const QString& modeId, uint type, const QString& title) {
    // The clock is installed before the sheet is made, so its opening animation runs on it and
    // stays where it is until modesGallerySettleSheet moves it on.
    KTManualScheduler::installNew();
    auto* backdrop = new QWidget;
    backdrop->resize(375, 812);
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, QColor(245, 246, 248));
    backdrop->setPalette(palette);
    // Owned by the backdrop, which is the widget returned, so the catalogue lives as long as the
    // sheet that edits its setting.
    auto* catalogue = new KOQuilOvenFunViewModel(backdrop);
    catalogue->setSelectedModeByModeId(modeId);
    const auto mode = catalogue->curSelectedViewModel();
    // The mode must have a setting of this type, as the result is used directly below. That is why
    // callers pair them: mode 8 for temperature and time, 2 for the gear, 9 for the probe.
    auto set = mode->getModeSetViewModelByType(type);
    auto* view = new KOPopupSettingView(backdrop);
    view->setGeometry(backdrop->rect());
    // A probe sheet is also given the mode's oven temperature; for the other types there is no
    // second setting and null is passed.
    const auto associate =
        type == ModeSetTypeProbeTemp ? mode->getModeSetViewModelByType(ModeSetTypeTemperature) : nullptr;
    // The sheet edits a copy, so switching the probe on below leaves the catalogue's own setting
    // as it was. Settings without a probe extra skip that step.
    auto copy = set->copyMyselfObject();
    if (auto probe = copy->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe))
        probe->updateMoreSetIsEnable(true);
    view->updateTitle(title, QString(), copy, associate, QString(), false, true);
    view->present();
    return backdrop;
}

// Views a reload replaced are deleted later; the picture shows the page as it settles.
void modesSettle(QWidget*) {
    // Qt's processEvents can leave deferred deletes waiting for an outer event loop, so they are
    // sent here by type; the null receiver stands for every object. Without this, replaced views
    // could still be in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sheets open with an animation on the manual clock: let it run to its end.
void modesGallerySettleSheet(QWidget*) {
    // The cast gives null when some other scheduler is installed, and the advance is then skipped.
    // The clock is left in place afterwards, since each builder here installs a new one for
    // itself.
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(1000);
}

} // namespace

KORVEL_GALLERY_ITEM("modes-tab", [] { return inWindow(new KOQuilOvenMenuController); });
KORVEL_GALLERY_ITEM(
    "modes-detail-roast", [] { return detail(QStringLiteral("9")); }, modesSettle);
KORVEL_GALLERY_ITEM(
    "modes-detail-roast-probe-on",
    [] {
        // The same roast page with its probe extra on and its rotate extra off. Both extras hang
        // on the mode's probe temperature setting, not on the mode itself, and are changed before
        // the page receives the catalogue.
        return detail(QStringLiteral("9"), [](KOQuilOvenFunViewModel* catalogue) {
            auto extras = catalogue->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp);
            extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
            extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->updateMoreSetIsEnable(false);
        });
    },
    modesSettle);
KORVEL_GALLERY_ITEM(
    "modes-detail-broil", [] { return detail(QStringLiteral("7")); }, modesSettle);
KORVEL_GALLERY_ITEM(
    "modes-detail-keepwarm-note", [] { return detail(QStringLiteral("4")); }, modesSettle);
// The start buttons that name their mode otherwise than "开始" and the tile's name.
KORVEL_GALLERY_ITEM(
    "modes-detail-airfry", [] { return detail(QStringLiteral("1")); }, modesSettle);
KORVEL_GALLERY_ITEM(
    "modes-detail-reheat", [] { return detail(QStringLiteral("3")); }, modesSettle);
KORVEL_GALLERY_ITEM(
    "modes-detail-proof", [] { return detail(QStringLiteral("6")); }, modesSettle);
KORVEL_GALLERY_ITEM(
    "settingsheet-temperature",
    [] { return sheet(QStringLiteral("8"), ModeSetTypeTemperature, QStringLiteral("温度")); },
    modesGallerySettleSheet);
KORVEL_GALLERY_ITEM(
    "settingsheet-time",
    [] { return sheet(QStringLiteral("8"), ModeSetTypeTime, QStringLiteral("烹饪时间")); },
    modesGallerySettleSheet);
// Mode 2 is used here because sheet() needs a mode that has a gear setting.
KORVEL_GALLERY_ITEM(
    "settingsheet-gear",
    [] { return sheet(QStringLiteral("2"), ModeSetTypeTempGear, QStringLiteral("档位")); },
    modesGallerySettleSheet);
// The one sheet that passes the probe type, so it alone takes the branch in sheet() that adds the
// oven temperature beside the edited setting.
KORVEL_GALLERY_ITEM(
    "settingsheet-probe",
    [] { return sheet(QStringLiteral("9"), ModeSetTypeProbeTemp, QStringLiteral("设置探针")); },
    modesGallerySettleSheet);

KORVEL_GALLERY_ITEM(
    "settingsheet-cook-panel",
    [] {
        KTManualScheduler::installNew();
        auto* backdrop = new QWidget;
        backdrop->resize(375, 812);
        // The panel needs no catalogue: its entries are built from dictionaries. It is made
        // without a parent and filled before showInView puts it over the backdrop.
        auto* panel = new KOCookSettingControl;
        panel->setDataSource(
            {KOCookSettingModel::fromDictionary({{"settingTitle", "取消烹饪"},
                                                 {"settingType", 0},
                                                 {"settingImageName", "common_icon_time_s_new"}}),
             KOCookSettingModel::fromDictionary({{"settingTitle", "温度"},
                                                 {"settingType", 1},
                                                 {"settingImageName", "common_icon_temperature_s_new"}}),
             KOCookSettingModel::fromDictionary({{"settingTitle", "热风"},
                                                 {"settingType", 3},
                                                 {"settingDefaultValue", "1"},
                                                 {"settingImageName", "mode_icon_hotwind_s_new"}}),
             KOCookSettingModel::fromDictionary({{"settingTitle", "设置探针"},
                                                 {"settingType", 4},
                                                 {"settingDefaultValue", "65"},
                                                 {"settingImageName", "mode_icon_probe_s_new"}})});
        panel->showInView(backdrop);
        return backdrop;
    },
    modesGallerySettleSheet);
KORVEL_GALLERY_ITEM(
    "settingsheet-change-while-cooking",
    [] {
        KTManualScheduler::installNew();
        auto* backdrop = new QWidget;
        backdrop->resize(375, 812);
        auto* catalogue = new KOQuilOvenFunViewModel(backdrop);
        catalogue->setSelectedModeByModeId(QStringLiteral("8"));
        // The catalogue's own setting is passed here, without the copy that sheet() makes. The
        // catalogue is new for this picture, so nothing done to it reaches another one.
        const auto temp =
            catalogue->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeTemperature);
        KOModifyCookStatusView::showCookStatusViewWith(QStringLiteral("温度"), temp, nullptr, QString(),
                                                       false, nullptr, nullptr, nullptr, backdrop);
        return backdrop;
    },
    modesGallerySettleSheet);
KORVEL_GALLERY_ITEM(
    "settingsheet-preheat-mode",
    [] {
        KTManualScheduler::installNew();
        auto* backdrop = new QWidget;
        backdrop->resize(375, 812);
        // The picture only shows the choice and nobody answers it, so the callback is null.
        KOPreheatSheet::showWithOperationCallBack(nullptr, backdrop);
        return backdrop;
    },
    modesGallerySettleSheet);
KORVEL_GALLERY_ITEM(
    "settingsheet-preheat-temperature",
    [] {
        KTManualScheduler::installNew();
        auto* backdrop = new QWidget;
        backdrop->resize(375, 812);
        auto* catalogue = new KOQuilOvenFunViewModel(backdrop);
        catalogue->setSelectedModeByModeId(QStringLiteral("8"));
        // The sheet takes both its mode name and its temperature setting from the same selected
        // mode, so the mode has to be selected before this.
        const auto mode = catalogue->curSelectedViewModel();
        KOPreheatTemp::showInView(backdrop, QString(), mode->modeNameKey(),
                                  mode->getModeSetViewModelByType(ModeSetTypeTemperature), nullptr);
        return backdrop;
    },
    modesGallerySettleSheet);
