#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QMargins>
#include <QPixmap>
#include <functional>

#include "KTFocusShape.h"

// A button in the app's manner: title, title colour, image and background per state (normal,
// highlighted while pressed, disabled, selected), a title font chosen by design name, image and
// title laid out side by side (or stacked) and aligned left, centre or right, with insets.
// A state without its own value falls back to normal; a pressed selected button without a
// highlighted value keeps its selected one, and a pressed title without its own colour is dimmed.
// Touch actions (touchDown, touchUpInside) go through the repeat-tap guard (KTTapGuard).
class KTButton : public QAbstractButton, public KTFocusShape {
    Q_OBJECT
public:
    enum State : int { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };
    enum ContentAlignment : int { ContentCenter = 0, ContentLeft = 1, ContentRight = 2 };
    enum ImagePosition : int { ImageLeft = 0, ImageRight = 1, ImageTop = 2, ImageBottom = 3 };

    explicit KTButton(QWidget* parent = nullptr);
    explicit KTButton(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title, State state = StateNormal);
    QString title(State state = StateNormal) const;
    void setTitleColor(const QColor& color, State state = StateNormal);
    QColor titleColor(State state = StateNormal) const;
    void setImageName(const QString& name, State state = StateNormal);
    void setImage(const QPixmap& image, State state = StateNormal);
    void setBackgroundColor(const QColor& color, State state = StateNormal);
    void setTitleFont(const QFont& font);
    QFont titleFont() const { return font(); }

    void setContentAlignment(ContentAlignment alignment);
    void setImagePosition(ImagePosition position);
    void setSpacing(int spacing);
    // Extra room inside the edges, and shifts of the image and the title from where the alignment
    // puts them (left / top move them right / down).
    void setContentInsets(const QMargins& insets);
    void setImageInsets(const QMargins& insets);
    void setTitleInsets(const QMargins& insets);
    void setImageSize(const QSize& size);
    // Turns the image about its centre (degrees), for spinners.
    void setImageRotation(double degrees);
    double imageRotation() const { return m_rotation; }
    void setCornerRadius(double radius);
    void setBorder(double width, const QColor& color);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The state the button draws now, and what it draws in it.
    State currentState() const;
    QString currentTitle() const;
    QColor currentTitleColor() const;
    QPixmap currentImage() const;
    QString currentImageName() const;
    QColor currentBackgroundColor() const;
    // Where the image and the title are drawn (for tests and layouts).
    QRect imageRect() const;
    QRect titleRect() const;
    // What the button draws: its filled or bordered body, else its glyph and title where they
    // are drawn (a round glyph as its circle).
    KTOutline focusOutline() const override;

    QSize sizeHint() const override;

    // The repeat-tap guard's interval and state (KTTapGuard).
    double eventTimeInterval() const;
    void setEventTimeInterval(double seconds);
    bool isIgnoreEvent() const;
    void setIsIgnoreEvent(bool ignore);
    // Delivers send() unless the guard is ignoring actions; returns whether it did.
    bool sendAction(const std::function<void()>& send);

signals:
    void touchDown();
    void touchUpInside();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The state whose value is shown in state: its own, else (pressed and selected) the selected
    // one, else the normal one.
    State lookupState(State state, const std::function<bool(int)>& has) const;
    template <class T> T valueFor(const QHash<int, T>& map, State state) const {
        return map.value(int(lookupState(state, [&map](int s) { return map.contains(s); })));
    }
    State imageState(State state) const;
    QPixmap imageFor(State state) const;
    QColor drawnTitleColor(State state) const;
    void layoutContent(QRect* image, QRect* title) const;
    QSize titleSizeFor(const QString& text) const;
    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QString> m_imageNames;
    QHash<int, QPixmap> m_images;
    QHash<int, QColor> m_backgrounds;
    ContentAlignment m_alignment = ContentCenter;
    ImagePosition m_imagePosition = ImageLeft;
    int m_spacing = 0;
    QMargins m_contentInsets, m_imageInsets, m_titleInsets;
    QSize m_imageSize;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    double m_rotation = 0;
    bool m_selected = false;
};
