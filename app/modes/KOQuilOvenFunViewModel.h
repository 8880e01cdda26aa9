#pragma once

#include "modes/KOQuilOvenModeViewModel.h"

#include <KTObservable.h>

#include <QObject>

// The catalogue of cooking modes: both tables loaded once, one list of modes per unit, the
// current unit and the selected mode, which moves with its settings to the other list when the
// oven's unit changes. Every page that needs modes owns its own instance. Its class side holds
// the app's temperature conversion and ruler snapping.
class KOQuilOvenFunViewModel : public QObject {
    Q_OBJECT
public:
    explicit KOQuilOvenFunViewModel(QObject* parent = nullptr);

    uint tempType() const { return m_tempType; }
    const QList<KOQuilOvenModeViewModelPtr>& modelArr_C() const { return m_modelArrC; }
    const QList<KOQuilOvenModeViewModelPtr>& modelArr_F() const { return m_modelArrF; }
    // The list of the current unit; empty for a unit other than 0 and 1.
    QList<KOQuilOvenModeViewModelPtr> modelArr() const;
    KOQuilOvenModeViewModelPtr curSelectedViewModel() const { return m_curSelected.value(); }
    // Delivers the selected mode at once and on every selection (a unit switch included).
    const KTObservable<KOQuilOvenModeViewModelPtr>& curSelectedObservable() const { return m_curSelected; }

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

    // Where the two tables are read from: the embedded resources unless a test points the
    // catalogue at a folder of its own (an empty text restores the resources).
    static void setTableDirectory(const QString& directory);
    static QString tablePath(uint tempType);

private:
    void setCurSelected(const KOQuilOvenModeViewModelPtr& mode);

    uint m_tempType = 0;
    QList<KOQuilOvenModeViewModelPtr> m_modelArrC;
    QList<KOQuilOvenModeViewModelPtr> m_modelArrF;
    KTObservable<KOQuilOvenModeViewModelPtr> m_curSelected;
};
