#pragma once

#include "widgets/KOWebView.h"

class KTNativePane;
class QWebEngineView;
class QWebEngineProfile;

// KOWebView on the Qt web engine, in the persistent profile of the web data folders it was made
// for: one profile for every view until a purge retires it.
class KOWebEngineView : public KOWebView {
    Q_OBJECT
public:
    KOWebEngineView(QWidget* parent, QWebEngineProfile* profile);

    void load(const QUrl& url) override;
    QString documentTitle() const override;
    void runJavaScript(const QString& script) override;
    void setScriptAlertsSilenced(bool silenced) override;
    qreal zoomFactor() const override;
    void setZoomFactor(qreal factor) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTNativePane* m_pane = nullptr;
    QWebEngineView* m_view = nullptr;
};
