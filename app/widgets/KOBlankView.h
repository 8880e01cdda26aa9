#pragma once

#include "KTBoxView.h"

class QLabel;

// The empty-state view of lists: one centred line of grey text.
class KOBlankView : public KTBoxView {
    Q_OBJECT
public:
    explicit KOBlankView(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    // How far the text's middle sits above the view's middle (0: centred).
    double titleLift() const { return m_titleLift; }
    void setTitleLift(double lift);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTitle();
    QLabel* m_titleLabel;
    double m_titleLift = 0;
};
