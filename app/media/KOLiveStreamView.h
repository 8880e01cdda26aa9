#pragma once

#include <KTImageView.h>

#include <QImage>
#include <QWidget>

// Where a stream player draws: the latest decoded frame, scaled by the content mode, over
// whatever lies behind (the view paints nothing else).
class KOLiveStreamView : public QWidget {
    Q_OBJECT
public:
    explicit KOLiveStreamView(QWidget* parent = nullptr);

    void setContentMode(KTImageView::ContentMode mode);
    KTImageView::ContentMode contentMode() const { return m_mode; }

    void setFrame(const QImage& frame);
    void clearFrame();
    QImage currentFrame() const { return m_frame; }
    // Frames shown since the view was made.
    int frameCount() const { return m_frames; }

signals:
    // A new frame was set (whether or not the view is on screen).
    void frameShown(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    KTImageView::ContentMode m_mode = KTImageView::ScaleToFill;
    int m_frames = 0;
};
