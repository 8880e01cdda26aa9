#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "widgets/KOModalOverlay.h"

class KTBoxView;
class KTButton;
class QLabel;

// The status card: a dimmed backdrop over the whole key window and, centred on it, a white card
// with a title, a message and one button. The button closes the card and then runs the
// completion. Every show call stacks a new card; dismissStatusAlert() sweeps them all away at
// once without running any completion. With one of the two texts empty the card shows the other
// alone, in title style.
class KOStatusAlert : public KOModalOverlay {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    // Null, and nothing shown, when title and message are both empty.
    static KOStatusAlert* showWithImageName(const QString& imageName, const QString& title,
                                            const QString& msg, Completion completion);
    static KOStatusAlert* showWithImageName(const QString& imageName, const QString& title,
                                            const QString& msg, const QString& okTitle,
                                            Completion completion);
    static void dismissStatusAlert();

    explicit KOStatusAlert(QWidget* parent = nullptr);
    ~KOStatusAlert() override;

    // The button's action: closes this card with an animation, then runs its completion, also
    // when the card is swept away before the animation ends.
    void dismiss();

    KTBoxView* hubView() const { return m_hubView; }
    KTBoxView* contentView() const { return m_contentView; }
    // The card shows no icon; kept for callers that name one.
    QLabel* statusIcon() const { return nullptr; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    KTButton* commitBtn() const { return m_commitBtn; }
    Completion completion;

    bool isSingleTextLayout() const;
    // Lays the card out for its texts.
    void updateConstraints();

protected:
    void layoutCard() override { updateConstraints(); }

private:
    KTBoxView* m_hubView;
    KTBoxView* m_contentView;
    QLabel* m_titleLabel;
    QLabel* m_messageLabel;
    KTButton* m_commitBtn;
    // While closing: where the card leaves its completion when it is deleted before the close
    // has run it.
    std::shared_ptr<Completion> m_closingCompletion;
};
