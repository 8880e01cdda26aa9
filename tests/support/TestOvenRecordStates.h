#pragma once

#include "session/KOUserInfo.h"

#include <QScopeGuard>
#include <QVariant>

// The states the current oven's record can be in, and whether each says the oven is off the
// link: what the oven tab's card and every start page must read alike.
struct TestOvenRecordCase {
    const char* name;
    bool hasRecord;
    QVariant status;
    bool offLink;
};

inline const TestOvenRecordCase kTestOvenRecordCases[] = {
    {"status 0", true, 0, true},           {"status 1", true, 1, false},
    {"status 2", true, 2, true},           {"status 3", true, 3, false},
    {"no status", true, QVariant(), true}, {"no record", false, QVariant(), true},
};

// Puts the session's oven record back as it was when the case ends, however it ends.
inline auto testRestoreOvenRecord(KOUserInfo* session, const KOOvenDeviceModelPtr& record) {
    return qScopeGuard([session, record, status = record->device_status()] {
        record->setDevice_status(status);
        session->setDeviceModel(record);
        session->setCurrDeviceModel(record);
    });
}
