#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRectF>
#include <QWidget>

#include "KTAnimator.h"

// How a digit column rolls.
enum DigitRoll : int {
    DigitRollNone = 0,
    DigitRollUp = 2,   // the strip moves up: the number grew
    DigitRollDown = 3, // the strip moves down: the number shrank or stayed
};

// The rolling strip: one digit per line, each line one digit cell high.
class RQDigitStrip : public QLabel {
    Q_OBJECT
public:
    explicit RQDigitStrip(QWidget* parent = nullptr);
    void setCellHeight(double ch) { m_cellHeight = ch; }
    QStringList lines() const { return text().split(u'\n'); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cellHeight = 0;
};

// One digit column of the rolling number view: a settled label and a strip that rolls from the
// old digit to the new one.
class RQSingleNunberView : public QWidget {
    Q_OBJECT
public:
    explicit RQSingleNunberView(QWidget* parent = nullptr);

    RQDigitStrip* numberLabel();
    QLabel* showNumberLabel();

    QFont numberFont() const { return m_font; }
    void setNumberFont(const QFont& f);
    QColor numberColor() const { return m_color; }
    void setNumberColor(const QColor& c) { m_color = c; }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& c);
    qint64 currentNumber() const { return m_currentNumber; }
    void setCurrentNumber(qint64 n) { m_currentNumber = n; }

    // The column's frame in its parent, before rounding to whole pixels.
    QRectF frameF() const { return m_frame; }
    void setFrameF(const QRectF& frame);
    // The strip's frame inside the column.
    QRectF stripFrame() const { return m_stripFrame; }

    void setDispalyNumber(qint64 digit, qint64 startNumber, int animation);
    void updateLabelHeightWithText(const QString& text, int animation);
    void updateNumberWithAnimation(int animation, double duration);

    // The cell of one digit in a font: the width of "0" plus 2, its height plus 0.8.
    static QSizeF digitCell(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeStrip(const QRectF& frame);
    double cellHeight() const;

    RQDigitStrip* m_numberLabel = nullptr;
    QLabel* m_showNumberLabel = nullptr;
    QFont m_font;
    // digitCell(m_font), measured when first needed: every new number places the strip by it.
    mutable QSizeF m_cell;
    QColor m_color = Qt::black;
    QColor m_background = Qt::white;
    qint64 m_currentNumber = 0;
    QRectF m_frame;
    QRectF m_stripFrame;
    KTAnimationHandle m_roll;
};
