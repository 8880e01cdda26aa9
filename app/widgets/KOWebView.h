#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

// A web view for the app's in-app pages. The web engine behind it is a module of its own that is
// loaded with the first view, so a start of the app never pays for it. The engine draws in a native
// pane of its own (KTNativePane): the window it is shown in keeps its native window, and the page
// drawn through GL leaves no cost behind in the pages after it.
class KOWebView : public QWidget {
    Q_OBJECT
public:
    explicit KOWebView(QWidget* parent = nullptr);
    ~KOWebView() override;

    // A new view in the persistent web profile kept at storagePath/cachePath (made with the
    // first view for those folders), or nullptr when the engine module cannot be loaded.
    static KOWebView* create(QWidget* parent, const QString& storagePath, const QString& cachePath);
    // Whether a view has been made in this process (the profile then exists).
    static bool isProfileCreated();
    // Clears the current profile's cache, cookies and visited links and retires it: views made
    // later get a new profile, and the retired one goes with its folders once its views have
    // closed. False when there is no current profile (no view made, or none since a retirement).
    static bool clearProfileData();

    virtual void load(const QUrl& url) = 0;
    virtual QString documentTitle() const = 0;
    virtual void runJavaScript(const QString& script) = 0;
    // Whether alerts raised by the page's scripts are answered at once without showing anything.
    virtual void setScriptAlertsSilenced(bool silenced) { Q_UNUSED(silenced); }
    // How large the page is drawn, 1 at its own size.
    virtual qreal zoomFactor() const { return 1.0; }
    virtual void setZoomFactor(qreal factor) { Q_UNUSED(factor); }

protected:
    // Ctrl with "+" or "=", "-" and "0" enlarge, shrink and reset the page of the page in front, as
    // Ctrl+wheel does, wherever on that page the focus is (the document or the back arrow).
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Loading progress of the current page, 0 to 100.
    void loadProgress(int percent);
    void loadSucceeded();
    void loadFailed(const QString& error);
};
