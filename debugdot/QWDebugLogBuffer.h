#pragma once

#include <QStringList>

#include "QWExport.h"

// Keeps the last console lines for the debug page. It sits in front of Qt's message handler,
// so everything KTLog writes is kept as well as printed; every line is kept and passed on masked
// (KTLog::masked), whoever wrote it. Lines may come from any thread.
class QWFLEXDOTVIEW_EXPORT QWDebugLogBuffer {
public:
    static constexpr int kCapacity = 500;

    // Starts keeping lines; later calls do nothing.
    static void install();
    static QStringList lines();
    static void clear();
};
