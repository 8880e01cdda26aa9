#pragma once

#include "settingsheets/KOCookSettingModel.h"
#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class KTViewController;
class KOControlViewModel;
class KOCookingViewModel;
class KOCookSettingControl;
class KOModifyCookStatusView;
class KOQuilOvenFunViewModel;
class KRVMqttMsgService;
class QWidget;

// The oven tab's changes to a running programme: the Done, Continue, Keep warm and Cook settings
// buttons of its pages, the cook-setting panel with its rows for the running mode, the change
// sheets opened from it and the control documents they send to the oven.
//
// Nothing waits for the oven: every command goes out once and the next reported shadow shows its
// effect. A command the device link cannot send (the link is down) is told to the user with a
// tip instead of being dropped in silence.
//
// The oven tab page owns one instance. The running values come from the page's oven-state view
// model (tab) and the cooking card's view model (card); which of the two a step reads is part of
// the behaviour. Opening a sheet writes the starting values into the page's own mode catalogue;
// the sheet edits a copy. Main thread only; every pointer is held weakly.
class KOControlCookSetting : public QObject {
    Q_OBJECT
public:
    // An open-ended programme that the probe ends.
    static constexpr qint64 kOpenEndedProbeTime = 2147483647;

    KOControlCookSetting(KTViewController* page, KOControlViewModel* state, KOCookingViewModel* cooking,
                         KOQuilOvenFunViewModel* catalogue, KRVMqttMsgService* gateway,
                         QObject* parent = nullptr);
    ~KOControlCookSetting() override;

    // The page buttons' handler, by CookingViewButtonTag: 6 done, 7 continue, 8 keep warm, 9 cook
    // settings (opens the panel). Other tags do nothing.
    void showCookSettingView(int tag);

    // The panel's rows for the running mode, built afresh from the view models on every call.
    QList<KOCookSettingModelPtr> cookingSettingDataSource() const;
    // Gives the panel a fresh set of rows (creating the panel when there is none yet).
    void rebuildRows();

    // The panel is a direct subview of the page's window.
    bool isPanelOnWindow() const;
    int panelRowCount() const;
    // Close the panel / the change sheet; nothing happens when they are not open. Closing the
    // sheet also withdraws a change confirmed on it that has not gone out yet (it goes once the
    // sheet has faded away): the oven tab closes the sheet because the oven moved on under it.
    void closePanel();
    void closeChangeSheet();

    // The panel, created on first use.
    KOCookSettingControl* cookSettingControl();
    // The change sheet opened last, while it is open.
    KOModifyCookStatusView* modifyCookStatusView() const;

    // What the panel reports for a chosen row (a tap, or a hot-air or probe switch).
    void cookSettingSelected(const KOCookSettingModelPtr& row);

    // Sends one control document with an action; true when it went out. By default the gateway's
    // controlSmartOven; unit tests put a fake in its place.
    std::function<bool(const QJsonObject& control, int action)> sendControl;

private:
    using CommandBuilder =
        std::function<std::optional<QJsonObject>(const KOQuilOvenModeSetViewModelPtr& copy, qint64 status)>;
    using OkCheck = std::function<bool(const KOQuilOvenModeSetViewModelPtr& copy)>;

    void continueCooking();
    void keepWarm();
    void openTemperatureSheet(qint64 mode);
    void openTimeSheet(qint64 mode);
    void openProbeSheet(qint64 mode);
    // runningValue is the oven's own value of the setting, where the sheet starts at it: a sheet
    // confirmed with its wheels untouched checks and sends that value when the setting takes it
    // (any step); when it does not (out of range, or no set time at all), the value the picker
    // shows is what the user confirmed, so that goes. Once the wheels turned, what the picker
    // shows goes.
    void openSheet(const QString& title, const KOQuilOvenModeSetViewModelPtr& setting,
                   const KOQuilOvenModeSetViewModelPtr& associate, OkCheck okCheck, qint64 mode,
                   CommandBuilder build, const std::optional<QString>& runningValue = std::nullopt);
    bool probeCheck(const KOQuilOvenModeSetViewModelPtr& copy) const;

    std::optional<QJsonObject> broilPowerCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                 qint64 status) const;
    std::optional<QJsonObject> slowCookGearCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                   qint64 status) const;
    std::optional<QJsonObject> toastLevelCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                 qint64 status) const;
    std::optional<QJsonObject> temperatureCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                  qint64 status) const;
    std::optional<QJsonObject> timeCommand(const KOQuilOvenModeSetViewModelPtr& copy, qint64 status) const;
    std::optional<QJsonObject> probeTargetCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                  qint64 status) const;
    QJsonObject hotAirCommand(const KOCookSettingModelPtr& row) const;
    static QJsonObject probeOffCommand(const KOCookSettingModelPtr& row);
    // "probeEnable" 0, "probeTargetTemp" 0 and the probe time of a released probe.
    void addProbeRelease(QJsonObject* control) const;

    bool send(const QJsonObject& control, int action);
    void showTip(const QString& text) const;
    // A tip about the value on the open change sheet, kept clear of the sheet's title and chosen row.
    void showTipOverSheet(const QString& text) const;
    QWidget* hostWindow() const;
    QString unitText() const;

    QPointer<KTViewController> m_page;
    QPointer<KOControlViewModel> m_state;
    QPointer<KOCookingViewModel> m_cooking;
    QPointer<KOQuilOvenFunViewModel> m_catalogue;
    QPointer<KRVMqttMsgService> m_gateway;
    QPointer<KOCookSettingControl> m_panel;
    QPointer<KOModifyCookStatusView> m_sheet;
    // Set when the last sheet opened is closed from outside; its completion then sends nothing.
    std::shared_ptr<bool> m_sheetWithdrawn;
};
