#pragma once

#include "KTImageView.h"
#include "KTScheduler.h"

#include <QByteArray>
#include <QUrl>
#include <memory>

class QBuffer;
class QMovie;

// An image view that plays animated pictures (GIF, animated WebP). QMovie decodes the frames;
// the app's scheduler paces them, so tests step through the frames with the manual clock.
// A still picture, or one that cannot be decoded, shows like in a plain KTImageView; a view
// with a decoded frame always shows that frame.
class KTAnimatedImageView : public KTImageView {
    Q_OBJECT
public:
    explicit KTAnimatedImageView(QWidget* parent = nullptr);
    ~KTAnimatedImageView() override;

    // The encoded picture; animates at once when it holds more than one frame.
    void setAnimatedData(const QByteArray& data);
    // Loads the picture through the image cache (placeholder meanwhile) and, when the file
    // behind it is animated, plays it.
    void setAnimatedUrl(const QUrl& url, const QString& placeholderName = QString());
    QUrl animatedUrl() const { return m_animatedUrl; }

    int frameCount() const;
    int currentFrameNumber() const { return m_frame; }
    bool isAnimating() const { return m_timer.isActive(); }
    void startAnimating();
    void stopAnimating();

private:
    void clearMovie();
    void showFrame(int frame);
    void scheduleNext();

    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QMovie> m_movie;
    QByteArray m_data;
    QUrl m_animatedUrl;
    int m_frame = -1;
    int m_loopsLeft = -1;
    KTScopedTimer m_timer;
};
