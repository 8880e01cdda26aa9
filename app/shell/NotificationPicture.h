#pragma once

#include <QByteArray>

class QIODevice;

// Makes what a notification's picture address gave into the picture the notification shows. Only
// one whole PNG, JPEG or GIF is taken, known by its content (never by its name), that its decoder
// reads to its very last byte without a complaint, within limits of size, pixels and memory that
// keep a phone's service (and this app's thread pool) from spending seconds and hundreds of
// megabytes on one notification. Anything else (a picture with a file appended, whatever it ends
// with; a picture cut short and given an end marker; another kind of picture; one too big) is no
// picture. What is kept is only what was decoded, written anew: whatever rode along inside the
// file (text chunks, comments, private chunks, application blocks) stays behind.
class NotificationPicture {
public:
    // A notification's picture is a photo or a short animation: 10 MB is many times either.
    static constexpr qsizetype MaxBytes = 10 * 1024 * 1024;
    // No frame wider or taller than this (more than any phone's screen).
    static constexpr int MaxSide = 4096;
    // At most this many frames, and this many pixels in all the frames together.
    static constexpr int MaxFrames = 200;
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;
    // The memory one picture's decoding may ask for: the picture as the decoder holds it, and a
    // progressive JPEG's coefficients besides. A square of the largest side at 8 bits a channel
    // with alpha fits; the same at 16 bits does not.
    static constexpr qint64 MaxDecodedBytes = 64LL * 1024 * 1024;
    // What all the pictures being decoded at once may ask for together. Notifications arriving
    // together take turns beyond it instead of adding up.
    static constexpr qint64 PoolDecodedBytes = 2 * MaxDecodedBytes;

    // What decoding data asks for, read from its header before anything is decoded; -1 when data
    // does not start as a PNG, JPEG or GIF with a sound header.
    static qint64 decodedBytes(const QByteArray& data);

    // Writes the picture data holds anew into out: a still picture as PNG, an animation as a GIF
    // made from its decoded frames (so it stays animated). Returns the format written ("png" or
    // "gif"), or nothing when data is no whole picture or asks for more memory than one picture
    // may; out may then hold a part, which the caller drops. Waits while the pictures being
    // decoded hold the budget it needs. Decodes the whole picture: called off the main thread.
    static QByteArray writeAnew(const QByteArray& data, QIODevice* out);

    // The most the pictures being decoded at once asked for together since the last reset.
    static qint64 peakPoolBytes();
    static void resetPeakPoolBytes();
};
