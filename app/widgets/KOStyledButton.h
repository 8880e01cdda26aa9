#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMargins>
#include <QPixmap>

#include "widgets/KOButton.h"

// The app's button (with its repeat-tap guard) drawn the way the app's designs describe buttons: a title, an
// image and a background per state (normal, highlighted while pressed, selected, disabled), content aligned
// centre or left with image and title insets, curved corners and an optional border. The
// selected state is set by the owner and never by a tap.
class KOStyledButton : public KOButton {
    Q_OBJECT
public:
    enum State : int { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

    explicit KOStyledButton(QWidget* parent = nullptr);

    void setTitle(const QString& title, int state = StateNormal);
    QString title(int state = StateNormal) const;
    // The title shown now (the current state's, else the normal one).
    QString currentTitle() const;
    void setTitleColor(const QColor& color, int state = StateNormal);
    QColor currentTitleColor() const;
    void setImage(const QPixmap& image, int state = StateNormal);
    QPixmap currentImage() const;
    QString currentImageName() const;
    void setImageNamed(const QString& name, int state = StateNormal);
    void setBackgroundColor(const QColor& color, int state = StateNormal);
    QColor currentBackgroundColor() const;

    void setTitleFont(const QFont& font);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    int state() const;

    void setCornerRadius(double radius);
    void setBorder(double width, const QColor& color);
    void setContentAlignLeft(bool left);
    void setImageEdgeInsets(const QMargins& insets) { m_imageInsets = insets; }
    void setTitleEdgeInsets(const QMargins& insets) { m_titleInsets = insets; }
    // Turns the image about its centre (degrees), for spinners.
    void setImageRotation(double degrees);
    double imageRotation() const { return m_rotation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename T> T pick(const QHash<int, T>& map) const;

    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QPixmap> m_images;
    QHash<int, QString> m_imageNames;
    QHash<int, QColor> m_backgrounds;
    bool m_selected = false;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    bool m_alignLeft = false;
    QMargins m_imageInsets;
    QMargins m_titleInsets;
    double m_rotation = 0;
};
