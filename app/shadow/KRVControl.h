/*
 * Holds one report's control values as a plain value type that is compared field by field and
 * changed through setters that store what they are given, with no range checks. Filling from a
 * report goes through a const method that returns a new object, so the caller has to take the
 * result; the receiver stays as it was. The recipe programme is held by value and is replaced as a
 * whole, never edited in place through its getter.
 */
#pragma once

#include "shadow/KRVRecipeCtrl.h"
#include "shadow/KRVShadowEnums.h"

#include <QJsonObject>
#include <QString>

// The control part of the oven's reported state: the settings of the running programme, who
// started it, the recipe programme and the live-video fields. Times are 64-bit milliseconds or
// seconds and are kept exact.
class KRVControl {
public:
    KRVControl() = default;

    // A new control filled from the "control" object. Every field is written, so an absent
    // "updateTimeNow" reads 0 and an absent "hotWindEnable" reads off, unlike a new control.
    KRVControl upDateControlWithDict(const QJsonObject& dict) const;

    // Refers to the member inside this control, as the text getters do too: the reference ends
    // with the control and shows a later setRecipeCtrl. Copy it to keep a programme longer.
    const KRVRecipeCtrl& recipeCtrl() const { return m_recipeCtrl; }
    void setRecipeCtrl(const KRVRecipeCtrl& v) { m_recipeCtrl = v; }
    qint64 updateTimeNow() const { return m_updateTimeNow; }
    void setUpdateTimeNow(qint64 v) { m_updateTimeNow = v; }
    CookingOptType optType() const { return m_optType; }
    void setOptType(CookingOptType v) { m_optType = v; }
    // This and the up-pipe, preheat and probe enable fields are 64-bit numbers rather than bool,
    // so a stored 2 stays 2. Hot wind is the exception and has its own enumeration.
    qint64 downPipeEnable() const { return m_downPipeEnable; }
    void setDownPipeEnable(qint64 v) { m_downPipeEnable = v; }
    qint64 upPipeEnable() const { return m_upPipeEnable; }
    void setUpPipeEnable(qint64 v) { m_upPipeEnable = v; }
    // Independent of upPipeEnable: the object can hold a temperature of 200 with an enable of 0,
    // so read the two together.
    qint64 upPipeTemp() const { return m_upPipeTemp; }
    void setUpPipeTemp(qint64 v) { m_upPipeTemp = v; }
    qint64 upPipeTime() const { return m_upPipeTime; }
    void setUpPipeTime(qint64 v) { m_upPipeTime = v; }
    qint64 recipeGear() const { return m_recipeGear; }
    void setRecipeGear(qint64 v) { m_recipeGear = v; }
    // Time fields carry no unit and no accessor converts one, so a value must be written in the
    // unit its readers expect.
    qint64 currentCookingTime() const { return m_currentCookingTime; }
    void setCurrentCookingTime(qint64 v) { m_currentCookingTime = v; }
    qint64 cookFinishedTime() const { return m_cookFinishedTime; }
    void setCookFinishedTime(qint64 v) { m_cookFinishedTime = v; }
    OvenHotWindEnable hotWindEnable() const { return m_hotWindEnable; }
    void setHotWindEnable(OvenHotWindEnable v) { m_hotWindEnable = v; }
    qint64 preheatBeginTemp() const { return m_preheatBeginTemp; }
    void setPreheatBeginTemp(qint64 v) { m_preheatBeginTemp = v; }
    qint64 preheatEnable() const { return m_preheatEnable; }
    void setPreheatEnable(qint64 v) { m_preheatEnable = v; }
    qint64 probeTime() const { return m_probeTime; }
    void setProbeTime(qint64 v) { m_probeTime = v; }
    qint64 probeTargetTemp() const { return m_probeTargetTemp; }
    void setProbeTargetTemp(qint64 v) { m_probeTargetTemp = v; }
    qint64 probeBeginTemp() const { return m_probeBeginTemp; }
    void setProbeBeginTemp(qint64 v) { m_probeBeginTemp = v; }
    qint64 probeEnable() const { return m_probeEnable; }
    void setProbeEnable(qint64 v) { m_probeEnable = v; }
    CookingMode recipeMenu() const { return m_recipeMenu; }
    void setRecipeMenu(CookingMode v) { m_recipeMenu = v; }
    qint64 timeNow() const { return m_timeNow; }
    void setTimeNow(qint64 v) { m_timeNow = v; }
    qint64 startCookingTime() const { return m_startCookingTime; }
    void setStartCookingTime(qint64 v) { m_startCookingTime = v; }
    const QString& userMemberId() const { return m_userMemberId; }
    void setUserMemberId(const QString& v) { m_userMemberId = v; }
    const QString& userMemberNickname() const { return m_userMemberNickname; }
    void setUserMemberNickname(const QString& v) { m_userMemberNickname = v; }
    const QString& pullLiveIp() const { return m_pullLiveIp; }
    void setPullLiveIp(const QString& v) { m_pullLiveIp = v; }
    const QString& pullLiveUser() const { return m_pullLiveUser; }
    // Whether a registered camera viewer ("<member id>$<name>") is the given member; an empty
    // member id is nobody's.
    static bool isViewer(const QString& pullLiveUser, const QString& memberId);
    // Stores the text as given, without checking that it has the "$" form described for isViewer.
    void setPullLiveUser(const QString& v) { m_pullLiveUser = v; }
    qint64 recipeId() const { return m_recipeId; }
    void setRecipeId(qint64 v) { m_recipeId = v; }
    qint64 cookParamsIndex() const { return m_cookParamsIndex; }
    void setCookParamsIndex(qint64 v) { m_cookParamsIndex = v; }
    const QString& recipeStep() const { return m_recipeStep; }
    void setRecipeStep(const QString& v) { m_recipeStep = v; }
    // Kept as a bare number, unlike recipeMenu, so it can hold values that are not members of
    // CookingMode.
    qint64 programsCookMode() const { return m_programsCookMode; }
    void setProgramsCookMode(qint64 v) { m_programsCookMode = v; }

    // Compares every member, the time stamps included, so two controls that differ only in timeNow
    // are unequal. A field added to the class joins the comparison by itself, and its type must be
    // comparable as well.
    bool operator==(const KRVControl&) const = default;

private:
    // Starts without any steps, whereas upDateCtrlWithDict on an empty dictionary gives one step
    // with one position. Check for an empty list before taking the first step.
    KRVRecipeCtrl m_recipeCtrl;
    // The negative start value keeps an unfilled control apart from one read without the field.
    qint64 m_updateTimeNow = -1;
    CookingOptType m_optType = CookingOptTypeFinish;
    qint64 m_downPipeEnable = 0;
    qint64 m_upPipeEnable = 0;
    qint64 m_upPipeTemp = 0;
    qint64 m_upPipeTime = 0;
    qint64 m_recipeGear = 0;
    qint64 m_currentCookingTime = 0;
    qint64 m_cookFinishedTime = 0;
    OvenHotWindEnable m_hotWindEnable = OvenHotWindEnableOn;
    qint64 m_preheatBeginTemp = 0;
    qint64 m_preheatEnable = 0;
    qint64 m_probeTime = 0;
    qint64 m_probeTargetTemp = 0;
    qint64 m_probeBeginTemp = 0;
    qint64 m_probeEnable = 0;
    CookingMode m_recipeMenu = CookingModeNone;
    qint64 m_timeNow = 0;
    qint64 m_startCookingTime = 0;
    QString m_userMemberId;
    QString m_userMemberNickname;
    QString m_pullLiveIp;
    QString m_pullLiveUser;
    qint64 m_recipeId = 0;
    qint64 m_cookParamsIndex = 0;
    QString m_recipeStep;
    qint64 m_programsCookMode = 0;
};
