#pragma once

#include "media/KOCameraFeed.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class KTButton;

// Takes one picture with the phone's camera for the avatar: a view over the whole window with
// the live picture, the shutter button "拍照" and "取消". The front camera is preferred, as for
// a portrait. The picture goes to picked; cancelling closes the view without one, and a camera
// that fails closes it and reports failed with why: denied, or not usable now (the camera's own
// text goes to the log only).
class KOCameraCaptureView : public QWidget {
    Q_OBJECT
public:
    using Picked = std::function<void(const QImage&)>;
    using Failed = std::function<void(KOCameraFeed::Failure failure)>;

    // Whether the phone has a camera to take a picture with.
    static bool hasCamera();
    // Opens the view over host's window, as one of its modal layers (over the cooking ball too), and
    // starts the camera.
    static KOCameraCaptureView* present(QWidget* host, Picked picked, Failed failed = {});

    // camera: the feed to film with (taken over); without one, the phone's portrait camera.
    KOCameraCaptureView(QWidget* parent, Picked picked, Failed failed = {}, KOCameraFeed* camera = nullptr);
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
    Failed m_failed;
    QImage m_frame;
    KOCameraFeed* m_camera = nullptr;
    KTButton* m_shutter = nullptr;
    KTButton* m_cancel = nullptr;
    bool m_done = false;
};
