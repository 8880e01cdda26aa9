#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// The gallery renders pages and widgets in their main states to PNG files under the build
// folder (build/<preset>/gallery/<name>.png) for people to look at. Any .cpp in this folder
// adds items with KORVEL_GALLERY_ITEM; the gallery test renders them all.
namespace KTGallery {

struct Item {
    QString name;
    // Builds the widget to render; the gallery owns and deletes it. Sized to the phone width
    // when it has no size of its own.
    std::function<QWidget*()> make;
    // Optional: runs after the widget is shown and before the picture is taken (advance the
    // manual clock, press a button, ...).
    std::function<void(QWidget*)> prepare = {};
};

bool add(const Item& item);
const std::vector<Item>& items();
// Every parts-th item from the index part on: a walk over every item is cut into several cases,
// which a run spreads over its processes (parts > part >= 0).
std::vector<const Item*> itemsOfPart(int part, int parts);
QString outputDir();

} // namespace KTGallery

#define KORVEL_GALLERY_CONCAT2(a, b) a##b
#define KORVEL_GALLERY_CONCAT(a, b) KORVEL_GALLERY_CONCAT2(a, b)
// KORVEL_GALLERY_ITEM("alert-two-buttons", [] { return new KPAlertView(...); });
#define KORVEL_GALLERY_ITEM(name, ...)                                                                       \
    static const bool KORVEL_GALLERY_CONCAT(s_galleryItem, __COUNTER__) = KTGallery::add({name, __VA_ARGS__})
