#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "KTAnimator.h"
#include "KTScheduler.h"

class QLabel;
class KTBoxView;

// The HUD the tips utility builds on: a bezel centred in its host view (shifted by an offset)
// holding a spinner, a custom view or nothing above a label. It covers the host and takes its
// touches unless user interaction is turned off. Shown and hidden with a fade; a timed hide
// runs on the app's scheduler.
class KOProgressHUD : public QWidget {
    Q_OBJECT
public:
    enum Mode : int { ModeIndeterminate = 0, ModeCustomView = 4, ModeText = 5 };

    static KOProgressHUD* showHUDAddedTo(QWidget* view, bool animated);
    // Hides the topmost HUD shown on the view that is not already hiding; false when none.
    static bool hideHUDForView(QWidget* view, bool animated);
    // The topmost HUD on the view that is not hiding.
    static KOProgressHUD* HUDForView(QWidget* view);
    static QList<KOProgressHUD*> allHUDsForView(QWidget* view);

    explicit KOProgressHUD(QWidget* host);

    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimated(bool animated, double afterDelaySeconds);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QLabel* label() const { return m_label; }
    QColor contentColor() const { return m_contentColor; }
    void setContentColor(const QColor& color);
    KTBoxView* bezelView() const { return m_bezel; }
    void setBezelColor(const QColor& color);
    QColor bezelColor() const;
    // The HUD's own background over the whole host (clear by default).
    void setHUDBackgroundColor(const QColor& color);
    QColor hudBackgroundColor() const;
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }
    QWidget* customView() const { return m_customView; }
    void setCustomView(QWidget* view);
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF& offset);
    QSizeF minSize() const { return m_minSize; }
    void setMinSize(const QSizeF& size);
    double margin() const { return m_margin; }
    void setMargin(double margin);
    // Whether the HUD takes the touches on its host now: never once it has begun to hide.
    bool isUserInteractionEnabled() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void setUserInteractionEnabled(bool enabled);
    // Runs once, after the HUD has finished hiding.
    std::function<void()> completionBlock;

    bool isHiding() const { return m_hiding; }
    bool isFinished() const { return m_finished; }
    QWidget* indicator() const { return m_indicator; }
    // The bezel's frame in the HUD.
    QRect bezelFrame() const;

    static constexpr qint64 kFadeMs = 200;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBezel();
    void updateIndicator();
    void done();

    QPointer<QWidget> m_host;
    Mode m_mode = ModeIndeterminate;
    KTBoxView* m_bezel;
    QLabel* m_label;
    QWidget* m_indicator = nullptr;
    QPointer<QWidget> m_customView;
    QColor m_contentColor = QColor(0, 0, 0, 180);
    QColor m_background = Qt::transparent;
    bool m_removeOnHide = false;
    QPointF m_offset;
    QSizeF m_minSize;
    double m_margin = 20;
    bool m_hiding = false;
    bool m_finished = false;
    bool m_userInteraction = true; // as set; a hiding HUD lets touches through whatever it says
    KTTimerHandle m_delayedHide;
    KTAnimationHandle m_fade;
};
