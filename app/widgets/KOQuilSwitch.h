#pragma once

#include <QAbstractButton>

// The on/off switch of the setting rows: an orange track when on. Off, its track is light grey
// on the white rows of the mode page and dark grey on the dark cook-setting panel.
class KOQuilSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum Style : int { StyleLight = 0, StyleDark = 1 };

    explicit KOQuilSwitch(QWidget* parent = nullptr) : KOQuilSwitch(StyleLight, parent) {}
    explicit KOQuilSwitch(Style style, QWidget* parent = nullptr);
    Style style() const { return m_style; }
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};
