#pragma once

#include <QLabel>

// A one-line plain-text label for text that comes from outside and may be longer than its place
// (a nickname): what does not fit gives way to "…" at the end instead of a glyph cut at the edge.
// text() stays the whole text.
class KOElidingLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)
public:
    explicit KOElidingLabel(QWidget* parent = nullptr);

    // The text as drawn at the label's current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
