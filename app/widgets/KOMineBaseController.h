#pragma once

#include "widgets/KOBarButton.h"

#include <KTViewController.h>

#include <QPointer>

// The base of pages that draw their own navigation bar instead of the system one (settings,
// devices, messages, profile, the environment page): a white bar with a large back button that
// carries the page title, and an optional text action on the right.
class KOMineBaseController : public KTViewController {
    Q_OBJECT
public:
    explicit KOMineBaseController(QObject* parent = nullptr);

    QWidget* baseNavigationBar() const { return m_bar; }
    KOBarButton* baseNavigationLeftItem() const { return m_left; }
    KOBarButton* baseNavigationRightItem() const { return m_right; }

    // The back button's title; the button grows to the title's width plus 50 points.
    void setBaseNavLeftTitle(const QString& title, KOBarButton::State state = KOBarButton::StateNormal);
    void setBaseNavRightTitle(const QString& title, KOBarButton::State state = KOBarButton::StateNormal);
    // The back button's action: leaves this page.
    void popToViewController();

    static int barHeight();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void layoutBar();

    QPointer<QWidget> m_bar;
    QPointer<KOBarButton> m_left;
    QPointer<KOBarButton> m_right;
    int m_leftWidth = 330;
};
