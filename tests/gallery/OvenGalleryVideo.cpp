// The oven tab's camera page: waiting for the picture, playing the testbed camera's test picture,
// and stopped on its last picture with the play button.

#include "Gallery.h"
#include "TestCamera.h"
#include "TestSupport.h"

#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"

#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

#include <QApplication>

namespace {

// One camera for the two items that play; started by the first, stopped by the last.
std::unique_ptr<TestCamera>& ovenGalleryCamera() {
    static std::unique_ptr<TestCamera> camera;
    return camera;
}

QString ovenGalleryCameraUrl() {
    auto& camera = ovenGalleryCamera();
    if (!camera) {
        camera = std::make_unique<TestCamera>();
        QString why;
        if (!camera->start(QStringLiteral("gallery"), &why)) {
            qWarning("gallery camera: %s", qPrintable(why));
            camera.reset();
            return QString();
        }
    }
    return camera->url();
}

KOVideoView* ovenGalleryVideoView() {
    // The player runs on real time here: it waits for real frames.
    KTScheduler::install(nullptr);
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    auto* view = new KOVideoView;
    view->setStyleSheet(QStringLiteral("KOVideoView { background: #F7F7F7; }"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->resize(phone.width, phone.height - phone.topBarsHeight() - phone.tabBarTotalHeight());
    return view;
}

void ovenGalleryWaitForPicture(QWidget* w) {
    auto* view = static_cast<KOVideoView*>(w);
    KOVeskPlayerController* page = view->playerVc();
    if (!page || !page->player())
        return;
    KTTestSupport::waitUntil([page] { return page->thumbImageView()->isHidden(); });
    // A few frames more than the first.
    KTTestSupport::waitUntil([] { return false; }, 600);
}

} // namespace

KORVEL_GALLERY_ITEM("oven-video-waiting", [] {
    KOVideoView* view = ovenGalleryVideoView();
    view->showWaiting();
    return view;
});

KORVEL_GALLERY_ITEM(
    "oven-video-playing",
    [] {
        KOVideoView* view = ovenGalleryVideoView();
        view->setVideoPullUrl(ovenGalleryCameraUrl());
        return view;
    },
    ovenGalleryWaitForPicture);

KORVEL_GALLERY_ITEM(
    "oven-video-stopped",
    [] {
        KOVideoView* view = ovenGalleryVideoView();
        view->setVideoPullUrl(ovenGalleryCameraUrl());
        return view;
    },
    [](QWidget* w) {
        ovenGalleryWaitForPicture(w);
        auto* view = static_cast<KOVideoView*>(w);
        view->closeVideo();
        QApplication::processEvents();
        ovenGalleryCamera().reset();
    });
