#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

enum DebugViewsMode : int { DebugViewsModeShow = 0, DebugViewsModeHide = 1, DebugViewsModeToggle = 2 };

// The device gateway's debug overlay: two labels over the app's window, the last command sent
// (along the bottom) and a summary of the last shadow received (under the navigation bar), each
// with its count. The labels follow the host's size.
//
// The labels' texts are written only when a label is read or shown: while the overlay is hidden
// (as it is unless switched on from the environment page) the receive path pays for no text and
// no layout nobody sees.
class KRVGatewayDebugOverlay : public QObject {
    Q_OBJECT
public:
    // Turns a received shadow into what the update label shows.
    using Summariser = QJsonObject (*)(const QJsonObject& shadow);
    explicit KRVGatewayDebugOverlay(Summariser summarise = nullptr) : m_summarise(summarise) {}

    QLabel* controlLabel();
    QLabel* updateLabel();
    quint64 updateCount() const { return m_updateCount; }
    quint64 controlCount() const { return m_controlCount; }
    bool isUpdateLabelHidden() const { return m_updateHidden; }
    bool isControlLabelHidden() const { return m_controlHidden; }
    void resetCounts();

    void layoutWithView(QWidget* view);
    void setHidden(int mode);
    void showControl(const QJsonObject& dict);
    void showUpdate(const QJsonObject& shadow);
    // Whether a label is placed in a window and not hidden.
    bool labelsSeen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layout();
    void applyVisibility();

    QPointer<QLabel> m_controlLabel;
    QPointer<QLabel> m_updateLabel;
    QPointer<QWidget> m_host;
    bool m_updateHidden = false;
    bool m_controlHidden = false;
    quint64 m_updateCount = 0;
    quint64 m_controlCount = 0;
    Summariser m_summarise = nullptr;
    // What the labels last had to show; a hidden label takes it when it is next read or shown.
    QJsonObject m_controlShown;
    QJsonObject m_updateShown;
    bool m_controlTextStale = false;
    bool m_updateTextStale = false;
};
