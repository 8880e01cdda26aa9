#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QWidget>

#include "widgets/RQSingleNunberView.h"

enum NumberViewType : int {
    NumberViewTypePlain = 0,         // digits only
    NumberViewTypeOneSeparator = 1,  // mm:ss
    NumberViewTypeTwoSeparators = 2, // h:mm:ss (and any value above 1)
};

enum NumberAlignment : int {
    NumberAlignmentCenter = 0,
    NumberAlignmentLeft = 1, // and any value other than 0 and 2
    NumberAlignmentRight = 2,
};

// A non-negative whole number as a row of digit columns that roll like an odometer when the
// number changes: up when it grew, down when it shrank. Columns are added and dropped on the
// left; the column count never shrinks by itself (set numberCount lower to allow it).
class RQDynamicNumberView : public QWidget {
    Q_OBJECT
public:
    explicit RQDynamicNumberView(QWidget* parent = nullptr);

    const QList<RQSingleNunberView*>& numberViews() const { return m_numberViews; }
    const QList<QLabel*>& spaceViews() const { return m_spaceViews; }

    QFont numberFont() const { return m_numberFont; }
    void setNumberFont(const QFont& f);
    QColor numberColor() const { return m_numberColor; }
    void setNumberColor(const QColor& c) { m_numberColor = c; }
    QColor numberBackColor() const { return m_numberBackColor; }
    void setNumberBackColor(const QColor& c) { m_numberBackColor = c; }
    int numberAlignment() const { return m_numberAlignment; }
    void setNumberAlignment(int a) { m_numberAlignment = a; }
    double numberSpace() const { return m_numberSpace; }
    void setNumberSpace(double s) { m_numberSpace = s; }
    QString spaceValue() const { return m_spaceValue; }
    void setSpaceValue(const QString& v) { m_spaceValue = v; }
    qint64 numberCount() const { return m_numberCount; }
    void setNumberCount(qint64 n) { m_numberCount = n; }
    qint64 currentNumber() const { return m_currentNumber; }
    int numberType() const { return m_numberType; }
    void setNumberType(int t) { m_numberType = t; }
    double fontHeight() const { return m_fontHeight; }
    void setFontHeight(double h) { m_fontHeight = h; }

    // Shows the number; a negative number is ignored.
    void updateNumbers(qint64 number, bool animation, double duration);
    RQSingleNunberView* lastNumberView() const;
    // Digit at index (from the left) of number zero-padded to numberCount digits; 0 past the end.
    qint64 subnumberWithNumer(qint64 number, quint64 index) const;

    // Frames of the separator labels before rounding to whole pixels.
    QRectF spaceFrame(int index) const;

private:
    void setSpaceFrame(QLabel* label, const QRectF& frame);

    QList<RQSingleNunberView*> m_numberViews;
    QList<QLabel*> m_spaceViews;
    QFont m_numberFont;
    // RQSingleNunberView::digitCell(m_numberFont), measured when a number is first laid out.
    QSizeF m_numberCell;
    QColor m_numberColor = Qt::black;
    QColor m_numberBackColor = Qt::white;
    int m_numberAlignment = NumberAlignmentCenter;
    double m_numberSpace = 5;
    QString m_spaceValue;
    qint64 m_numberCount = 0;
    qint64 m_currentNumber = 0;
    int m_numberType = NumberViewTypePlain;
    double m_fontHeight = 0;
};
