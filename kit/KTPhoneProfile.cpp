/*
 * Builds the two phone profiles and keeps the one in use in a single static slot, filled on first
 * read unless setCurrent came first.
 */
#include "KTPhoneProfile.h"

#include <QtGlobal>
#include <optional>

KTPhoneProfile KTPhoneProfile::phone375() {
    KTPhoneProfile p;
    p.name = QStringLiteral("375x812");
    return p;
}

KTPhoneProfile KTPhoneProfile::phone414() {
    KTPhoneProfile p;
    p.name = QStringLiteral("414x896");
    p.width = 414;
    p.height = 896;
    return p;
}

static std::optional<KTPhoneProfile> s_current;

const KTPhoneProfile& KTPhoneProfile::current() {
    // The environment is read only while the slot is empty; any value but "414" gives the 375
    // profile.
    if (!s_current)
        s_current = qEnvironmentVariable("KORVEL_PHONE") == QStringLiteral("414") ? phone414() : phone375();
    return *s_current;
}

void KTPhoneProfile::setCurrent(const KTPhoneProfile& profile) {
    s_current = profile;
}
