#pragma once

#include "KTBoxView.h"

class QLabel;

// The empty-state view of lists: one centred line of grey text.
class KOBlankView : public KTBoxView {
    Q_OBJECT
public:
    explicit KOBlankView(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel;
};
