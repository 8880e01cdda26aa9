// The oven tab's camera page when the cloud answers that another user is watching: the spinner
// stops and a tip says why.

#include "Gallery.h"
#include "TestSupport.h"

#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlLiveStream.h"
#include "oven/KOVideoView.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"

#include <KPNetworkResponse.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTViewController.h>

KORVEL_GALLERY_ITEM(
    "oven-video-someone-else-watching",
    [] {
        // The tip fades in on real time.
        KTScheduler::install(nullptr);
        const KTPhoneProfile& phone = KTPhoneProfile::current();
        auto* host = new QWidget;
        host->resize(phone.width, phone.height - phone.topBarsHeight() - phone.tabBarTotalHeight());
        // The page owns its view; the gallery deletes the view, and the page follows it.
        auto* page = new KTViewController;
        page->setView(host);
        QObject::connect(host, &QObject::destroyed, page, &QObject::deleteLater);
        auto* video = new KOVideoView(host);
        video->setStyleSheet(QStringLiteral("KOVideoView { background: #F7F7F7; }"));
        video->setAttribute(Qt::WA_StyledBackground);
        video->setGeometry(host->rect());
        video->setParentVc(page);

        auto* catalogue = new KOQuilOvenFunViewModel(page);
        catalogue->setVideoPullTransport([](const std::shared_ptr<KOQuilVideoPullRequest>&,
                                            std::function<void(const KPNetworkResponse&)> complete) {
            complete(KPNetworkResponse(1, KPNetworkURLRequest(),
                                       QByteArray(R"({"code":202,"msg":"其他用户正在观看直播","data":null})"),
                                       200, QString()));
            return KTDisposable();
        });
        auto* stream = new KOControlLiveStream(page, nullptr, catalogue, nullptr, video, page);
        stream->selectedIndex = [] { return 2; };
        catalogue->queryVideoPullUrlCommand().errors().subscribe(
            [stream](const KTError& error) { stream->addressRetry(error); }, stream);
        // The request is made for the current oven: one for the picture, the record's own put back.
        KOUserInfo* user = KOUserInfo::userInfo();
        const KOOvenDeviceModelPtr current = user->currDeviceModel();
        user->setCurrDeviceModel(
            KOOvenDeviceModel::fromDictionary({{"did", "KRV8A1C2E0001"}, {"device_status", 1}}));
        stream->videoViewSelected();
        user->setCurrDeviceModel(current);
        return host;
    },
    [](QWidget*) { KTTestSupport::waitUntil([] { return false; }, 500); });
