/*
 * Builds the start page for binding an oven: three panels side by side in a paging scroll view,
 * with the dots, the bind button and the sign-out pill fixed over the page. viewsLayout makes the
 * views once, and layoutViews gives them their places, then and on later layout passes. Scrolling
 * feeds the page number to the dots. The end of the first video starts the second, which loops in
 * the same panel. The bind button asks the camera access object before it pushes the scan page,
 * and signing out goes through an alert whose callback holds the page weakly.
 */
#include "binding/KOBindPreviewViewController.h"

#include "KTKeyboard.h"

#include "binding/KOCameraAccess.h"
#include "binding/KODeviceScanViewController.h"
#include "media/KOLiveStreamPlayer.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOShellPresenter.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPaths.h>
#include <KTPhoneProfile.h>
#include <KTScrollView.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <cmath>

namespace {
// Three dots, the current one orange.
class PageDots : public QWidget {
public:
    explicit PageDots(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setCurrent(int page) {
        m_current = page;
        update();
    }

protected:
    // The row is 39 wide (three dots of 7, two gaps of 9); in the 200-wide control that
    // layoutViews gives it, the first dot starts at x = 80.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int dot = 7;
        const int gap = 9;
        const int total = 3 * dot + 2 * gap;
        int x = (width() - total) / 2;
        for (int i = 0; i < 3; ++i, x += dot + gap) {
            p.setPen(Qt::NoPen);
            p.setBrush(i == m_current ? QColor(0xFF, 0x3F, 0x00) : QColor(0xED, 0xED, 0xED));
            p.drawEllipse(QRectF(x, (height() - dot) / 2.0, dot, dot));
        }
    }

private:
    int m_current = 0;
};

// The code becomes part of picture and video names, so an empty one is replaced; otherwise a name
// such as bindImage_01_ would be looked up.
QString currentLanguage() {
    const QString lang = KTLocalization::currentLanguage();
    return lang.isEmpty() ? QStringLiteral("zh_CN") : lang;
}
} // namespace

// Delegates with the phone's own camera access and frame source; both are stored and first used
// when the bind button is pressed.
KOBindPreviewViewController::KOBindPreviewViewController(QObject* parent)
    : KOBindPreviewViewController(std::make_shared<KODeviceCameraAccess>(), &KOScanFrameSource::create,
                                  parent) {}

KOBindPreviewViewController::KOBindPreviewViewController(std::shared_ptr<KOCameraAccess> camera,
                                                         KOScanFrameSource::Factory frameSources,
                                                         QObject* parent)
    : KTViewController(parent), m_camera(std::move(camera)), m_frameSources(std::move(frameSources)) {}

void KOBindPreviewViewController::viewDidLoad() {
    viewsLayout();
    setPrefersNavigationBarHidden(true);
}

// Sizes are left to the layoutViews call at the end, which uses the buttons, the sheet and the
// dots directly, so a new view has to be made before that call.
void KOBindPreviewViewController::viewsLayout() {
    view()->setObjectName(QStringLiteral("bindPreviewPage"));
    view()->setStyleSheet(QStringLiteral("#bindPreviewPage { background: white; }"));

    m_contentScrollView = new KTScrollView(view());
    m_contentScrollView->setObjectName(QStringLiteral("guideScrollView"));
    m_contentScrollView->setPagingEnabled(true);
    m_contentScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentScrollView->setFrameShape(QFrame::NoFrame);
    m_pageContent = new QWidget;
    m_pageContent->setObjectName(QStringLiteral("guideContent"));
    m_pageContent->setStyleSheet(QStringLiteral("#guideContent { background: white; }"));
    m_contentScrollView->setWidget(m_pageContent);
    connect(m_contentScrollView, &KTScrollView::didScroll, this, [this](QPointF) { scrollViewDidScroll(); });

    const QString lang = currentLanguage();
    const QStringList titles{QStringLiteral("扫码绑定"), QStringLiteral("多功能智能烤箱"),
                             QStringLiteral("手机APP联动操控")};
    const QStringList descriptions{
        QStringLiteral("请点击烤箱屏幕上的“远程连接”按钮，并点击下方的“扫码绑定”扫描屏幕上的二维码进行添加"),
        QStringLiteral("烤箱，吐司机，脱水机，空气炸锅，炖锅，烤炉和保温抽屉为一体的多功能智能烤箱"),
        QStringLiteral(
            "一键APP开启智能烘焙，通过手机查看摄像头画面，实时掌握烤箱内食物状态，智能提醒烹饪进度")};
    // The second panel's picture carries a language code; a language without a picture of its own
    // gets the Chinese one.
    QString firstPicture = QStringLiteral("bindImage_01_%1").arg(lang);
    if (!KTImage::exists(firstPicture))
        firstPicture = QStringLiteral("bindImage_01_zh_CN");
    const QStringList pictures{QStringLiteral("bindImage_guide"), firstPicture,
                               QStringLiteral("bindImage_02")};
    // True when the status bar is higher than 20 (20 + 44 = 64 is not enough). layoutViews repeats
    // the test and the two must agree: the cards are made here, and the places that go with them
    // are chosen there.
    const bool tall = KTPhoneProfile::current().statusBarHeight + 44 > 64;
    for (int i = 0; i < 3; ++i) {
        // On a phone with a 20-pt status bar the texts sit in white cards over the panels' foot.
        if (!tall) {
            auto* card = new QWidget(m_pageContent);
            card->setObjectName(QStringLiteral("guideCard%1").arg(i));
            card->setAttribute(Qt::WA_StyledBackground);
            card->setStyleSheet(QStringLiteral("background: white;"));
            m_cards.append(card);
        }
        auto* panel = new QLabel(m_pageContent);
        panel->setObjectName(QStringLiteral("guidePanel%1").arg(i));
        panel->setScaledContents(true);
        // The name is kept on the label because layoutViews loads the picture anew at the panel's
        // current size.
        panel->setProperty("pictureName", pictures.at(i));
        if (i == 0)
            panel->setStyleSheet(QStringLiteral("background: #F4F4F4;"));
        m_panels.append(panel);
        auto* title = new QLabel(KOLocalized(titles.at(i)), m_pageContent);
        title->setObjectName(QStringLiteral("guideTitle%1").arg(i));
        title->setFont(KTFont::medium(21));
        title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        m_titles.append(title);
        auto* description = new QLabel(KOLocalized(descriptions.at(i)), m_pageContent);
        description->setObjectName(QStringLiteral("guideDescription%1").arg(i));
        description->setFont(KTFont::regular(14));
        description->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        m_descriptions.append(description);
    }

    // The cards lie over the lower part of their panels, the texts over the cards.
    for (QWidget* card : std::as_const(m_cards))
        card->raise();
    for (int i = 0; i < 3; ++i) {
        m_titles[i]->raise();
        m_descriptions[i]->raise();
    }

    // Panel 0 plays the two guide videos, the second hidden until the first has ended.
    for (int n = 1; n <= 2; ++n) {
        const QString path = guideVideoPath(n, lang);
        // With no video the player is still made, around an empty URL, so the steps below are the
        // same whatever the resources hold.
        KOLiveStreamPlayer* player = KOLiveStreamPlayer::create(
            KOLivePlayerKindOnDemand, path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path),
            KOLiveStreamOptions::defaultOptions());
        player->setParent(this);
        // The first video must not loop: its completion is what brings in the second.
        player->setLoopPlayback(n == 2);
        player->setBackgroundPlayback(true);
        // Inside the first panel the video scrolls away with it and lies over its picture.
        player->view()->setParent(m_panels.first());
        player->view()->setObjectName(QStringLiteral("guideVideo%1").arg(n));
        player->view()->setAttribute(Qt::WA_TransparentForMouseEvents);
        (n == 1 ? m_player1 : m_player2) = player;
    }
    m_player2->view()->hide();
    m_player1->view()->show();
    connect(m_player1, &KOLiveStreamPlayer::statusChanged, this, [this](KOLivePlayerStatus status) {
        if (status == KOLivePlayerStatusCompleted)
            playbackFinished();
    });
    // Started after the connection above, so that its end cannot be missed.
    m_player1->play();

    m_sheetEdge = new QWidget(view());
    m_sheetEdge->setObjectName(QStringLiteral("sheetEdge"));
    // The strip overlaps the scroll view; letting the mouse through keeps swipes that start on it
    // working.
    m_sheetEdge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sheetEdge->setAttribute(Qt::WA_StyledBackground);
    m_sheetEdge->setStyleSheet(QStringLiteral("#sheetEdge { background: white; }"));
    m_sheetShadow = new QLabel(m_sheetEdge);
    m_sheetShadow->setObjectName(QStringLiteral("sheetShadow"));
    m_sheetShadow->setScaledContents(true);
    m_sheetShadow->setStyleSheet(QStringLiteral("background: transparent;"));

    m_bindingBtn = new QPushButton(KOLocalized(QStringLiteral("扫码绑定")), view());
    m_bindingBtn->setObjectName(QStringLiteral("bindingBtn"));
    m_bindingBtn->setFont(KTFont::regular(18));
    m_bindingBtn->setCursor(Qt::PointingHandCursor);
    m_bindingBtn->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #FF3F00; border: none; border-radius: 12px; }"));
    connect(m_bindingBtn, &QPushButton::clicked, this, [this] { bindingBtnHandel(); });

    m_pageControl = new PageDots(view());
    m_pageControl->setObjectName(QStringLiteral("guidePageControl"));

    m_logoutBtn = new QPushButton(KOLocalized(QStringLiteral("退出登录")), view());
    m_logoutBtn->setObjectName(QStringLiteral("logoutBtn"));
    m_logoutBtn->setFont(KTFont::regular(13));
    m_logoutBtn->setCursor(Qt::PointingHandCursor);
    m_logoutBtn->setStyleSheet(QStringLiteral("QPushButton { color: #D8DBE5; background: rgba(0, 0, 0, 128); "
                                              "border: none; border-radius: 17px; }"));
    connect(m_logoutBtn, &QPushButton::clicked, this, [this] { clickLoginoutBtn(); });
    // "退出登录" is first in reading order, but nobody comes here for it: the keyboard starts on
    // the guide.
    KTKeyboard::setFirstFocus(m_contentScrollView);
    layoutViews();
}

void KOBindPreviewViewController::viewDidLayoutSubviews() {
    layoutViews();
}

void KOBindPreviewViewController::layoutViews() {
    // There is nothing to place until viewsLayout has made the views.
    if (!m_contentScrollView)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // The phone's size stands in while the view has none of its own, so the first layout does not
    // work with a width of 0.
    const int W = view()->width() > 0 ? view()->width() : phone.width;
    const int Hview = view()->height() > 0 ? view()->height() : phone.height;
    // A panel keeps the shape 375 by 450: at a width of 414 it is 496.8 high, rounded up to 497.
    const int H = int(std::ceil(float(W) / 375.0f * 450.0f));
    const bool tall = phone.statusBarHeight + 44 > 64;
    const int bottomInset = phone.safeArea.bottom();

    // At 375 wide this is 450 + 168 = 618 on a tall phone and 450 + 75 = 525 otherwise. In the
    // second case the card starts at 342 and is 183 high, so it ends at 525 too, at the foot of
    // the scrolling area.
    const int areaHeight = int(W * 1.2 + (tall ? 168 : 75));
    m_contentScrollView->setGeometry(0, 0, W, areaHeight);
    m_pageContent->setFixedSize(3 * W, areaHeight);
    const int cardHeight = int(std::ceil(W / 375.0 * 183));
    for (int i = 0; i < 3; ++i) {
        m_panels[i]->setGeometry(W * i, 0, W, H);
        const QString name = m_panels[i]->property("pictureName").toString();
        m_panels[i]->setPixmap(KTImage::named(name, QSize(W, H)));
        int titleTop;
        // At 375 wide the title starts at 475, 25 below the panel, or at 366, 24 into the card.
        if (tall) {
            titleTop = H + int(std::ceil(W / 375.0 * 25));
        } else {
            titleTop = int(W * 0.912) + 24;
        }
        // Longer translations wrap and grow downwards, and the description starts 20 below the
        // title's actual height. The minimum also covers an answer of -1, Qt's sign that the
        // height does not depend on the width.
        const int titleHeight = std::max(30, m_titles[i]->heightForWidth(W - 40));
        m_titles[i]->setGeometry(W * i + 20, titleTop, W - 40, titleHeight);
        const int descHeight = std::max(20, m_descriptions[i]->heightForWidth(W - 56));
        m_descriptions[i]->setGeometry(W * i + 28, titleTop + titleHeight + 20, W - 56, descHeight);
        // On a tall phone the list is empty and value() gives null.
        if (QWidget* card = m_cards.value(i))
            card->setGeometry(W * i, int(W * 0.912), W, cardHeight);
    }
    for (KOLiveStreamPlayer* player : {m_player1, m_player2}) {
        if (player)
            player->view()->setGeometry(0, 0, W, H);
    }
    // The strip is 48 high and centred on the edge it covers: at 375 wide it starts at 426 for a
    // panel ending at 450, or at 318 for a card starting at 342.
    const int sheetTop = tall ? H - 24 : int(W * 0.912) - 24;
    m_sheetEdge->setGeometry(0, sheetTop, W, 48);
    // The shadow strip's lower half shows inside the sheet; the sheet's top corners are round.
    m_sheetShadow->setGeometry(0, 24 - 48, W, 48);
    m_sheetShadow->setPixmap(KTImage::named(QStringLiteral("common_img_shadow"), QSize(W, 48)));
    QPainterPath outline;
    // The outline is 24 taller than the strip, so its round bottom corners fall outside and just
    // the top ones are cut. The mask clips the shadow label too, as that is a child of the strip.
    outline.addRoundedRect(QRectF(0, 0, W, 48 + 24), 24, 24);
    m_sheetEdge->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    // On a page 667 high, with no bottom inset and a status bar of 20, the button spans 596 to 651
    // and the dots 566 to 576. An inset lifts the button's foot to 50 above the page's.
    const int buttonBottom = Hview - (bottomInset > 0 ? 50 : 16);
    m_bindingBtn->setGeometry(16, buttonBottom - 55, W - 32, 55);
    m_pageControl->setGeometry((W - 200) / 2, buttonBottom - 55 - (tall ? 26 : 20) - 10, 200, 10);
    // 76 wide, as its Chinese title needs; a longer title ("Cerrar sesión") widens the pill to the
    // left, with the room the Chinese one keeps at its ends.
    const int logoutWidth =
        std::max(76, QFontMetrics(m_logoutBtn->font()).horizontalAdvance(m_logoutBtn->text()) + 24);
    m_logoutBtn->setGeometry(W - 16 - logoutWidth, phone.statusBarHeight + 10, logoutWidth, 35);
    m_logoutBtn->raise();
}

void KOBindPreviewViewController::scrollViewDidScroll() {
    const int W = view()->width() > 0 ? view()->width() : KTPhoneProfile::current().width;
    // Cutting the fraction means the next dot lights when its page is fully in: at 375 wide an
    // offset of 374 is page 0 and 375 is page 1, while on the way back 749 is already page 1. The
    // clamp keeps the number within the three panels when the scroll goes past an end.
    const int page = std::clamp(int(m_contentScrollView->contentOffset().x() / W), 0, 2);
    // The scroll signal is connected before the dots are made; at page 0 this return comes first,
    // so a signal during the set-up does not reach them.
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    // viewsLayout makes this widget as a PageDots, so the cast holds; the member is a plain
    // QWidget because that class is local to this file.
    static_cast<PageDots*>(m_pageControl)->setCurrent(page);
}

// Looks for the built-in video in the wanted language, then in English, and returns the path of
// its copy on disk. For 1 and zh_CN the name ends in 1_zh_CN.mp4. When the language is en_US
// itself, the second round merely repeats the first.
QString KOBindPreviewViewController::guideVideoPath(int n, const QString& lang) {
    for (const QString& code : {lang, QStringLiteral("en_US")}) {
        const QString name = QStringLiteral("引导页手机绑定%1_%2.mp4").arg(n).arg(code);
        QFile resource(QStringLiteral(":/videos/") + name);
        if (!resource.exists())
            continue;
        // The player reads files, not the app's built-in resources: the video is copied out once
        // (again when the built-in one has changed size).
        const QString folder = KTPaths::caches() + QStringLiteral("/guide");
        KTPaths::makePrivatePath(folder);
        const QString target = folder + QLatin1Char('/') + name;
        // QFileInfo gives size 0 for a missing file, so a first copy and an outdated one take the
        // same way.
        if (QFileInfo(target).size() != resource.size()) {
            // QSaveFile writes to a temporary file and puts it in place on commit, so a failed
            // copy leaves the earlier one whole and a half-written video does not get the final
            // name.
            QSaveFile out(target);
            // The steps run left to right and stop at the first failure: both files must be open
            // before the write, and the commit comes last. A failure returns an empty path without
            // trying English.
            if (!resource.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
                !KTPaths::makePrivate(out) || out.write(resource.readAll()) != resource.size() ||
                !out.commit())
                return QString();
        }
        return target;
    }
    return QString();
}

// The first video's view is not hidden; both fill the panel, so raising the second covers it.
void KOBindPreviewViewController::playbackFinished() {
    m_player2->view()->show();
    m_player2->view()->raise();
    m_player2->play();
}

void KOBindPreviewViewController::bindingBtnHandel() {
    const bool hasCamera = m_camera->hasCamera();
    // Permission matters only where a camera exists. Without one the settings alert would send the
    // user to a switch that cannot help, so that case falls through to the tip below.
    if (hasCamera && !m_camera->canUseCamera()) {
        KOShellPresenter::shared().showSettingsAlert(
            QString(), KOLocalized(QStringLiteral("相机权限未开启，请进入“设置-隐私-相机”中开启相机权限")),
            KOLocalized(QStringLiteral("去开启")));
        return;
    }
    if (!hasCamera) {
        KOShellPresenter::shared().showTips(KOLocalized(QStringLiteral("没有摄像头或摄像头不可用")));
        return;
    }
    // The factory is passed on without being moved from, so a later press can open another scan
    // page. Outside a navigation controller the press does nothing more.
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(new KODeviceScanViewController(m_frameSources), true);
}

void KOBindPreviewViewController::clickLoginoutBtn() {
    // The alert can outlast the page, so its callback holds the page weakly and does not sign out
    // once the page is gone.
    QPointer<KOBindPreviewViewController> weak(this);
    KOShellPresenter::shared().showSmartOvenAlert(
        KOLocalized(QStringLiteral("是否确定退出登录？")), true, QString(),
        KOLocalized(QStringLiteral("取消")), {}, KOLocalized(QStringLiteral("确定")), [weak] {
            if (!weak)
                return;
            KPTipsUtil::showMaskHUDWithMessage(QString(), weak->view());
            // The page is checked again when the answer comes, since signing out can rebuild the
            // root screen and take the page away in the meantime.
            KOLoginModViewModel::signOut([weak] {
                if (weak)
                    KPTipsUtil::hideHUDWithView(weak->view());
            });
        });
}
