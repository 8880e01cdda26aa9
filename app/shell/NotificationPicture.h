#pragma once

#include <QByteArray>

// Judges what a notification's picture address gave: a picture is shown only when it is one whole
// PNG, JPEG or GIF, known by its content (never by its name), that its decoder reads to its very
// last byte without a complaint, within limits of size and pixels that keep a phone's service
// (and this app's thread pool) from spending seconds and hundreds of megabytes on one
// notification. Anything else (a picture with a file appended, whatever it ends with; a picture
// cut short and given an end marker; another kind of picture; one too big) is no picture.
class NotificationPicture {
public:
    // A notification's picture is a photo or a short animation: 10 MB is many times either.
    static constexpr qsizetype MaxBytes = 10 * 1024 * 1024;
    // No frame wider or taller than this (more than any phone's screen).
    static constexpr int MaxSide = 4096;
    // At most this many frames, and this many pixels in all the frames together.
    static constexpr int MaxFrames = 200;
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;

    // True when data is such a whole picture. Decodes it: may take a moment on a large one, so it
    // is called off the main thread.
    static bool isWhole(const QByteArray& data);
};
