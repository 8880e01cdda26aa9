#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>

// Shows a named image, a pixmap or a picture from a URL (through KTImageCache, with a named
// placeholder until it arrives), scaled by its content mode, clipped to an optional corner
// radius (its KTView background colour too) and drawn with the widget's KTView transform.
class KTImageView : public QWidget {
    Q_OBJECT
public:
    enum ContentMode : int { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Center = 3 };

    explicit KTImageView(QWidget* parent = nullptr);
    explicit KTImageView(const QString& imageName, QWidget* parent = nullptr);

    void setImageName(const QString& name);
    QString imageName() const { return m_name; }
    void setPixmap(const QPixmap& pixmap);
    void setImage(const QImage& image) { setPixmap(QPixmap::fromImage(image)); }
    // Loads url; the placeholder shows meanwhile and stays when the load fails.
    void setUrl(const QUrl& url, const QString& placeholderName = QString());
    QUrl url() const { return m_url; }
    bool hasImage() const { return !m_pixmap.isNull() || !m_name.isEmpty(); }

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }

    QSize sizeHint() const override;

signals:
    void imageLoaded(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QPixmap m_pixmap;
    QUrl m_url;
    ContentMode m_mode = ScaleAspectFit;
    double m_radius = 0;
    int m_loadSerial = 0;
};
