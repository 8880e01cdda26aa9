// One whole app as a program of its own, for tests that need two of them on one oven (two phones,
// two accounts): the app put together as the program puts it (KOAppComposition), with its own
// settings and secrets under the HOME it is given, on the offscreen screen, against the server
// the environment names (the testbed). It takes one command a line on stdin and answers each
// with "ok <command> [value]" or "fail <command> <why>"; what its screen shows goes to stdout as
// it changes:
//   screen page=<oven tab page, -1 off the oven tab> playing=<0|1> picture=<0|1> frame=<0|1>
//          waiting=<0|1> playbutton=<0|1> ball=<0|1> viewer=<the oven's camera viewer>
//   toast <text>                 each tip as it comes on screen
// picture: a live camera picture is on the camera page; frame: a still picture of a stream is on
// it while nothing plays (a stream's last frame); waiting: the waiting look's spinner; ball: the
// floating cooking ball is on screen.
// Commands:
//   signin <phone>               a text-message code sign-in, as the sign-in page does it
//   bind <QR text>               binds the oven by the text of a QR code (the oven's or a
//                                sharing code), then "完成": the tabs are built again
//   share <oven id>              answers the text of the oven's sharing code
//   oven                         the oven tab, once the device link carries the oven's shadow
//   bake                         a bake at 180 from the modes tab's mode page
//   open video | close video     taps the oven tab's "视频" or "烹饪" title
//   tab <index>                  the tab bar's tab at the index (0 "菜谱" ... 3 "我的") in front
//   unbind                       unbinds the oven as the device information page does
//   language <code>              the language page's change (zh_CN, en_US, ...)
//   warn <text>                  writes the text through Qt's message handler as a warning, as
//                                Qt and the libraries write their own lines
//   quit
#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceQrText.h"
#include "binding/KODeviceShareModel.h"
#include "binding/KOQrDecoder.h"
#include "cooking/KOSuspendEntrance.h"
#include "devicelink/KRVMqttMsgService.h"
#include "media/KOLiveStreamView.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlViewController.h"
#include "oven/KOVideoView.h"
#include "program/KOAppComposition.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOServerEnvironment.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"
#include "shell/AppDelegate.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOActivityIndicatorView.h"
#include "widgets/KOButton.h"

#include "TestSupport.h"
#include "TestTips.h"
#include "TestbedSignIn.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTAppExit.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

void say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs the event loop until pred holds or the common deadline of a wait on a real part has passed
// (the testbed's parts are real, and a loaded machine answers late).
bool waitFor(const std::function<bool()>& pred, int timeoutMs = KTTestSupport::realPartDeadlineMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

KPNetworkResponse sendRequest(const std::shared_ptr<KPNetworkRequest>& request) {
    std::optional<KPNetworkResponse> result;
    KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
    waitFor([&] { return result.has_value(); });
    return result.value_or(KPNetworkResponse());
}

bool loadUser() {
    std::optional<bool> ok;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool success, bool, bool, const QString&, const QString&) { ok = success; });
    return waitFor([&] { return ok.has_value(); }) && *ok;
}

KOTabBarController* tabs() {
    KTWindow* window = AppDelegate::shared()->window();
    return window ? qobject_cast<KOTabBarController*>(window->rootViewController()) : nullptr;
}

KOControlViewController* ovenPage() {
    KOTabBarController* bar = tabs();
    auto* nav =
        bar ? qobject_cast<KTNavigationController*>(bar->viewControllers().value(TabIndexOven)) : nullptr;
    return nav ? qobject_cast<KOControlViewController*>(nav->rootViewController()) : nullptr;
}

void tapTitle(KOCategoryTitleView* bar, int index) {
    const QPointF at = bar->cellRect(index).center();
    const QPointF global = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

class OvenAppDriver : public QObject {
public:
    OvenAppDriver() : m_input(0, QSocketNotifier::Read) {
        connect(&m_input, &QSocketNotifier::activated, this, [this] { readCommand(); });
        connect(&m_look, &QTimer::timeout, this, [this] { lookAtTheScreen(); });
        m_look.start(50);
        // The one-time note about the probe is this person's business, not the test's.
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
    }

private:
    void readCommand() {
        std::string line;
        if (!std::getline(std::cin, line)) {
            m_input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromStdString(line).trimmed();
        if (command.isEmpty())
            return;
        // A command runs to its end before the next is read.
        m_input.setEnabled(false);
        const QString name = command.section(QLatin1Char(' '), 0, 0);
        const QString rest = command.section(QLatin1Char(' '), 1);
        QString value;
        const QString why = run(name, rest, &value);
        if (why.isEmpty())
            say(QStringLiteral("ok %1%2").arg(name, value.isEmpty() ? QString() : QLatin1Char(' ') + value));
        else
            say(QStringLiteral("fail %1 %2").arg(name, why));
        lookAtTheScreen();
        m_input.setEnabled(true);
    }

    // Empty when the command did what it says, else why not.
    QString run(const QString& name, const QString& rest, QString* value) {
        if (name == QLatin1String("signin"))
            return signIn(rest, value);
        if (name == QLatin1String("bind"))
            return bind(rest);
        if (name == QLatin1String("share"))
            return share(rest, value);
        if (name == QLatin1String("oven"))
            return showOvenTab();
        if (name == QLatin1String("bake"))
            return bake();
        if (name == QLatin1String("open") || name == QLatin1String("close")) {
            KOControlViewController* page = ovenPage();
            if (!page || !page->categoryView()->isVisible())
                return QStringLiteral("no oven tab titles");
            tapTitle(page->categoryView(), name == QLatin1String("open") ? 2 : 0);
            return QString();
        }
        if (name == QLatin1String("tab")) {
            KOTabBarController* bar = tabs();
            bool ok = false;
            const int index = rest.toInt(&ok);
            if (!bar || !ok || index < 0 || index >= bar->viewControllers().size())
                return QStringLiteral("no such tab");
            bar->setSelectedIndex(index);
            return QString();
        }
        if (name == QLatin1String("unbind"))
            return unbind();
        if (name == QLatin1String("language")) {
            KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), rest);
            KOShellPresenter::shared().updateAPPLanguage();
            return QString();
        }
        if (name == QLatin1String("warn")) {
            qWarning().noquote() << rest;
            return QString();
        }
        if (name == QLatin1String("quit")) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return QString();
        }
        return QStringLiteral("unknown command");
    }

    QString signIn(const QString& phone, QString* memberId) {
        KPNetworkResponse answer;
        if (!signInWithTestbedCode(phone, sendRequest, &answer))
            return QStringLiteral("sign-in refused: ") + answer.message();
        if (!loadUser() || !KOUserInfo::isLogin())
            return QStringLiteral("no account");
        KOShellPresenter::shared().updateRootViewController();
        *memberId = KOUserInfo::userInfo()->member_id();
        return QString();
    }

    QString bind(const QString& qrText) {
        bool keyOk = false;
        const QJsonValue key = KODeviceQrText::bindingKey(qrText, &keyOk);
        if (!keyOk)
            return QStringLiteral("not a binding code");
        std::optional<bool> bound;
        KOLoginModViewModel::bindDevice(
            key, [&](bool s, qint64, const QJsonValue&, const QString&) { bound = s; });
        if (!waitFor([&] { return bound.has_value(); }) || !*bound)
            return QStringLiteral("binding refused");
        if (!loadUser())
            return QStringLiteral("no account after binding");
        KOShellPresenter::shared().updateRootViewController();
        return tabs() ? QString() : QStringLiteral("no tabs after binding");
    }

    QString share(const QString& did, QString* text) {
        auto request = std::make_shared<KODeviceShareModel>();
        request->setDid(did);
        request->setNormalParams(QJsonObject{{"did", did}});
        const KPNetworkResponse answer = sendRequest(request);
        const QStringList codes = KOQrDecoder::decode(KODeviceShareModel::decodeBinary(
            answer.data().toObject().value(QStringLiteral("binary")).toString()));
        if (codes.size() != 1)
            return QStringLiteral("no sharing code");
        *text =
            QString::fromUtf8(QJsonDocument::fromJson(codes.first().toUtf8()).toJson(QJsonDocument::Compact));
        return QString();
    }

    QString showOvenTab() {
        KOTabBarController* bar = tabs();
        if (!bar)
            return QStringLiteral("no tabs");
        bar->setSelectedIndex(TabIndexOven);
        KRVMqttMsgService* gateway = KRVMqttMsgService::share();
        if (!waitFor(
                [&] { return gateway->isConnectedSucc() && !gateway->smartOvenShadow().value().isNull(); }))
            return QStringLiteral("no shadow on the link");
        return QString();
    }

    QString bake() {
        KOTabBarController* bar = tabs();
        auto* modesNav =
            bar ? qobject_cast<KTNavigationController*>(bar->viewControllers().value(TabIndexModes))
                : nullptr;
        if (!modesNav)
            return QStringLiteral("no modes tab");
        if (!m_catalogue.setSelectedModeByModeId(QStringLiteral("8")))
            return QStringLiteral("no bake mode");
        m_catalogue.curSelectedViewModel()
            ->getModeSetViewModelByType(ModeSetTypeTemperature)
            ->updateCurrentValue(QStringLiteral("180"));
        bar->setSelectedIndex(TabIndexModes);
        auto* modePage = new KOQuilOvenFunController;
        modePage->setViewModel(&m_catalogue);
        modesNav->pushViewController(modePage, false);
        modePage->commitBtn()->click();
        // The oven tab takes over once the oven reports the programme.
        KOControlViewController* page = ovenPage();
        if (!page || !waitFor([&] {
                const auto status = page->controlViewModel()->recipeCookingStatusValue.value();
                return status && *status != 0;
            }))
            return QStringLiteral("the oven did not start");
        modesNav->popToRootViewController(false);
        bar->setSelectedIndex(TabIndexOven);
        return QString();
    }

    QString unbind() {
        const auto device = KOUserInfo::userInfo()->deviceModel();
        if (!device)
            return QStringLiteral("no oven");
        KODeviceMenuViewModel viewModel;
        std::optional<bool> done;
        KTDisposeBag bag;
        bag += viewModel.unbindCommand().values().subscribe([&](const QVariant&) {
            done = true;
            KOUserInfo::userInfo()->clearDeviceModel(
                [] { KOShellPresenter::shared().updateRootViewController(); });
        });
        bag += viewModel.unbindCommand().errors().subscribe([&](const KTError&) { done = false; });
        if (!viewModel.unbindCommand().execute({device->did(), KOUserInfo::userInfo()->member_id()}))
            return QStringLiteral("refused");
        if (!waitFor([&] { return done.has_value(); }) || !*done)
            return QStringLiteral("not unbound");
        return QString();
    }

    void lookAtTheScreen() {
        const QList<TipRecorder::Tip>& tips = m_tips.tips();
        while (m_toldTips < tips.size() && !tips[m_toldTips].text.isEmpty())
            say(QStringLiteral("toast ") + tips[m_toldTips++].text);
        const QString screen = screenLine();
        if (screen != m_lastScreen) {
            m_lastScreen = screen;
            say(screen);
        }
    }

    static QString screenLine() {
        KOControlViewController* page = ovenPage();
        KOTabBarController* bar = tabs();
        const bool onOvenTab =
            page && bar && bar->selectedIndex() == TabIndexOven && page->view()->isVisible();
        KOVideoView* video = page ? page->videoView() : nullptr;
        KOVeskPlayerController* player = video ? video->playerVc() : nullptr;
        const bool shown = onOvenTab && page->selectedIndex() == 2 && player && player->view()->isVisible();
        const bool playing = video && video->isPlaying();
        const bool picture = shown && player->player() &&
                             player->player()->status() == KOLivePlayerStatusPlaying &&
                             player->thumbImageView()->isHidden();
        // A still picture of a stream: the player's last frame on show while nothing plays.
        const auto* streamView = shown && player->player()
                                     ? qobject_cast<const KOLiveStreamView*>(player->player()->view())
                                     : nullptr;
        const bool frame = streamView && !playing && streamView->isVisible() &&
                           !streamView->currentFrame().isNull() && player->thumbImageView()->isHidden();
        const bool waiting = shown && player->loadingView()->isAnimating();
        const bool playButton = shown && player->playButton()->isVisible();
        const bool ball = KOSuspendEntrance::ko_shareEntrance()->isBallShown();
        const QString viewer =
            page ? page->controlViewModel()->pullLiveUserValue.value().value_or(QString()) : QString();
        return QStringLiteral("screen page=%1 playing=%2 picture=%3 frame=%4 waiting=%5 playbutton=%6 "
                              "ball=%7 viewer=%8")
            .arg(onOvenTab ? page->selectedIndex() : -1)
            .arg(int(playing))
            .arg(int(picture))
            .arg(int(frame))
            .arg(int(waiting))
            .arg(int(playButton))
            .arg(int(ball))
            .arg(viewer);
    }

    QSocketNotifier m_input;
    QTimer m_look;
    TipRecorder m_tips;
    qsizetype m_toldTips = 0;
    QString m_lastScreen;
    KOQuilOvenFunViewModel m_catalogue;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KTFont::loadSystemFontsInBackground();
    const KTAppExit::Scope endsWork;
    KOAppComposition::launch();
    {
        OvenAppDriver driver;
        say(QStringLiteral("ready"));
        QApplication::exec();
    }
    return 0;
}
