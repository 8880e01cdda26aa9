#pragma once

#include <QtGlobal>

class KRVShadowVersion {
public:
    static qint64 getPublishVersionWithVersion(qint64 version) { return version; }
    // Compares the last five decimal digits of each version only: true when version's are less
    // than newVersion's (100012 against 99999 compares 12 with 99999).
    static bool checkVersionWithVersion(qint64 version, qint64 newVersion);
};
