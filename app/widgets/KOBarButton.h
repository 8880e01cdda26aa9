#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>

// The text buttons of the pages' own navigation bar: an optional image followed by a title,
// aligned left or right inside the button with fixed insets, a title colour per state.
class KOBarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum State : int { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2 };

    explicit KOBarButton(QWidget* parent = nullptr);

    void setTitleForState(const QString& title, State state);
    QString titleForState(State state) const;
    // The title shown now (the state's own, else the normal one).
    QString currentTitle() const;
    void setTitleColorForState(const QColor& color, State state);
    QColor currentTitleColor() const;
    void setImage(const QPixmap& image);
    QPixmap image() const { return m_image; }
    void setTitleFont(const QFont& font);
    QFont titleFont() const { return m_font; }
    void setAlignRight(bool right) {
        m_alignRight = right;
        update();
    }
    void setImageLeftInset(int inset) {
        m_imageInset = inset;
        update();
    }
    void setTitleLeftInset(int inset) {
        m_titleLeftInset = inset;
        update();
    }
    void setTitleRightInset(int inset) {
        m_titleRightInset = inset;
        update();
    }

    // The room the image and the whole title take, insets included.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State currentState() const;
    QHash<int, QString> m_titles;
    QHash<int, QColor> m_colors;
    QPixmap m_image;
    QFont m_font;
    bool m_alignRight = false;
    int m_imageInset = 0;
    int m_titleLeftInset = 0;
    int m_titleRightInset = 0;
};
