#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

// The card of hints offered after a failed binding: three likely causes and one confirm
// button, over a dimmed cover of the view it is shown in. The button closes it, and so do the
// back keys while it is open (the page under it stays); the same card can be shown again.
class KODeviceBindingFailAlertView : public QWidget {
    Q_OBJECT
public:
    explicit KODeviceBindingFailAlertView(QWidget* parent = nullptr);
    ~KODeviceBindingFailAlertView() override;

    void showInView(QWidget* view);
    void commitBtnHandel();
    void dismissActionCallBack(std::function<void()> block);

    QWidget* maskView() const { return m_mask; }
    QPushButton* commitButton() const { return m_commit; }
    // While it comes in, a picture of the card zooms from 1.2 times its size down to it.
    bool isZooming() const;

private:
    void layoutInMask();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_mask;
    // Where the card rests between showings, so its owner's widget tree deletes it.
    QPointer<QWidget> m_home;
    QPushButton* m_commit = nullptr;
};
