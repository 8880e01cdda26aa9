#pragma once

#include "modes/KOQuilOvenModeViewModel.h"

#include <KTCommand.h>
#include <KTObservable.h>

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class KOQuilVideoPullRequest;
class KPNetworkResponse;

// The catalogue of cooking modes: both tables loaded once, one list of modes per unit, the
// current unit and the selected mode, which moves with its settings to the other list when the
// oven's unit changes. Every page that needs modes owns its own instance. Its class side holds
// the app's temperature conversion and ruler snapping. It also asks the REST service for the
// oven camera's play address, for the oven tab's camera page.
class KOQuilOvenFunViewModel : public QObject {
    Q_OBJECT
public:
    explicit KOQuilOvenFunViewModel(QObject* parent = nullptr);
    ~KOQuilOvenFunViewModel() override;

    uint tempType() const { return m_tempType; }
    // The tables are read when the modes are first asked for (the oven tab makes a catalogue
    // while the first screen is built, and needs no mode until a report or a tap).
    const QList<KOQuilOvenModeViewModelPtr>& modelArr_C() const;
    // The °F table is read when first asked for: most ovens report in °C.
    const QList<KOQuilOvenModeViewModelPtr>& modelArr_F() const;
    // The list of the current unit; empty for a unit other than 0 and 1.
    QList<KOQuilOvenModeViewModelPtr> modelArr() const;
    KOQuilOvenModeViewModelPtr curSelectedViewModel() const { return curSelectedObservable().value(); }
    // Delivers the selected mode at once and on every selection (a unit switch included).
    const KTObservable<KOQuilOvenModeViewModelPtr>& curSelectedObservable() const;

    // The records of a unit's table, all of them in table order; empty for other units.
    QList<KOQuilOvenFunModel> getModelsWithTempType(uint tempType) const;
    void switchToTempType(uint tempType);
    void syncCurrentSelectedViewModelByOldSelectedVM(const KOQuilOvenModeViewModelPtr& oldMode);
    bool setSelectedModeByModeId(const QString& modeId);
    bool setSelectedModeByModeId(const QString& modeId, bool isSameTempUnit);
    KOQuilOvenModeViewModelPtr getModeViewModelByModeId(const QString& modeId) const;

    static qint64 converTemp(qint64 value, uint fromType, uint toType);
    static QString locationRulerValueWith(qint64 value, const KOQuilOvenModeSetViewModel& model);
    static bool isHadShowNotePreheatWhileProbeInsert();
    static void updateHadShowNotePreheatWhileProbeInsert(bool shown);

    // The camera's play address. Input: a device id, or nothing for the current oven's. An empty
    // id sends nothing and the execution ends without a value. A success empties the thumbnail,
    // keeps a non-empty "rtmp_play_url" and "ip_address" and delivers whether the public address
    // came back; a failure delivers an error (202 and 204, someone else is watching, with the
    // server's own text). Results arrive on the main thread.
    using VideoPullCommand = KTCommand<std::optional<QString>, bool>;
    VideoPullCommand& queryVideoPullUrlCommand();
    bool isVideoPullUrlRequesting() const { return m_videoPullUrlRequesting.value(); }
    const KTObservable<bool>& videoPullUrlRequesting() const { return m_videoPullUrlRequesting; }
    QString videoPullUrl() const { return m_videoPullUrl; }
    QString pullLiveIp() const { return m_pullLiveIp; }
    QString videoThumbImageURL() const { return m_videoThumbImageURL; }
    void setVideoThumbImageURL(const QString& url) { m_videoThumbImageURL = url; }
    // The last answer's values as received ("ip_address" is cleared by an answer without one).
    QString ip_address() const { return m_ipAddress; }
    QString rtmp_play_url() const { return m_rtmpPlayUrl; }
    // Store the text given; a null text clears.
    void updatePullLiveIp(const QString& ip) { m_pullLiveIp = ip; }
    void updateVideoPullUrl(const QString& url) { m_videoPullUrl = url; }

    // How the play-address request travels: the shared HTTP module unless a test installs its own
    // transport (which answers through the completion and returns what cancels it).
    using VideoPullTransport = std::function<KTDisposable(const std::shared_ptr<KOQuilVideoPullRequest>&,
                                                          std::function<void(const KPNetworkResponse&)>)>;
    void setVideoPullTransport(VideoPullTransport transport) { m_videoPullTransport = std::move(transport); }

    // Where the two tables are read from: the embedded resources unless a test points the
    // catalogue at a folder of its own (an empty text restores the resources).
    static void setTableDirectory(const QString& directory);
    static QString tablePath(uint tempType);

private:
    void setCurSelected(const KOQuilOvenModeViewModelPtr& mode);
    // Carries the settings of a mode of the list left over to the same mode of the current list.
    void syncSettings(const KOQuilOvenModeViewModelPtr& oldMode, const KOQuilOvenModeViewModelPtr& newMode);
    // Reads the Celsius table and selects its first mode, once.
    void readTables() const;
    // The modes the app controls among a table's records.
    static QList<KOQuilOvenModeViewModelPtr> controlledModes(const QList<KOQuilOvenFunModel>& records);
    void applyVideoPullResponse(const KPNetworkResponse& response, const KTCommandSink<bool>& sink);

    uint m_tempType = 0;
    // Where the tables were when the catalogue was made (a test may point elsewhere since).
    QString m_tablePathC;
    QString m_tablePathF;
    mutable bool m_tablesRead = false;
    mutable QList<KOQuilOvenModeViewModelPtr> m_modelArrC;
    mutable std::optional<QList<KOQuilOvenModeViewModelPtr>> m_modelArrF;
    mutable KTObservable<KOQuilOvenModeViewModelPtr> m_curSelected;

    KTObservable<bool> m_videoPullUrlRequesting{false};
    QString m_videoPullUrl;
    QString m_pullLiveIp;
    QString m_videoThumbImageURL;
    QString m_ipAddress;
    QString m_rtmpPlayUrl;
    VideoPullTransport m_videoPullTransport;
    // Last, so it goes first: destroying it cancels a running request.
    std::unique_ptr<VideoPullCommand> m_queryVideoPullUrlCommand;
};
