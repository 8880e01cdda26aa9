#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "widgets/KOButton.h"
#include "widgets/KOModalOverlay.h"

// A modal notice over the whole window: a dimmed layer and a white card with a message and two
// stacked full-width buttons, "知道了" (got it, tag 1) and "不再提醒" (don't remind again, tag 0).
// The sure block learns which was pressed (true for "don't remind again"); a tap outside the card
// or Escape closes it and runs the cancel block. Removal is never animated.
class KONoteAlert : public KOModalOverlay {
    Q_OBJECT
public:
    static void showMessage(const QString& message, std::function<void(bool)> sureBlock,
                            std::function<void()> cancelBlock);
    // Removes every notice on the key window at once; no block runs.
    static void dismissNoteAlert();

    explicit KONoteAlert(QWidget* parent = nullptr);

    void hidden();
    void sureAction(KOButton* button);

    QWidget* contentV() const { return m_contentV; }
    QLabel* msgLab() const { return m_msgLab; }
    KOButton* knowButton() const { return m_knowBtn; }
    KOButton* noRemindButton() const { return m_noRemindBtn; }
    std::function<void(bool)> sureBlock;
    std::function<void()> cancelBlock;

protected:
    void layoutCard() override;
    void tappedOutsideCard() override { hidden(); }

private:
    QWidget* m_contentV;
    QLabel* m_msgLab;
    KOButton* m_knowBtn;
    KOButton* m_noRemindBtn;
    QWidget* m_upperLine;
    QWidget* m_lowerLine;
};
