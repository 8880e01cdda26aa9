// The four setting rows in both units, the mode detail page of every mode at the top and at
// the end of its table (the content between the two bars), and the finished card of every mode.
#include "Gallery.h"

#include "cooking/KOCookingView.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunModeCatalogue.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "settingsheets/KOQuilOvenGearSelectCell.h"
#include "settingsheets/KOQuilOvenMoreListCell.h"
#include "settingsheets/KOQuilOvenMoreSetCell.h"
#include "settingsheets/KOQuilOvenRulerCell.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTPhoneProfile.h>
#include <KTTableView.h>
#include <KTWindow.h>

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The letter ends up in the item names and also picks the unit: "f" switches a catalogue to type
// 1, anything else to type 0.
const char* const kModeRowsUnits[] = {"c", "f"};
// The ids are text because setSelectedModeByModeId takes text; finishCard turns them into numbers,
// so each must be a plain decimal number.
const char* const kModeRowsModes[] = {"1", "8", "9", "7", "11", "3", "2", "5", "6", "4", "12"};

// A catalogue in the unit, owned by the widget that shows its rows.
KOQuilOvenFunViewModel* modeRowsCatalogue(QWidget* owner, const QString& unit, const QString& modeId) {
    // A fresh clock is installed before the catalogue exists, so that modeRowsSettle can move on
    // whatever it schedules.
    KTManualScheduler::installNew();
    auto* catalogue = new KOQuilOvenFunViewModel(owner);
    // The unit is set before the mode is selected, so the mode's settings are selected in a
    // catalogue that already has the right unit; modeDetail keeps the same order.
    catalogue->switchToTempType(unit == QLatin1String("f") ? 1 : 0);
    catalogue->setSelectedModeByModeId(modeId);
    return catalogue;
}

// A white column of rows on the page colour, each row at its own height.
QWidget* modeRowsColumn(const std::function<void(QWidget*, QVBoxLayout*)>& fill, int height = 812) {
    // The callback gets the page as well as the layout, because the catalogues it creates need an
    // owner that lives as long as the rows.
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(245, 246, 248));
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(16);
    fill(page, layout);
    // The stretch comes after the rows and takes the height they leave, which keeps them together
    // at the top.
    layout->addStretch(1);
    page->resize(375, height);
    return page;
}

// Fixes the row to the column's full width of 375 and the given height, so the layout can't
// squeeze or stretch it.
void modeRowsAdd(QVBoxLayout* layout, QWidget* row, int height) {
    row->setFixedSize(375, height);
    layout->addWidget(row);
}

// Finishing step for everything built on a manual clock here. It moves the time on and then sends
// the deferred deletions explicitly, since processEvents alone doesn't carry them out; otherwise
// views replaced while settling could still be in the picture.
void modeRowsSettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QWidget* rulerRows(const QString& unit) {
    return modeRowsColumn(
        [unit](QWidget* page, QVBoxLayout* layout) {
            // Roast's temperature and time, broil's power and the probe target.
            auto* roast = modeRowsCatalogue(page, unit, QStringLiteral("9"));
            auto* broil = modeRowsCatalogue(page, unit, QStringLiteral("7"));
            // Four rows of 230, three gaps of 16 and the two margins of 16 come to 1000, which is
            // why this column is 1020 high and not the usual 812.
            const struct {
                KOQuilOvenFunViewModel* catalogue;
                uint type;
            } rows[] = {{roast, ModeSetTypeTemperature},
                        {roast, ModeSetTypeTime},
                        {broil, ModeSetTypePowerGear},
                        {roast, ModeSetTypeProbeTemp}};
            for (const auto& r : rows) {
                auto* row = new KOQuilOvenRulerCell;
                // Every row asks its own catalogue for the setting, so roast and broil settings
                // stand in one column without one selection disturbing the other.
                row->setViewModel(r.catalogue->curSelectedViewModel()->getModeSetViewModelByType(r.type));
                modeRowsAdd(layout, row, 230);
            }
        },
        1020);
}

QWidget* switchRows(const QString& unit) {
    return modeRowsColumn([unit](QWidget* page, QVBoxLayout* layout) {
        auto* roast = modeRowsCatalogue(page, unit, QStringLiteral("9"));
        // The extra switches hang on the probe temperature setting, so its view model supplies
        // both the list of extras and the value shown beside the probe.
        auto extras = roast->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp);
        // The probe is switched on before any row is made, so the rows are filled from the enabled
        // state.
        extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
        bool first = true;
        for (const auto& extra : extras->moreSet()) {
            auto* row = new KOQuilOvenMoreSetCell;
            row->setViewModel(extra);
            // Only the first row carries the header line, and it is 130 high instead of 80 to make
            // room for it.
            if (first) {
                // The header line, as an owner that fills it shows it.
                row->headerLab()->setText(extras->modeSetTitle());
                row->setHiddenHeader(false);
            }
            // The value comes without its unit, so the sign is added here and has to agree with
            // the unit the catalogue was given.
            if (extra->moreType() == MoreSetTypeProbe)
                row->detailLab()->setText(extras->currentValue() +
                                          (unit == QLatin1String("f") ? "°F" : "°C"));
            modeRowsAdd(layout, row, first ? 130 : 80);
            first = false;
        }
    });
}

// Shows the extras as a grid for two modes: roast with its probe switched on, and below it bake
// with its extras as they come. Each cell has its fixed size before it receives its view model, so
// it is filled at its final width.
QWidget* extrasGrid(const QString& unit) {
    return modeRowsColumn([unit](QWidget* page, QVBoxLayout* layout) {
        auto* roast = modeRowsCatalogue(page, unit, QStringLiteral("9"));
        auto extras = roast->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp);
        extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
        auto* row = new KOQuilOvenMoreListCell;
        modeRowsAdd(layout, row, 320);
        row->setViewModel(extras);
        auto* bake = modeRowsCatalogue(page, unit, QStringLiteral("8"));
        auto* bakeRow = new KOQuilOvenMoreListCell;
        modeRowsAdd(layout, bakeRow, 180);
        bakeRow->setViewModel(bake->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp));
    });
}

QWidget* gearRows(const QString& unit) {
    return modeRowsColumn([unit](QWidget* page, QVBoxLayout* layout) {
        // Slow cook: its gears carry the cooking time's range.
        auto* slow = modeRowsCatalogue(page, unit, QStringLiteral("2"));
        const auto mode = slow->curSelectedViewModel();
        auto* row = new KOQuilOvenGearSelectCell;
        modeRowsAdd(layout, row, 200);
        // The cooking time is handed over before the gears, so the gear cell already knows the
        // setting it affects when it is filled.
        row->setAssociateViewModel(mode->getModeSetViewModelByType(ModeSetTypeTime));
        row->setViewModel(mode->getModeSetViewModelByType(ModeSetTypeTempGear));
        // This ruler shows the same time setting that the gear cell was given. It is filled after
        // that cell, so it reads the time as the gears have left it.
        auto* time = new KOQuilOvenRulerCell;
        time->setViewModel(mode->getModeSetViewModelByType(ModeSetTypeTime));
        modeRowsAdd(layout, time, 230);
    });
}

// The detail page of a mode in a window of the phone's size; at its end, scrolled as far as it
// goes.
QWidget* modeDetail(const QString& unit, const QString& modeId) {
    // Ownership runs from the window to the page to the catalogue, so deleting the window removes
    // all three. The page gets its view model, with unit and mode already chosen, before it
    // becomes the root page and is shown.
    KTManualScheduler::installNew();
    auto* window = new KTWindow;
    window->resize(375, 812);
    auto* page = new KOQuilOvenFunController;
    auto* catalogue = new KOQuilOvenFunViewModel(page);
    catalogue->switchToTempType(unit == QLatin1String("f") ? 1 : 0);
    catalogue->setSelectedModeByModeId(modeId);
    page->setViewModel(catalogue);
    page->setParent(window);
    window->setRootViewController(page);
    return window;
}

// Settles first, because the furthest offset depends on the content height, which is final only
// once the rows are laid out. The table is found by its object name; if that name changes, nothing
// is scrolled and the picture shows the top without any error.
void scrollToEnd(QWidget* window) {
    modeRowsSettle(window);
    for (auto* table : window->findChildren<KTTableView*>(QStringLiteral("modeSetTable")))
        table->setContentOffset(table->maximumContentOffset());
    QApplication::processEvents();
}

// Builds the card at the size left between the top bars and the tab bar, then feeds it a device
// report by hand, so the mode shown comes from the report and not from a selection in the
// catalogue.
QWidget* finishCard(const QString& modeId) {
    KTManualScheduler::installNew();
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    auto* view = new KOCookingView;
    view->resize(phone.width, phone.height - phone.topBarsHeight() - phone.tabBarTotalHeight());
    auto* catalogue = new KOQuilOvenFunViewModel(view);
    auto table = std::make_shared<KOQuilOvenFunModeCatalogue>(catalogue);
    // The card keeps only a weak reference to its catalogue table.
    static std::vector<std::shared_ptr<KOQuilOvenFunModeCatalogue>> tables;
    // Keeping the table here holds it alive after this function returns. Were the local pointer
    // the only owner, the card's weak reference would be empty by the time it is drawn.
    tables.push_back(table);
    // The table must be in place before the report arrives, since the report names the mode only
    // by its number.
    view->viewModel()->setFunViewModel(table);
    // The mode id goes in as a number: "9" becomes a recipeMenu of 9. The unit is fixed at 0, so
    // these cards exist once per mode and not once per unit.
    view->updateSmartOvenShadow(
        QJsonObject{{"device_status", 1},
                    {"device", QJsonObject{{"ovenStatus", 1}, {"cookingStatus", 5}, {"tempUnit", 0}}},
                    {"control", QJsonObject{{"recipeMenu", modeId.toInt()}, {"cookFinishedTime", 1805}}},
                    {"action", 4}});
    return view;
}

// The items are added while the program's statics are initialised, and the constant exists only to
// run this code. The two units give 8 row items and 44 detail items (11 modes, top and end), and
// the finished cards add 11, which makes 63.
const bool s_modeRowsItems = [] {
    for (const char* u : kModeRowsUnits) {
        const QString unit = QString::fromLatin1(u);
        // The strings are captured by value because the builders run long after the loop variables
        // are gone.
        KTGallery::add({QStringLiteral("mode-rows-ruler-%1").arg(unit), [unit] { return rulerRows(unit); },
                        modeRowsSettle});
        KTGallery::add({QStringLiteral("mode-rows-switch-%1").arg(unit), [unit] { return switchRows(unit); },
                        modeRowsSettle});
        KTGallery::add({QStringLiteral("mode-rows-extras-grid-%1").arg(unit),
                        [unit] { return extrasGrid(unit); }, modeRowsSettle});
        KTGallery::add({QStringLiteral("mode-rows-gear-%1").arg(unit), [unit] { return gearRows(unit); },
                        modeRowsSettle});
        for (const char* m : kModeRowsModes) {
            const QString mode = QString::fromLatin1(m);
            // The mode comes before the unit in the name, so mode 9 in "f" becomes
            // mode-detail-9-f-top.
            KTGallery::add({QStringLiteral("mode-detail-%1-%2-top").arg(mode, unit),
                            [unit, mode] { return modeDetail(unit, mode); }, modeRowsSettle});
            // The builder is the same as for the top picture; only the finishing step differs, and
            // it does the scrolling.
            KTGallery::add({QStringLiteral("mode-detail-%1-%2-end").arg(mode, unit),
                            [unit, mode] { return modeDetail(unit, mode); }, scrollToEnd});
        }
    }
    for (const char* m : kModeRowsModes) {
        const QString mode = QString::fromLatin1(m);
        KTGallery::add({QStringLiteral("mode-finish-card-%1").arg(mode), [mode] { return finishCard(mode); },
                        modeRowsSettle});
    }
    return true;
}();

} // namespace
