#pragma once

#include <QPixmap>
#include <QWidget>

// A light blur: a softened picture of what lies beneath, under a faint white veil. It shows a
// still picture taken when it was made (pages do not change during the transitions that use it).
class KOBlurView : public QWidget {
    Q_OBJECT
public:
    explicit KOBlurView(QWidget* parent = nullptr);

    // The picture to blur (for example a snapshot of the page behind).
    void setBackdrop(const QPixmap& picture);
    QPixmap blurredPicture() const { return m_blurred; }
    // Without its effect the view draws nothing (the blur clears).
    void setEffectEnabled(bool enabled);
    bool isEffectEnabled() const { return m_enabled; }

    static QPixmap blurred(const QPixmap& picture, int factor = 10);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_blurred;
    bool m_enabled = true;
};
