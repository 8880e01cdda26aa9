#pragma once

#include <QLabel>
#include <QWidget>

// The scan page's cover: half-black everywhere but a clear square in the middle, where the
// frame picture and the torch buttons sit. Codes are read only inside that square.
class DeviceScanBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit DeviceScanBackgroundView(QWidget* parent = nullptr);

    QLabel* clearBackgroundImageView() const { return m_clearBackgroundImageView; }
    // The clear square on the screen, computed afresh from the phone's width and status bar on
    // every read: a quarter of the width below the navigation bar, two thirds of it wide.
    static QRect clearZone();
    // The same square in the page's own coordinates (the page starts below the bar).
    static QRect clearZoneInPage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_clearBackgroundImageView;
};
