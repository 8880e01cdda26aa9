// The start page with its first guide video playing, and the oven's manual as a web page and as
// a PDF kept from the server, each on real time (the video and the web engine run on their own).
#include "Gallery.h"
#include "TestSupport.h"

#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceSpecificationsController.h"
#include "widgets/KONavigationController.h"

#include <KTLocalization.h>
#include <KTScheduler.h>
#include <KTWindow.h>

#include <QApplication>
#include <QUrl>

namespace {
QWidget* ovenGalleryBindingWindow(KTViewController* page) {
    KTScheduler::install(nullptr);
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    return window;
}

// Lets the player or the web engine draw for a while.
void ovenGalleryBindingWait(int ms) {
    KTTestSupport::waitUntil([] { return false; }, ms);
    QApplication::processEvents();
}

QWidget* ovenGalleryManual(const QString& file) {
    // The engine's sandbox refuses to start under the root user that CI runs as.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    auto* page = new KODeviceSpecificationsController;
    page->setUrl(
        QUrl::fromLocalFile(KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/") + file)
            .toString());
    return ovenGalleryBindingWindow(page);
}
} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-start-page-video"),
    [] { return ovenGalleryBindingWindow(new KOBindPreviewViewController); },
    [](QWidget*) { ovenGalleryBindingWait(1500); });

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-manual-html"), [] { return ovenGalleryManual(QStringLiteral("manual.html")); },
    [](QWidget*) { ovenGalleryBindingWait(4000); });

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-manual-pdf"),
    [] { return ovenGalleryManual(QStringLiteral("KO-A2-Manual.pdf")); },
    [](QWidget*) { ovenGalleryBindingWait(5000); });
