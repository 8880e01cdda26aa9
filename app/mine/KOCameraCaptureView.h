#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class KOCameraFeed;
class KTButton;

// Takes one picture with the phone's camera for the avatar: a view over the whole window with
// the live picture, the shutter button "拍照" and "取消". The front camera is preferred, as for
// a portrait. The picture goes to picked; cancelling, or a camera that fails, closes the view
// without one.
class KOCameraCaptureView : public QWidget {
    Q_OBJECT
public:
    using Picked = std::function<void(const QImage&)>;

    // Whether the phone has a camera to take a picture with.
    static bool hasCamera();
    // Opens the view over host's window and starts the camera.
    static KOCameraCaptureView* present(QWidget* host, Picked picked);

    KOCameraCaptureView(QWidget* parent, Picked picked);
    ~KOCameraCaptureView() override;

    KTButton* shutterButton() const { return m_shutter; }
    KTButton* cancelButton() const { return m_cancel; }
    // Takes the picture now.
    void capture();
    // Hands a taken picture on and closes the view.
    void finish(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Picked m_picked;
    QImage m_frame;
    KOCameraFeed* m_camera = nullptr;
    KTButton* m_shutter = nullptr;
    KTButton* m_cancel = nullptr;
    bool m_done = false;
};
