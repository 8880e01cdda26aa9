#pragma once

#include <QWidget>
#include <functional>

// Grows or shrinks a widget (with all its children) about its centre, the way a layer transform
// animates on the phone: a still picture of the widget stands in for it while the scale and
// alpha run, then the widget itself shows again (or stays hidden when hideWhenDone).
class KOSnapshotScale {
public:
    static void run(QWidget* target, double fromScale, double toScale, double fromAlpha, double toAlpha,
                    qint64 durationMs, std::function<void()> completion = {}, bool hideWhenDone = false);
};
