#pragma once

#include <QString>
#include <QWidget>

#include <KTFocusShape.h>
#include <functional>
#include <optional>

class KTButton;
class KTImageView;
class KTLabel;

// What the waiting card shows: picture, title, explanation and whether the preheat button is
// there. Texts are already localised.
struct KOWaitingDress {
    QString imageName;
    QString topText;
    QString bottomText;
    bool preheatButtonShown = false;
    bool operator==(const KOWaitingDress&) const = default;
};

// The full-page card that covers the oven tab's pages whenever the oven cannot be cooked on
// from the phone, or is ready and idle: a picture of the oven, a title, an explanation and, when
// ready, a button that starts preheating. The oven tab creates it once, lays it over its pages
// and re-dresses it for each waiting state; the card only lays out its parts and reports taps on
// its button.
class KOWaitingView : public QWidget, public KTFocusShape {
    Q_OBJECT
public:
    explicit KOWaitingView(QWidget* parent = nullptr);

    // The card is as large as the page: the keyboard's ring goes round what it shows (its picture
    // and its words), not round the whole window.
    KTOutline focusOutline() const override;

    KTImageView* imageView() const { return m_imageView; }
    KTLabel* topLabel() const { return m_topLabel; }
    KTLabel* bottomLabel() const { return m_bottomLabel; }
    KTButton* ovenPreheatBtn() const { return m_ovenPreheatBtn; }

    // Called with the button when the preheat button is tapped.
    std::function<void(KTButton*)> clickWaitingViewBtn;
    // Called when the card is tapped anywhere but on its button.
    std::function<void()> clickWaitingViewCard;
    // The preheat button's action: runs clickWaitingViewBtn when one is set.
    void clickPreHeatViewBtn(KTButton* button);

    // Sets the picture, both texts and the button's visibility (the card's own visibility is
    // left alone).
    void setDress(const KOWaitingDress& dress);
    KOWaitingDress dress() const;

    // The oven tab's waiting states: 0 to 7 show the card dressed for the state, 8 hides the card
    // and keeps its dress, any other value changes nothing.
    void applyWaitingType(qint64 showWaitingType);

    // The dress of waiting state 0 to 7 (nullopt for any other value).
    static std::optional<KOWaitingDress> dressForWaitingType(qint64 showWaitingType);
    // The bound oven's record says it is offline (device_status 0 or 2) or not.
    static KOWaitingDress dressForDeviceStatus(qint64 deviceStatus);
    // The phone has no network.
    static KOWaitingDress networkLostDress();
    // The dress the card is built with.
    static KOWaitingDress creationDress();
    // "common_img_device_connected_<language>", or the en_US picture when that one is missing.
    static QString connectedImageName();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutParts();

    KTImageView* m_imageView = nullptr;
    KTLabel* m_topLabel = nullptr;
    KTLabel* m_bottomLabel = nullptr;
    KTButton* m_ovenPreheatBtn = nullptr;
};
