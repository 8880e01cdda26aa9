/*
 * Shows a picture another person can scan to share the bound oven, keeps it fresh, and lets the
 * oven be renamed on the same page. viewDidLoad() builds the widgets and subscribes to two
 * commands before viewWillAppear() starts the first fetch. Countdown, taps and the retry button
 * all go through getShareQrCode(), which stops the countdown; a successful answer draws the
 * picture and restarts it, while a failure leaves it stopped. A rename runs from
 * changeDeviceName() to its success handler, which updates the shared user info.
 */
#include "binding/KODeviceShareController.h"

#include "session/KOOvenDeviceModel.h"

#include "session/KOUserInfo.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTTextField.h>
#include <KTTextLimit.h>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr int kRefreshSeconds = 60;
constexpr qint64 kTapGapMs = 5000;
} // namespace

KODeviceShareController::KODeviceShareController(QObject* parent) : KOMineBaseController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// Read anew for each request, so a fetch or rename uses the oven bound at that moment. With no
// oven the id is empty, which the share command answers with an error.
QString KODeviceShareController::currentDid() const {
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    return oven ? oven->did() : QString();
}

void KODeviceShareController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("共享设备")));
    view()->setObjectName(QStringLiteral("deviceSharePage"));
    view()->setStyleSheet(QStringLiteral("#deviceSharePage { background: white; }"));

    m_deviceNameTextField = new KTTextField(view());
    m_deviceNameTextField->setObjectName(QStringLiteral("deviceNameTextField"));
    m_deviceNameTextField->setFont(KTFont::regular(16));
    m_deviceNameTextField->setTextColor(Qt::black);
    m_deviceNameTextField->setClearButtonWhileEditing(true);
    m_deviceNameTextField->setPlaceholder(KOLocalized(QStringLiteral("请输入设备名称")));
    m_deviceNameTextField->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    const QString saved = oven ? oven->custom_device_name() : QString();
    // The baseline changeDeviceName() compares with: the name in the form the field shows, not the
    // stored one.
    m_shownName = KOOvenDeviceModel::shownCustomName(saved);
    m_deviceNameTextField->setText(m_shownName);
    m_line = new QWidget(view());
    m_line->setStyleSheet(QStringLiteral("background: #F5F6F8;"));
    m_deviceNameLenthLabel = new QLabel(KOLocalized(QStringLiteral("最多16个字符")), view());
    m_deviceNameLenthLabel->setFont(KTFont::regular(14));
    m_deviceNameLenthLabel->setStyleSheet(QStringLiteral("color: #AFB3C1;"));

    m_codeView = new QLabel(view());
    m_codeView->setObjectName(QStringLiteral("shareCodeView"));
    m_codeView->setAlignment(Qt::AlignCenter);
    m_codeView->installEventFilter(this);
    m_codeView->setCursor(Qt::PointingHandCursor);
    // A tap on the code refreshes it: the keyboard reaches it and Return or Space taps it.
    m_codeView->setFocusPolicy(Qt::TabFocus);

    m_timeLabel = new QLabel(KOLocalized(QStringLiteral("点击二维码手动刷新")), view());
    m_timeLabel->setObjectName(QStringLiteral("shareTimeLabel"));
    m_timeLabel->setFont(KTFont::regular(14));
    m_timeLabel->setStyleSheet(QStringLiteral("color: #AFB3C1;"));
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel->setWordWrap(true);

    m_botTipLabel =
        new QLabel(KOLocalized(QStringLiteral("下载“科维尔”App扫描该二维码，分享使用吧！")), view());
    m_botTipLabel->setObjectName(QStringLiteral("shareBottomTip"));
    m_botTipLabel->setFont(KTFont::regular(14));
    m_botTipLabel->setStyleSheet(QStringLiteral("color: #AFB3C1;"));
    m_botTipLabel->setAlignment(Qt::AlignCenter);
    m_botTipLabel->setWordWrap(true);

    // The handlers that touch the page hold a weak pointer, since an answer can arrive after the
    // page is deleted.
    QPointer<KODeviceShareController> weak(this);
    m_bag.add(m_viewModel.deviceInfosCommand().values().subscribe([weak](const QImage& image) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->m_codeView);
        weak->m_codeImage = image;
        // The picture is fitted to the label's current width, so the label must be laid out first.
        // Fast scaling blends no pixels, which keeps the code's edges hard for a scanner.
        const int side = weak->m_codeView->width();
        weak->m_codeView->setPixmap(
            image.isNull()
                ? QPixmap()
                : QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation)));
        weak->failLabel()->hide();
        weak->m_timeLabel->show();
        weak->timerRefresh();
    }));
    m_bag.add(m_viewModel.deviceInfosCommand().errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        weak->failLabel()->show();
        // The button has the same geometry as m_codeView and must lie above it to take the taps.
        // The caption goes too, as it speaks of tapping the code.
        weak->failLabel()->raise();
        weak->m_timeLabel->hide();
        KPTipsUtil::showTipsClearOf(KOLocalized(error.domain), weak->view(), weak->codeBlock());
    }));
    m_bag.add(m_menuViewModel.renameCommand().values().subscribe([weak](const QVariant&) {
        if (!weak)
            return;
        // Beside the code, not over it: the person may be showing it to someone.
        KPTipsUtil::showTipsClearOf(KOLocalized(QStringLiteral("烤箱修改名称成功")), weak->view(),
                                    weak->codeBlock());
        const QString name = weak->m_deviceNameTextField->text();
        weak->m_shownName = name;
        KOUserInfo* info = KOUserInfo::userInfo();
        // The model gets the new name before cacheInfo() is handed the info, or the cached copy
        // would hold the old one. With no oven both are skipped, but m_changeBlock, if set, still
        // hears the name.
        if (info->deviceModel()) {
            info->deviceModel()->setCustom_device_name(name);
            KOUserInfo::cacheInfo(info);
        }
        if (weak->m_changeBlock)
            weak->m_changeBlock(name);
    }));
    m_bag.add(m_menuViewModel.renameCommand().errors().subscribe(
        [](const KTError& error) { KPTipsUtil::showErrorWithTips(KOLocalized(error.domain)); }));

    connect(m_deviceNameTextField, &QLineEdit::textChanged, this,
            [this](const QString& text) { textChanged(text); });
    connect(m_deviceNameTextField, &QLineEdit::returnPressed, this, [this] { changeDeviceName(); });
    setInitialFocus(m_deviceNameTextField);
    // The saved name was set before textChanged was connected, so its length is checked here by
    // hand.
    textChanged(m_deviceNameTextField->text());
    // Gives m_codeView its size before the HUD is laid over it and before the first picture is
    // scaled to its width.
    viewDidLayoutSubviews();
    KPTipsUtil::showHUDWithMessage(QString(), m_codeView);
}

void KODeviceShareController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (!m_codeView)
        return;
    const int w = view()->width();
    const double scale = w / 375.0;
    const int top = barHeight() + 20;
    m_deviceNameTextField->setGeometry(16, top, w - 32, 60);
    m_line->setGeometry(16, top + 59, w - 32, 1);
    // A line of the font's own height: a fixed one cut the letters' feet, deeper in some languages.
    m_deviceNameLenthLabel->setGeometry(16, top + 60 + 16, w - 32,
                                        m_deviceNameLenthLabel->fontMetrics().height());
    // The code and the gap above it grow with the page width. At w = 414 the scale is 1.104, so
    // side is 220 (220.8 cut down), the gap is 121 and the left edge is (414 - 220) / 2 = 97.
    const int side = int(200 * scale);
    const int codeTop = top + 60 + int(110 * scale);
    m_codeView->setGeometry((w - side) / 2, codeTop, side, side);
    if (m_failLabel) {
        m_failLabel->setGeometry(m_codeView->geometry());
        m_failTitle->setGeometry(failTitleRect());
    }
    m_timeLabel->setGeometry(16, codeTop + side + 20, w - 32, 16);
    const int bottom = view()->height() - KTPhoneProfile::current().safeArea.bottom() - 20;
    // The tip wraps, so its height depends on width and language. It is placed from the bottom up:
    // a second line moves the top edge higher and leaves the lower edge where it was.
    const int tipHeight = std::max(20, m_botTipLabel->heightForWidth(w - 32));
    m_botTipLabel->setGeometry(16, bottom - tipHeight, w - 32, tipHeight);
}

QList<const QWidget*> KODeviceShareController::codeBlock() const {
    return {m_codeView, m_failLabel, m_timeLabel};
}

// The failure's texts keep a margin inside the box in every language, wrapping where a line
// would reach its rounded edges.
QRect KODeviceShareController::failTitleRect() const {
    const int inset = 16;
    return m_failLabel ? m_failLabel->rect().adjusted(inset, inset, -inset, -inset) : QRect();
}

QPushButton* KODeviceShareController::failLabel() {
    if (!m_failLabel) {
        m_failLabel = new QPushButton(view());
        m_failLabel->setObjectName(QStringLiteral("shareFailButton"));
        m_failLabel->setStyleSheet(
            QStringLiteral("QPushButton { background: #F5F6F8; border: none; border-radius: 12px; }"));
        auto* title = new QLabel(m_failLabel);
        title->setObjectName(QStringLiteral("shareFailTitle"));
        title->setTextFormat(Qt::RichText);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // All four texts go into one arg() call, so a percent sign with a digit in a translation
        // is not taken for a further placeholder. Translations are escaped because the label reads
        // rich text.
        title->setText(
            QStringLiteral("<div style='line-height:150%;'><span style='font-family:\"%1\"; font-size:16px; "
                           "color:#AFB3C1;'>%2</span><br/>"
                           "<span style='font-family:\"%3\"; font-size:14px; color:#AFB3C1;'>%4</span></div>")
                .arg(KTFont::medium(16).family(),
                     KOLocalized(QStringLiteral("二维码加载失败")).toHtmlEscaped(),
                     KTFont::regular(14).family(),
                     KOLocalized(QStringLiteral("请检查网络连接")).toHtmlEscaped()));
        m_failTitle = title;
        m_failLabel->setGeometry(m_codeView->geometry());
        title->setGeometry(failTitleRect());
        m_failLabel->hide();
        connect(m_failLabel, &QPushButton::clicked, this, [this] { getShareQrCode(); });
    }
    return m_failLabel;
}

void KODeviceShareController::viewWillAppear(bool) {
    // On the first visit viewDidLoad() has already put up the HUD. Coming back fetches again, and
    // success restarts the countdown that viewWillDisappear() cancelled.
    m_viewModel.deviceInfosCommand().execute(currentDid());
}

void KODeviceShareController::viewWillDisappear(bool) {
    m_countdown.cancel();
    if (m_deviceNameTextField)
        m_deviceNameTextField->clearFocus();
}

bool KODeviceShareController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_codeView && event->type() == QEvent::MouseButtonRelease) {
        clickCodeView();
        return true;
    }
    return KOMineBaseController::eventFilter(watched, event);
}

void KODeviceShareController::getShareQrCode() {
    // Stopped first so that no tick starts a second fetch while this one runs. After a failure
    // nothing restarts it until a later fetch succeeds.
    m_countdown.cancel();
    QWidget* host =
        (m_failLabel && m_failLabel->isVisible()) ? static_cast<QWidget*>(m_failLabel) : m_codeView;
    KPTipsUtil::showHUDWithMessage(QString(), host);
    m_viewModel.deviceInfosCommand().execute(currentDid());
}

void KODeviceShareController::timerRefresh() {
    m_time = kRefreshSeconds;
    m_countdown.cancel();
    QPointer<KODeviceShareController> weak(this);
    m_countdown = KTScheduler::shared().every(
        1000,
        [weak] {
            if (!weak)
                return;
            // With m_time at 60 the first tick leaves 59 and the sixtieth leaves 0, which resets
            // it to 60 and fetches. That fetch cancels this countdown, and its success begins
            // another.
            if (--weak->m_time <= 0) {
                weak->m_time = kRefreshSeconds;
                weak->getShareQrCode();
            }
        },
        this);
}

void KODeviceShareController::clickCodeView() {
    const qint64 now = KTScheduler::shared().now();
    // Only a tap that passes moves m_clickDate, so ignored taps don't prolong the wait. After a
    // tap at 10000 ms, one at 15000 is ignored (5000 <= 5000) and one at 15001 fetches. The retry
    // button skips this gap.
    if (m_clickDate && now - *m_clickDate <= kTapGapMs)
        return;
    getShareQrCode();
    m_clickDate = now;
}

void KODeviceShareController::textChanged(const QString& text) {
    // setText() raises textChanged again, so this runs a second time with the shortened text,
    // which is within the limit and ends the chain.
    if (text.size() > KOOvenDeviceModel::CustomNameLimit) {
        m_deviceNameTextField->setText(KTTextLimit::truncated(text, KOOvenDeviceModel::CustomNameLimit));
        KPTipsUtil::showTipsClearOf(KOLocalized(QStringLiteral("限制16个字符")), view(), codeBlock());
    }
}

void KODeviceShareController::changeDeviceName() {
    m_deviceNameTextField->clearFocus();
    const QString name = m_deviceNameTextField->text();
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    // The default name is shown in its English form but stored as the oven gave it: the name as
    // first shown is no change, whatever form it was shown in.
    if (name.isEmpty() || name == m_shownName || (oven && name == oven->custom_device_name()))
        return;
    KPTipsUtil::showHUDWithMessage(QString(), view());
    // m_shownName and the model change only once the answer arrives, so a failed rename can be
    // sent again.
    m_menuViewModel.renameCommand().execute({currentDid(), name});
}
