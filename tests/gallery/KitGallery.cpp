/*
 * Registers a single picture: the localized word 烤箱 centred on a light grey label that fills the
 * current phone profile's size.
 */
#include "Gallery.h"

#include <QLabel>

#include "KTLocalization.h"
#include "KTPhoneProfile.h"

KORVEL_GALLERY_ITEM(QStringLiteral("kit-phone-window"), [] {
    auto* label = new QLabel(KOLocalized(QStringLiteral("烤箱")));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background:#F7F7F7; font-size:20px;"));
    label->resize(KTPhoneProfile::current().size());
    return static_cast<QWidget*>(label);
});
