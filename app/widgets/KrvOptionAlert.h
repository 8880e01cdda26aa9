#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>

#include "widgets/KOButton.h"
#include "widgets/KOModalOverlay.h"

// One option of a KrvOptionAlert: its text, colour and font.
struct KrvAlertButton {
    QString title;
    QColor color;
    QFont font;
};

// A modal dialog over the whole window: a dimmed layer and a white card with an optional title,
// an optional body and a column of 50-point option rows. The click block receives the index of
// the tapped option (from 0) while the dialog is still up; a tap outside the card closes it
// without telling anyone.
class KrvOptionAlert : public KOModalOverlay {
    Q_OBJECT
public:
    static void showAlertTitle(const QString& title, const QString& content,
                               const QList<KrvAlertButton>& buttons, std::function<void(int)> clickBlock);
    // Removes every option alert on the key window at once; no callback runs.
    static void dismiss();

    explicit KrvOptionAlert(QWidget* parent = nullptr);

    bool createTitle(const QString& title);
    bool createContent(const QString& content, bool isHaveTitle);
    void createButtons(const QList<KrvAlertButton>& buttons, bool isHaveContent);
    void click(KOButton* button);
    void hidden();

    QWidget* backtView() const { return m_backtView; }
    QWidget* titleView() const { return m_titleView; }
    QLabel* titleLable() const { return m_titleLable; }
    QWidget* contentView() const { return m_contentView; }
    QLabel* contentLable() const { return m_contentLable; }
    QWidget* bottomView() const { return m_bottomView; }
    QList<KOButton*> optionButtons() const { return m_buttons; }
    std::function<void(int)> sureBlock;

protected:
    void layoutCard() override;
    void tappedOutsideCard() override { hidden(); }

private:
    QWidget* m_backtView;
    QWidget* m_titleView;
    QLabel* m_titleLable;
    QWidget* m_contentView;
    QLabel* m_contentLable;
    QWidget* m_bottomView;
    QList<KOButton*> m_buttons;
    bool m_hasTitle = false;
    bool m_hasContent = false;
};
