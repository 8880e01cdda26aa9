#pragma once

#include <QString>
#include <functional>

class KOProgressHUD;
class QWidget;
class KTViewController;

enum TipMessageType : int {
    TipMessageTypeLoading = 1,
    TipMessageTypeSending = 2,
    TipMessageTypeConnecting = 3,
    TipMessageTypeLoggingIn = 4,
    TipMessageTypeConnectTimeout = 100,
    TipMessageTypeNetworkError = 101,
    TipMessageTypeRequestFailed = 102,
    TipMessageTypeSuccess = 103,
    TipMessageTypeDownloadFailed = 104,
};

// The app's transient messages: toasts that vanish by themselves and let touches pass, success
// and error toasts, and loading HUDs that block their host until hidden. A null view means the
// main window. Every view named for a HUD is remembered (weakly) so hideHUD() clears them all.
class KPTipsUtil {
public:
    using ConfigBlock = std::function<void(KOProgressHUD*)>;

    static void showTips(const QString& text);
    static void showTips(const QString& text, QWidget* view);
    static void showTips(const QString& text, QWidget* view, double delay);
    static void showTips(const QString& text, QWidget* view, double delay, double yOffset);
    // Clears only this view's HUD; like every toast it lets touches and keys pass to what lies
    // beneath.
    static void showTips(const QString& text, QWidget* view, double delay, double yOffset,
                         const ConfigBlock& configBlock);

    // A toast that keeps clear of what the user is reading on the page (reading, drawn on the same
    // window): centred as ever where it misses it, else set just below it, or just above it where
    // there is no room below.
    static void showTipsClearOf(const QString& text, QWidget* view, const QWidget* reading);
    // The same for what is read as one block (a code and its caption under it): clear of them all.
    static void showTipsClearOf(const QString& text, QWidget* view, const QList<const QWidget*>& reading);
    // A toast on the main window that keeps clear of a sheet the user is reading: centred in the
    // part of the window above the given widget, where it covers none of the sheet's texts.
    static void showTipsAbove(const QString& text, QWidget* sheet);
    // Moves a toast's panel into the band between two heights of its host (the host's
    // coordinates), centred there; a panel taller than the band starts at the band's top.
    static void placeInBand(KOProgressHUD* hud, int top, int bottom);

    // The larger text tip a page shows over its window when it refuses a tap: black panel at 0.8,
    // label 17, panel corners 8, at least 150 x 60, no vertical offset.
    static void showLargeTips(const QString& text, QWidget* view, double delay);

    static void showHUD();
    static void showHUDWithMessage(const QString& message);
    static void showHUDWithMessage(const QString& message, QWidget* view);
    static void showHUDWithMessage(const QString& message, QWidget* view, double delay);
    static void showMaskHUDWithMessage(const QString& message, QWidget* view);

    static void showSuccessWithTips(const QString& text);
    static void showSuccessWithTips(const QString& text, double delay);
    static void showErrorWithTips(const QString& text);
    static void showErrorWithTips(const QString& text, double delay);

    static void hideHUD();
    static void hideHUDWithView(QWidget* view);

    // The text of a code, or a null string for codes it does not know.
    static QString messageWithType(int type);
    static void showNormalTips(int type);

    // The page in front of the key window, and the page the user sees through a tab bar and a
    // navigation stack.
    static KTViewController* getCurrentWindowVC();
    static KTViewController* getCurrentUIVC();

    static constexpr double kToastSeconds = 1.5;

private:
    static KOProgressHUD* buildHUD(const QString& message, QWidget* view, const QString& iconName,
                                   double yOffset);
    static void hideLater(KOProgressHUD* hud, QWidget* view, double delay);
    // A text toast that lets touches pass and goes after the delay.
    static KOProgressHUD* showTextTip(const QString& text, QWidget* view, double delay, double yOffset);
};
