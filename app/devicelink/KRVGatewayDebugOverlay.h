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
class KRVGatewayDebugOverlay : public QObject {
    Q_OBJECT
public:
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
    void showUpdate(const QJsonObject& summary);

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
};
