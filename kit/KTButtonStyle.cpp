/*
 * Passes drawing on to the base style, but makes focused buttons look unfocused. Each draw
 * override checks for a button whose option carries State_HasFocus and hands on a copy of the
 * option without that flag; other widgets and options go through unchanged. The widget's real
 * focus is not touched.
 */
#include "KTButtonStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyleOption>

namespace {
bool isButton(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr;
}
} // namespace

KTButtonStyle::KTButtonStyle() = default;

void KTButtonStyle::install() {
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new KTButtonStyle);
}

void KTButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (isButton(widget) && option && (option->state & State_HasFocus)) {
        // This element draws nothing but the focus mark, so it is skipped whole. Others may mix
        // focus into their look and need the flag cleared instead.
        if (element == PE_FrameFocusRect)
            return;
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The option is const and belongs to the caller, so the flag is cleared on a copy.
            QStyleOptionButton plain(*button);
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KTButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (isButton(widget) && option && (option->state & State_HasFocus)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton plain(*button);
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KTButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    if (isButton(widget) && option && (option->state & State_HasFocus)) {
        // Copied as its full type, so the base style still finds the tool button's own fields.
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton plain(*button);
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
