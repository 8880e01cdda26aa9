#pragma once

#include <QString>
#include <memory>

#include "WDExport.h"

// What the ruler needs of the phone's haptics: the hardware model identifier, whether the screen
// reports force touch, a selection-changed tap and a system sound. The desktop build has none of
// them (no identifier, no force touch, nothing to play); tests install their own to count ticks.
class KPDIVIDINGRULER_EXPORT WDHapticFeedback {
public:
    virtual ~WDHapticFeedback() = default;

    virtual QString deviceModel() const { return {}; }
    virtual bool isForceTouchAvailable() const { return false; }
    virtual void selectionChanged() {}
    virtual void playSystemSound(int soundId) { Q_UNUSED(soundId); }

    // True when deviceModel() is one of the models known to give selection feedback. Worked out
    // once for each installed instance, since the identifier never changes while the app runs.
    bool isPhone7OrterLater();

    // The haptics in use; install(nullptr) restores the desktop one.
    static WDHapticFeedback& shared();
    static void install(std::shared_ptr<WDHapticFeedback> feedback);

private:
    int m_isPhone7OrLater = -1;
};
