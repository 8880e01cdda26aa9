/*
 * Builds the fault page once, in viewDidLoad, from the code, title and image the opener set, then
 * listens for reasons to leave it. Shadows pass through updateSmartOvenShadow and closeTest to the
 * static rule in closesForShadow, while the network test and the back button go straight to
 * closePage. Every route ends in closePage, where m_closing lets a single pop through. Geometry is
 * kept apart from building: layoutParts works everything out again from the view's size, the phone
 * profile and the label texts, so it can run as often as the layout changes.
 */
#include "oven/KOErrorDetailViewController.h"

#include "devicelink/KRVMqttMsgService.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVDeviceStatus.h"
#include "widgets/KPTipsUtil.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTReachability.h>
#include <KTTapGestureRecognizer.h>
#include <KTUrlOpener.h>
#include <KTView.h>

#include <QUrl>

namespace {

const QColor kErrorDetailGrey(175, 179, 193);
const QColor kErrorDetailLink(29, 81, 243);
const QString kErrorDetailDefaultIcon = QStringLiteral("common_icon_fault");
constexpr int kErrorDetailHeaderHeight = 55;
constexpr int kErrorDetailIconSide = 165;
constexpr double kErrorDetailNumberTipSeconds = 3;

// Shared look of the body's labels. The parent owns the label, as usual in Qt, so no caller
// deletes it; text and geometry are left to buildBody and layoutParts. The top alignment suits
// lines stacked downwards, and the two phone lines override it with a plain centre.
KTLabel* koErrorDetailLabel(QWidget* parent, const QString& name, const QFont& font, const QColor& color,
                            int lines) {
    auto* label = new KTLabel(parent);
    label->setObjectName(name);
    label->setTextFont(font);
    label->setTextColor(color);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setNumberOfLines(lines);
    return label;
}

} // namespace

KOErrorDetailViewController::KOErrorDetailViewController(QObject* parent) : KTViewController(parent) {
    // The page draws its own header and back button in buildHeader, so a visible navigation bar
    // would give it a second one.
    setPrefersNavigationBarHidden(true);
}

KOErrorDetailViewController::~KOErrorDetailViewController() {
    // The token is set only in viewDidLoad, so a page destroyed before its view loaded has none to
    // remove.
    if (m_networkToken.isValid())
        KTNotificationCenter::defaultCenter().removeObserver(m_networkToken);
    m_bag.disposeAll();
}

QString KOErrorDetailViewController::shownCode(qint64 code) {
    // The subtraction relies on the fault codes running without gaps from the upper sensor's to
    // the probe's short: 200 gives 200 - 193 + 1 = 8, shown as E8. A code added outside this range
    // falls through to E0.
    if (code >= OvenDeviceErrorUpperSensorOpen && code <= OvenDeviceErrorProbeShort)
        return QStringLiteral("E%1").arg(code - OvenDeviceErrorUpperSensorOpen + 1);
    return QStringLiteral("E0");
}

// Returns a key, not display text: the caller passes it through KOLocalized. Code 0 or an unknown
// code gets the power advice too.
QString KOErrorDetailViewController::adviceKey(qint64 code) {
    if (code == OvenDeviceErrorProbeOpen || code == OvenDeviceErrorProbeShort)
        return QStringLiteral("请拔出探针并更换新探针，如果仍有问题请致电售后");
    return QStringLiteral("请尝试插拔电源，如果仍有问题请致电售后");
}

// The after-sales number is the server environment's: a deployment can give its own.
QString KOErrorDetailViewController::hotlineDisplay() {
    return KOServerEnvironment::serviceHotline();
}

// Takes out only plain spaces, so "12 34 56" becomes "telprompt:123456"; any other separator in a
// deployment's number would stay in the URL.
QString KOErrorDetailViewController::hotlineUrl() {
    QString digits = hotlineDisplay();
    digits.remove(QLatin1Char(' '));
    return QStringLiteral("telprompt:") + digits;
}

void KOErrorDetailViewController::viewDidLoad() {
    KTView::setBackgroundColor(view(), Qt::white);
    buildHeader();
    buildBody();
    // The parts have to exist by now: layoutParts places them all, and the tap recognizer below
    // needs m_phone1.
    layoutParts();

    // The recognizer lives with the label it watches.
    new KTTapGestureRecognizer(m_phone1, [this](KTGestureRecognizer*) { callPhone(); });

    // The current shadow is tested once, even when there is none; later ones only when present.
    if (!m_shadowSource)
        m_shadowSource = KRVMqttMsgService::share()->smartOvenShadow().signal();
    QPointer<KOErrorDetailViewController> weakSelf(this);
    // Marks the first delivery. It is shared state because the lambda captures by value and cannot
    // change its own copy.
    auto first = std::make_shared<bool>(true);
    m_bag += m_shadowSource->subscribe(
        [weakSelf, first](const KRVShadowSnapshot& snapshot) {
            if (!weakSelf)
                return;
            const bool current = *first;
            *first = false;
            if (snapshot.isNull()) {
                if (current)
                    weakSelf->closeTest(nullptr);
                return;
            }
            weakSelf->updateSmartOvenShadow(snapshot);
        },
        this);

    // Only changes announced from now on are heard; the network state at opening is not tested
    // here.
    m_networkToken = KTNotificationCenter::defaultCenter().addObserver(
        KTReachability::DidChangeNotification, this, [weakSelf](const KTNotification& n) {
            if (weakSelf)
                weakSelf->networkDidChange(n);
        });
}

void KOErrorDetailViewController::buildHeader() {
    m_header = new QWidget(view());
    m_header->setObjectName(QStringLiteral("errorDetailHeader"));
    KTView::setBackgroundColor(m_header, Qt::white);

    m_backButton = new KTButton(m_header);
    m_backButton->setObjectName(QStringLiteral("errorDetailBack"));
    m_backButton->setImageName(QStringLiteral("common_btn_back_black"), KTButton::StateNormal);
    m_backButton->setImageName(QStringLiteral("common_btn_back_black"), KTButton::StateHighlighted);
    m_backButton->setContentAlignment(KTButton::ContentLeft);
    m_backButton->setImageInsets(QMargins(16, 0, 0, 0));
    connect(m_backButton, &KTButton::clicked, this, [this]() { clickLeftBtn(); });
    setBackControl(m_backButton);

    m_headerTitle =
        new KTLabel(KOLocalized(QStringLiteral("智能烤箱")), Qt::black, KTFont::medium(18), m_header);
    m_headerTitle->setObjectName(QStringLiteral("errorDetailHeaderTitle"));
    m_headerTitle->setAlignment(Qt::AlignCenter);
    m_headerTitle->setNumberOfLines(1);
}

void KOErrorDetailViewController::buildBody() {
    QWidget* page = view();
    m_statusIcon = new KTImageView(m_imageName.isEmpty() ? kErrorDetailDefaultIcon : m_imageName, page);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_statusIcon->setContentMode(KTImageView::ScaleToFill);

    m_titleLabel = koErrorDetailLabel(page, QStringLiteral("titleLabel"), KTFont::medium(21), Qt::black, 1);
    // The opener's domain is shown as it stands, without a lookup in the translations.
    m_titleLabel->setText(m_domain);

    const QFont regular = KTFont::regular(16);
    m_messageLabel = koErrorDetailLabel(page, QStringLiteral("messageLabel"), regular, kErrorDetailGrey, 0);
    m_messageLabel->setText(KOLocalized(adviceKey(m_code)));

    const KOOvenDeviceModelPtr device = KOUserInfo::userInfo()->currDeviceModel();
    m_deviceSnLabel = koErrorDetailLabel(page, QStringLiteral("deviceSnLabel"), regular, kErrorDetailGrey, 0);
    // With no current device the line still appears, with an empty serial number, so the layout
    // below it needs no special case.
    m_deviceSnLabel->setText(
        KTFormat::string(KOLocalized(QStringLiteral("序列号 %@")), {device ? device->did() : QString()}));

    m_submsgLabel = koErrorDetailLabel(page, QStringLiteral("submsgLabel"), regular, kErrorDetailGrey, 0);
    m_submsgLabel->setText(KTFormat::string(KOLocalized(QStringLiteral("故障代码 %@")), {shownCode(m_code)}));

    const QFont small = KTFont::regular(13);
    m_phone2 = koErrorDetailLabel(page, QStringLiteral("phone2"), small, kErrorDetailLink, 1);
    m_phone2->setAlignment(Qt::AlignCenter);
    m_phone1 = koErrorDetailLabel(page, QStringLiteral("phone1"), small, kErrorDetailLink, 1);
    m_phone1->setAlignment(Qt::AlignCenter);
    m_phone1->setText(KTFormat::string(KOLocalized(QStringLiteral("售后电话  %@")), {hotlineDisplay()}));
    m_phone1->setCursor(Qt::PointingHandCursor);
    // A tap on the line answers (it calls, or shows the number): a stop of the Tab order too.
    m_phone1->setFocusPolicy(Qt::TabFocus);
}

void KOErrorDetailViewController::viewDidLayoutSubviews() {
    layoutParts();
}

void KOErrorDetailViewController::layoutParts() {
    // A layout pass can come before viewDidLoad has built the parts. The header is made first and
    // the rest in the same run, so testing it alone is enough.
    if (!m_header)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const double s = phone.scale();
    const int w = view()->width();
    const int h = view()->height();
    const int headerHeight = phone.statusBarHeight + kErrorDetailHeaderHeight;

    m_header->setGeometry(0, 0, w, headerHeight);
    m_backButton->setGeometry(0, phone.statusBarHeight, 80, headerHeight - phone.statusBarHeight);
    const QSize titleSize = m_headerTitle->sizeHint();
    // On the back arrow's line: centred in the bar under the status bar, as every page's title is.
    const int barHeight = headerHeight - phone.statusBarHeight;
    // Centred on the full width, not on the space right of the back button, so the title stays in
    // the middle of the page.
    m_headerTitle->setGeometry((w - titleSize.width()) / 2,
                               phone.statusBarHeight + (barHeight - titleSize.height()) / 2,
                               titleSize.width(), titleSize.height());

    const int iconTop = int(std::lround(headerHeight + 50 * s));
    m_statusIcon->setGeometry((w - kErrorDetailIconSide) / 2, iconTop, kErrorDetailIconSide,
                              kErrorDetailIconSide);

    // Gives a label the height its text needs at this width. The insets can exceed a very narrow
    // view (w = 30 leaves 30 - 40 = -10), hence the floor of 1.
    const auto place = [](KTLabel* label, int x, int y, int width) {
        width = std::max(width, 1);
        label->setGeometry(x, y, width, label->heightForWidth(width));
    };
    const int titleInset = int(std::lround(20 * s));
    // Each label hangs from the one above, so this order matters: a longer advice text pushes the
    // serial number and fault code down. QRect's bottom() is the last row inside, hence the + 1.
    // With a 20-point status bar and scale 1 the icon starts at 20 + 55 + 50 = 125, ends at 290,
    // and the title starts at 350.
    place(m_titleLabel, titleInset, m_statusIcon->geometry().bottom() + 1 + int(std::lround(60 * s)),
          w - 2 * titleInset);
    place(m_messageLabel, 20, m_titleLabel->geometry().bottom() + 1 + int(std::lround(16 * s)), w - 40);
    const int snInset = int(std::lround(28 * s));
    place(m_deviceSnLabel, snInset, m_messageLabel->geometry().bottom() + 1 + int(std::lround(20 * s)),
          w - 2 * snInset);
    place(m_submsgLabel, titleInset, m_deviceSnLabel->geometry().bottom() + 1 + 4, w - 2 * titleInset);

    // The bottom safe-area edge, or the page's bottom where the phone has none.
    const int bottomEdge = h - phone.safeArea.bottom();
    const int phone2Width = std::max(m_phone2->sizeHint().width(), 1);
    // Placed from the bottom edge upwards, independent of the column above: 20 high and ending 26
    // above the edge. The hotline line sits directly on top of it, so moving this one moves both.
    m_phone2->setGeometry((w - phone2Width) / 2, bottomEdge - 26 - 20, phone2Width, 20);
    // Capped at the page width so that x cannot go negative: a 400-wide text on a 375-wide page
    // gets width 375 at x = 0.
    const int phone1Width = std::min(w, m_phone1->sizeHint().width());
    m_phone1->setGeometry((w - phone1Width) / 2, m_phone2->geometry().top() - 20, phone1Width, 20);
}

bool KOErrorDetailViewController::closesForShadow(const KRVShadow* shadow) {
    if (!shadow)
        return true;
    // Tested before the fault code, so an unavailable oven closes the page even while it still
    // reports a fault such as 195.
    if (shadow->device_status() == DeviceStatusOfflineAlt)
        return true;
    // An offline oven (device_status 0) that still reports its fault keeps the page open.
    return shadow->device().error() == OvenDeviceErrorNone;
}

void KOErrorDetailViewController::updateSmartOvenShadow(const QJsonObject& shadow) {
    if (shadow.isEmpty()) {
        closeTest(nullptr);
        return;
    }
    // Parsed into a fresh shadow, so nothing from an earlier report carries over into the test.
    // The model lives only for this call, which is enough because closeTest does not keep the
    // pointer.
    const KRVShadow model = KRVShadow().upDateShadowWithDict(shadow);
    closeTest(&model);
}

void KOErrorDetailViewController::updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
    if (snapshot.isNull() || snapshot.dict().isEmpty()) {
        closeTest(nullptr);
        return;
    }
    closeTest(&snapshot.shadow());
}

void KOErrorDetailViewController::closeTest(const KRVShadow* shadow) {
    if (closesForShadow(shadow))
        closePage();
}

void KOErrorDetailViewController::networkDidChange(const KTNotification& notification) {
    // A notification that carries no status gives an empty optional, which equals neither value
    // below, so the page stays open.
    const std::optional<int> status = KTReachability::notifiedStatus(notification.userInfo);
    if (status == KTReachability::StatusUnknown || status == KTReachability::StatusNotReachable)
        closePage();
}

void KOErrorDetailViewController::callPhone() {
    // A true result ends the tap here; only a refused URL leads to the tip with the number.
    if (KTUrlOpener::shared()->openURL(QUrl(hotlineUrl())))
        return;
    // Nothing here places calls (a desktop, a tablet without a phone): the tap still answers, with
    // the number to call from a phone, long enough to note it, and never broken across lines.
    QString number = hotlineDisplay();
    number.replace(QLatin1Char(' '), QChar(0x00A0));
    KPTipsUtil::showTips(
        KTFormat::string(KOLocalized(QStringLiteral("此设备无法拨打电话，请拨打售后电话 %@")), {number}),
        view(), kErrorDetailNumberTipSeconds);
}

void KOErrorDetailViewController::clickLeftBtn() {
    closePage();
}

void KOErrorDetailViewController::closePage() {
    // Two reasons to close can arrive together (a shadow and a network change, or a shadow during
    // the closing slide): only the first pops, so the page below is never popped with it.
    if (m_closing)
        return;
    KTNavigationController* nav = navigationController();
    if (!nav)
        return;
    const QList<KTViewController*> stack = nav->viewControllers();
    const qsizetype index = stack.indexOf(this);
    // -1 means the page is not in the stack and 0 that nothing lies beneath it; neither can be
    // popped. Like the missing controller above, this returns before m_closing is set, so a later
    // shadow or tap can still close the page.
    if (index < 1)
        return;
    // Set before the pop, so a close request raised while the pop runs already finds it and
    // returns.
    m_closing = true;
    // Back to the page that opened this one, named, rather than "the top page", so a close
    // asked for while another transition runs can never take the opener with it.
    nav->popToViewController(stack.at(index - 1), true);
}
