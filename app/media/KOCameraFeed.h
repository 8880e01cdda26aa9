#pragma once

#include <QImage>
#include <QObject>

// A running camera's pictures: the live frames, a still picture on request, and its failures.
// The cameras are reached through Qt Multimedia, which with the sound and video libraries it
// brings is large and needed only once a page films: it lives in a module loaded on first use.
class KOCameraFeed : public QObject {
    Q_OBJECT
public:
    // The scan page reads codes with the rear camera focusing and exposing by itself; a
    // portrait is taken with the front camera as a still picture.
    enum Purpose : int { PurposeScanning = 0, PurposePortrait = 1 };
    // Why the camera gives no pictures: it is there but this app may not use it, or it cannot be
    // used now (busy with another program, gone, broken).
    enum Failure : int { FailureUnavailable = 0, FailureDenied = 1 };

    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorchOn(bool on) = 0;
    // Whether capture() can take a still picture now (only a portrait feed takes them).
    virtual bool isReadyForCapture() const = 0;
    virtual void capture() = 0;

    // The file that stands in for the camera on a machine without one (KORVEL_CAMERA), read now;
    // empty when it is not set.
    static QString standInFile();
    // Whether there is a camera to film with: the stand-in file when one is named (only while it
    // is a picture or a video that can be filmed), else a camera of the machine (none without
    // the camera module). Every page asks this before it opens a camera.
    static bool hasCamera();
    // A feed that suits purpose: the stand-in file's when one is named, else the camera's; nullptr
    // when there is none.
    static KOCameraFeed* create(Purpose purpose, QObject* parent);

signals:
    void frameAvailable(const QImage& frame);
    void imageCaptured(const QImage& image);
    // The camera cannot deliver pictures (missing, busy, refused) or the still failed; the text
    // is the library's, for the log.
    void errorOccurred(const QString& text, KOCameraFeed::Failure failure = FailureUnavailable);
};
