#pragma once

#include "KTBoxView.h"

class KTButton;

// The bottom bar of a list page in edit mode: select-all on the left, delete on the right, above
// the bottom safe area. The owning page wires both buttons, keeps their states in step with the
// selection, and places and moves the bar.
class KOChooseView : public KTBoxView {
    Q_OBJECT
public:
    explicit KOChooseView(QWidget* parent = nullptr);

    KTButton* chooseBtn() const { return m_chooseBtn; }
    KTButton* commitBtn() const { return m_commitBtn; }

    // Kept for the pages that call them; showing and hiding is the page's work, so these do
    // nothing and never run the block.
    void showCompletion(const std::function<void()>& completion);
    void hideCompletion(const std::function<void()>& completion);

    // 72 plus the bottom safe-area inset read when the bar was built.
    int barHeight() const { return 72 + m_bottomInset; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTButton* m_chooseBtn;
    KTButton* m_commitBtn;
    QWidget* m_line;
    int m_bottomInset = 0;
};
