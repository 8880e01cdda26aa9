#pragma once

#include "KTFocusShape.h"

#include <QObject>
#include <QRect>
#include <QRegion>

// A control that holds several stops of the Tab order inside it: the link words of a sentence,
// each pressed on its own by a finger. The keyboard (KTKeyboard) walks its parts in order before
// it goes on to the next control, rings the part it is on, and Return or Space acts on that part
// as a tap on it does. A control with no parts is passed by.
class KTFocusParts {
public:
    virtual ~KTFocusParts() = default;
    // How many parts the control holds now, in reading order.
    virtual int focusPartCount() const = 0;
    // The part the keyboard is on, -1 for none.
    virtual int focusPart() const = 0;
    virtual void setFocusPart(int part) = 0;
    // Where the part is drawn, in the control's coordinates.
    virtual QRect focusPartRect(int part) const = 0;
    // The part's outline for the ring, in the control's coordinates: by default its rectangle as
    // text, which the ring goes around. A part drawn as a body of its own (a rounded tag) gives
    // its own shape, which the ring follows around it.
    virtual KTOutline focusPartOutline(int part) const {
        return KTOutline::rounded(QRectF(focusPartRect(part)), 0, false);
    }
    // Letters the control draws close round the part that are not the part's (the rest of the
    // sentence a link word sits in), in the control's coordinates: the ring around the part leaves
    // them clear rather than cross them. None by default.
    virtual QRegion focusPartNeighbourInk(int part) const {
        Q_UNUSED(part)
        return {};
    }
    // Does what a tap on the part does.
    virtual void activateFocusPart(int part) = 0;
    // A group of choices of which one is chosen (a weight, a doneness), as a desktop's radio
    // buttons: the group is one stop whose part is the chosen one, the arrows choose the part
    // before or after it, and Tab leaves the group at once.
    virtual bool isChoiceGroup() const { return false; }

    // The parts of w, or nullptr when it holds none.
    static KTFocusParts* of(const QObject* w) {
        auto* parts = dynamic_cast<KTFocusParts*>(const_cast<QObject*>(w));
        return parts && parts->focusPartCount() > 0 ? parts : nullptr;
    }
};
