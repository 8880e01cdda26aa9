#pragma once

#include "widgets/LinkLabel.h"

#include <QPoint>

// Where the word is drawn as a link in a line, in the line's own points, found by asking the
// line what lies under each point as a finger would; null when the word is not drawn.
inline QPoint linkSpot(const LinkLabel* label, const QString& word) {
    for (int y = 1; y < label->height(); y += 2) {
        for (int x = 1; x < label->width(); x += 2) {
            const KORange range = label->linkRangeAtLocation(QPointF(x, y));
            if (!range.isNone() && label->text().mid(range.location, range.length) == word)
                return {x, y};
        }
    }
    return {};
}
