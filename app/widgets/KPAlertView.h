#pragma once

#include <QPointer>
#include <functional>

#include "KTBoxView.h"

class KPAlertView;
class KTButton;
class QLabel;

// Receiver of the alert card's button messages, sent after the card has gone: first the index
// and title of the tapped button (0 cancel, 1 destructive), then the one for that button.
class KPAlertDelegate {
public:
    virtual ~KPAlertDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(KPAlertView* alertView, quint64 index, const QString& title) {
        Q_UNUSED(alertView);
        Q_UNUSED(index);
        Q_UNUSED(title);
    }
    virtual void alertViewCancelled(KPAlertView* alertView) { Q_UNUSED(alertView); }
    virtual void alertViewDestructed(KPAlertView* alertView) { Q_UNUSED(alertView); }
};

// The app's modal question and notice card: white, corners of 12, an optional title and
// message and one or two buttons, centred on a dimmed mask over the key window. A button closes
// the card with a 0.25 s fade and only then runs its block (and the delegate's messages). Each
// show call stacks a new card; dissmiss() closes every card without running anything. The card
// is deleted with its mask once it has gone, so a page that keeps one holds a QPointer.
class KPAlertView : public KTBoxView {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // The card every page uses.
    static KPAlertView* showSmartOvenAlertWithTitle(const QString& title, bool isIOT, const QString& message,
                                                    const QString& cancelTitle, Action cancelAction,
                                                    const QString& destructiveTitle,
                                                    Action destructiveAction);
    // The card of a question whose confirm destroys something (an unbinding, a deletion): as the
    // card above, but the keyboard's focus and Return start on the cancel button, so that one key
    // never destroys; the look is the same.
    static KPAlertView* showDestroyingAlertWithTitle(const QString& title, bool isIOT, const QString& message,
                                                     const QString& cancelTitle, Action cancelAction,
                                                     const QString& destructiveTitle,
                                                     Action destructiveAction);
    // Closes every card shown in the key window, running no block and sending no message.
    static void dissmiss();

    // The framed-button look. The delegate forms show nothing and return null while the helper
    // still holds a card.
    static KPAlertView* showAlertWithTitle(const QString& title, const QString& message,
                                           const QString& cancel, const QString& destructive,
                                           KPAlertDelegate* delegate);
    static KPAlertView* showAlertWithTitle(const QString& title, const QString& message,
                                           const QString& cancel, const QString& destructive,
                                           KPAlertDelegate* delegate, bool dismissAction);
    static KPAlertView* showAlertWithTitle(const QString& title, bool isIOT, const QString& message,
                                           const QString& cancelTitle, Action cancelAction,
                                           const QString& destructiveTitle, Action destructiveAction);
    static KPAlertView* showAlertWithTitle(const QString& title, bool isIOT, const QString& message,
                                           const QString& cancelTitle,
                                           const std::function<void(KPAlertView*)>& layoutBlock,
                                           Action cancelAction, const QString& destructiveTitle,
                                           Action destructiveAction);

    // Builds the card-style card for the texts that are present (nil and "" are absent).
    KPAlertView(const QString& title, const QString& message, const QString& cancelTitle,
                const QString& destructiveTitle);
    // Builds the framed-button card.
    KPAlertView(const QString& title, bool isIOT, const QString& message, const QString& cancelTitle,
                const QString& destructiveTitle, bool framed);

    // Put the card on a dimmed mask over the key window: newShow() the card look's darker mask,
    // present() the framed look's lighter one. Without a key window nothing is shown and the card
    // is deleted (later, with the mask that would have held it); false then.
    bool newShow();
    bool present();
    // Closes the card with the fade-out and then runs the block; does nothing while dismiss()
    // is false.
    void dismissActionCallBack(Action block);
    void dismissTapped();
    void destructiveTapped();
    void maskViewTap();

    QWidget* mask() const { return m_mask; }
    KPAlertDelegate* delegate() const;
    void setDelegate(KPAlertDelegate* delegate);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    KTButton* cancelButton() const { return m_cancelButton; }
    KTButton* destructiveButton() const { return m_destructiveButton; }
    bool dismiss() const { return m_dismiss; }
    void setDismiss(bool dismiss) { m_dismiss = dismiss; }
    bool isIOT() const { return m_isIOT; }
    void setIsIOT(bool isIOT) { m_isIOT = isIOT; }
    Action cancelActionBlock;
    Action destructiveActionBlock;
    QString title() const;
    void setTitle(const QString& title);
    QString message() const;
    void setMessage(const QString& message);
    QString cancelTitle() const;
    void setCancelTitle(const QString& title);
    QString destructiveTitle() const;
    void setDestructiveTitle(const QString& title);
    // Extra space between the message's lines (the paragraph style of the message).
    void setParagraphLineSpacing(double spacing);
    bool isCanMaskTapCancel() const { return m_canMaskTapCancel; }
    void setCanMaskTapCancel(bool can) { m_canMaskTapCancel = can; }
    bool isFramed() const { return m_framed; }

    // Lays the card out for its texts and centres it in its mask.
    void layoutCard();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildCardStyle(const QString& title, const QString& message, const QString& cancelTitle,
                        const QString& destructiveTitle);
    void buildFramedStyle(const QString& title, bool isIOT, const QString& message,
                          const QString& cancelTitle, const QString& destructiveTitle);
    static KPAlertView* showCard(const QString& title, bool isIOT, const QString& message,
                                 const QString& cancelTitle, Action cancelAction,
                                 const QString& destructiveTitle, Action destructiveAction,
                                 bool confirmDestroys);
    bool presentOnMask(const QColor& maskColor);
    void buttonTapped(bool destructive);
    // The card is fading out after a button, a tap on the dimming or a sweep.
    bool isClosing() const;
    void layoutCardStyle();
    void layoutFramedStyle();

    QPointer<QWidget> m_mask;
    QPointer<QObject> m_delegateObject;
    KPAlertDelegate* m_delegate = nullptr;
    bool m_delegateIsObject = false;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    KTButton* m_cancelButton = nullptr;
    KTButton* m_destructiveButton = nullptr;
    bool m_dismiss = false;
    bool m_isIOT = false;
    bool m_canMaskTapCancel = false;
    bool m_framed = false;
    bool m_layingOut = false;
    bool m_confirmDestroys = false;
};

// Remembers, weakly, the card shown last.
class KPAlertHelper {
public:
    static KPAlertHelper* defaultHelper();
    KPAlertView* alertView() const { return m_alertView; }
    void setAlertView(KPAlertView* view) { m_alertView = view; }

private:
    QPointer<KPAlertView> m_alertView;
};
