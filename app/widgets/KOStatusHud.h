#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "widgets/KOButton.h"

class KOStatusHudRim;

// A white banner, 55 high with soft corners and a drop shadow, that a page puts near the top of
// one of its own views to report a standing condition (the oven fault): icon, title, a "view
// details" text button and a close button. Not modal: an ordinary child of the page's view, at
// most one per view; it stays until closed or swept. Only its card takes presses: one in the
// shadow around the card goes to what lies beneath.
class KOStatusHud : public QWidget {
    Q_OBJECT
public:
    // Shows a banner on view, offsetY points below its top, or hands back the one already there
    // (which keeps its icon, title, completion and place).
    static KOStatusHud* showWithImageName(const QString& imageName, const QString& title, double offsetY,
                                          QWidget* inView, std::function<void()> completion);
    // Sends dismiss to every banner among view's direct children.
    static void dismissFormView(QWidget* view);

    explicit KOStatusHud(QWidget* parent = nullptr);
    ~KOStatusHud() override;

    // Shrinks and fades over 0.25 s, then leaves its view. The completion is not run.
    void dismiss();
    // Runs the completion when set; the banner stays.
    void optionClick();

    QLabel* statusIcon() const { return m_statusIcon; }
    QLabel* titleLabel() const { return m_titleLabel; }
    KOButton* optionBtn() const { return m_optionBtn; }
    KOButton* cancelBtn() const { return m_cancelBtn; }
    std::function<void()> completion;

    // The card's rectangle in the host view (the widget itself is larger by the shadow's margin).
    QRect cardGeometry() const;
    double offsetY() const { return m_offsetY; }
    bool isDismissing() const { return m_dismissing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KOStatusHudRim;

    void place();
    void layoutContent();
    // The card in the banner's own coordinates: the part that takes presses.
    QRect cardRect() const;
    const QImage& shadowPicture();
    // Grows or shrinks the banner with its shadow.
    void scale(double fromScale, double toScale, double fromAlpha, double toAlpha,
               std::function<void()> completion = {}, bool hideWhenDone = false);

    QLabel* m_statusIcon;
    KOButton* m_cancelBtn;
    QLabel* m_titleLabel;
    KOButton* m_optionBtn;
    double m_offsetY = 0;
    bool m_dismissing = false;
    QPointer<QWidget> m_host;
    QImage m_shadow; // drawn once per size
    QPointer<KOStatusHudRim> m_rim;
};
