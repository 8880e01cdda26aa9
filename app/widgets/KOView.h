#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <functional>

class KTViewController;

// Extension helpers every page uses on its views: centre, corner radius, alpha and fade-in,
// taps, snapshots, tags and the empty-state view of lists.
class KOView {
public:
    // The tag of a list's empty-state view.
    static constexpr int kBlankViewTag = 2468;

    static double centerX(const QWidget* view);
    static void setCenterX(QWidget* view, double x);
    static double centerY(const QWidget* view);
    static void setCenterY(QWidget* view, double y);

    // Curved corners that also clip the view's children.
    static void setCornerRadius(QWidget* view, double radius);
    static void setCornerRadius(QWidget* view, double radius, double borderWidth, const QColor& borderColor);
    static double cornerRadius(const QWidget* view);

    // A soft shadow around the view: colour, no offset, opacity 0.2, radius 3.
    static void kp_addEdgeShadowWithColor(QWidget* view, const QColor& color);
    // A band of shadow centred on the view's top edge: opacity 0.5, radius 5.
    static void kp_addSideShadowWithColor(QWidget* view, const QColor& color);
    // The path the view's shadow is cast by (empty: its outline).
    static QPainterPath shadowPath(const QWidget* view);

    // Draws a dashed line into lineView: along its width when horizontal (dashes as thick as the
    // view is high), else along its height. Each call adds another line.
    static void drawLineOfDash(QWidget* lineView, int lineLength, int lineSpacing, const QColor& lineColor,
                               bool horizontal);

    // A one-tap action on the view (a press and release inside it).
    static void addTapGestureAction(QWidget* view, std::function<void()> action);

    // A scale about the view's centre, drawn with the view's alpha (KTView) by its KTViewEffect
    // (the geometry stays).
    static double scale(const QWidget* view);
    static void setScale(QWidget* view, double scale);
    // Any transform about the view's centre, drawn.
    static QTransform transform(const QWidget* view);
    static void setTransform(QWidget* view, const QTransform& transform);
    // A rounded clip in the view's own coordinates, drawn (an empty rectangle clips nothing).
    static void setClip(QWidget* view, const QRectF& rect, double radius);
    // Drops any drawn transform and clip and sets the alpha back to 1.
    static void resetDrawing(QWidget* view);

    static void ex_prepareToShow(QWidget* view);
    // Fades to alpha 1 over 0.35 s from where the alpha is; nothing when it is 1 already.
    static void ex_makeViewVisible(QWidget* view);

    // The page whose view holds this view (the view itself or an ancestor), among the pages
    // shown in the key window; null outside any page.
    static KTViewController* viewController(const QWidget* view);

    // A picture of the view at the screen's scale.
    static QImage convertViewToImage(QWidget* view);

    static void setTag(QWidget* view, int tag);
    static int tag(const QWidget* view);
    // The view itself or its first descendant with the tag.
    static QWidget* viewWithTag(QWidget* view, int tag);

    // The list's empty-state view: made once (tag 2468), filling the view, showing the message.
    static void showBlankWithMessage(QWidget* view, const QString& message);
    // The same, for a message a tap acts on (a load that failed, tried again by a tap on the
    // blank): its text is a control of its own, which Tab reaches and Return and Space tap as a
    // finger does. The page watches the blank's taps.
    static void showRetryWithMessage(QWidget* view, const QString& message);
    static void hideBlank(QWidget* view);
    static void setaBlankBgColor(QWidget* view, const QColor& color);
    // Raises the empty-state text this far above the middle of the view's empty-state view.
    static void setBlankTitleLift(QWidget* view, double lift);
};
