#pragma once

#include <KTCommand.h>

#include <QString>
#include <functional>
#include <optional>

class KTViewController;
class QWidget;
class QToolButton;

// What the account pages share: the record of the last verification code sent (kept in the
// session store, in memory) with its 60-second resend window, the error tip, the pages they open
// in other features, and the look of a page whose navigation bar is see-through.
class KOAccountFlow {
public:
    static constexpr int ResendSeconds = 60;

    // The seconds left of the resend window when a code for this purpose went to this number
    // less than 60 s ago; nothing when a new code is due. Measured on the scheduler's monotonic
    // clock and kept within 0..60, so a wall clock set back or forward changes nothing.
    static std::optional<int> resendSecondsLeft(const QString& phone, int purpose);
    // A code for this purpose went to this number now. Each purpose and number keeps its own
    // record, apart from the account's own phone number.
    static void recordCodeSent(int purpose, const QString& phone);
    // The code for this purpose and number was used: the next request sends a new one.
    static void clearCodeRecord(int purpose, const QString& phone);
    // A code request for this purpose and number leaves now.
    static void noteCodeRequested(int purpose, const QString& phone);
    // What a failed code request leaves behind. A request that got no answer may still have
    // reached the cloud and sent a code. A refusal as too frequent says a code went out within the
    // cloud's resend window, asked for by this app or elsewhere (another phone or app signing in
    // with the number): the person may hold it, so the caller opens the code page, whose countdown
    // gets the returned seconds (the window's rest, counted from the earliest unanswered request
    // still within it, else a whole window) and which the resend rule then continues. Nothing for
    // any other failure: the caller shows the cloud's answer.
    static std::optional<int> codeRefusedAsTooFrequent(const KTError& error, int purpose,
                                                       const QString& phone);

    // The tip of a failed request: the error's text through the language table.
    // reading: what the page's user is reading, which the tip keeps clear of (none: centred).
    static void showErrorTip(const KTError& error, const QWidget* reading = nullptr);

    // The code-entry page, ready to push.
    static KTViewController* verificationPage(int msgType, const QString& phone, int overTime,
                                              bool isOverTime, int loginType = 0,
                                              const QString& thirdCode = QString());
    // A page's own steps around the finish after a sign-in; an absent step is skipped.
    struct SignInFinishHooks {
        std::function<void()> failed;                         // after the failure's tip
        std::function<void()> loaded;                         // user and ovens loaded, before going on
        std::function<void(KTViewController*)> previewPushed; // the start page replaced the stack
        // The screen the session goes on to is in front (the rebuilt tab shell, or the binding
        // start page): what is shown now stays, where a message shown before would go with the
        // screen it was shown over.
        std::function<void()> wentOn;
    };
    // The finish after a sign-in, shared by the pages that sign in: loads the user and the ovens
    // into the session and goes on, to the tab shell when an oven is bound, else to the binding
    // start page. The spinner over the page goes with the answer; an answer that arrives after
    // the page has gone is dropped.
    static void finishSignIn(KTViewController* page, SignInFinishHooks hooks);

    // The binding start page and the agreement pages of the other features.
    static KTViewController* bindPreviewPage();
    static KTViewController* infoWebPage(int type);
    static void push(KTViewController* from, KTViewController* page, bool animated = true);

    // A white page.
    static void whiteBackground(KTViewController* page);
    // Ends editing wherever it happens (the keyboard closes).
    static void endEditing();
    // A white page under a see-through bar whose back control stays.
    static void prepareFormPage(KTViewController* page);
    // The back control of a page shown under a see-through bar: pops the page, animated.
    static QToolButton* addBackButton(KTViewController* page);
    // The status bar's height on this phone.
    static int statusBarHeight();
};
