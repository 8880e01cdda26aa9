#pragma once

#include <KTUrlOpener.h>

#include <QList>

// The system's opener as a test sets it: records every address it is asked to open and takes
// them or not, as told.
class TestUrlOpener : public KTUrlOpener {
public:
    bool openURL(const QUrl& url) override {
        opened << url;
        return takes;
    }

    QList<QUrl> opened;
    bool takes = true;
};
