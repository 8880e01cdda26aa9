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
    // What a picture's decoder and writer hold besides the file and the decoded picture: zlib's
    // windows, the rows libpng and libjpeg work on, LZW's code tables, the writer's buffers.
    static constexpr qint64 WorkBytes = 2LL * 1024 * 1024;
    // What all the pictures being handled at once may hold together: their files as read, their
    // decoding and their writing. Notifications arriving together take turns beyond it instead
    // of adding up.
    static constexpr qint64 PoolBytes = 2 * MaxDecodedBytes;

    // What decoding data asks for, read from its header before anything is decoded; -1 when data
    // does not start as a PNG, JPEG or GIF with a sound header.
    static qint64 decodedBytes(const QByteArray& data);
    // What handling the picture in file holds at most, read from its header without reading the
    // rest: the file's bytes, what decoding them asks for and WorkBytes. -1 when file is no
    // picture's header or asks for more than one picture may.
    static qint64 heldBytes(QIODevice* file);

    // Writes the picture file holds anew into out: a still picture as PNG, an animation as a GIF
    // made from its decoded frames (so it stays animated). Returns the format written ("png" or
    // "gif"), or nothing when file is no whole picture or asks for more than one picture may; out
    // may then hold a part, which the caller drops. Takes its share of the pool (heldBytes) before
    // it reads more than the header, waiting while the pictures being handled hold it. Decodes the
    // whole picture: called off the main thread. file is read from its start, and seeks.
    static QByteArray writeAnew(QIODevice* file, QIODevice* out);

    // The most the pictures being handled at once held together since the last reset.
    static qint64 peakPoolBytes();
    static void resetPeakPoolBytes();
};
