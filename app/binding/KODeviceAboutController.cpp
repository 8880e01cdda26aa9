/*
 * Shows the oven's picture, model and system version, links to two documents, and a row that
 * unbinds the oven. viewDidLoad builds the table hidden under a spinner, subscribes to the view
 * model's two commands and then asks for the versions; showInfo ends the wait, for an answer and
 * for an error alike. The table takes its texts from m_titles and m_versionsArray, so a change to
 * them needs a reload to show. Unbinding starts from the confirmed alert, and its success clears
 * the stored oven and rebuilds the root screen.
 */
#include "binding/KODeviceAboutController.h"

#include "binding/KODeviceMenuController.h"
#include "binding/KRVDeviceInfoRsp.h"
#include "mine/KOInfoWebVC.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOLoadingCover.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOPageLook.h"
#include "widgets/KOView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/LinkLabel.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTImageCache.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kSetupCellId = QStringLiteral("KOAppSetupCell");
}

KODeviceAboutHeader::KODeviceAboutHeader(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    m_logoView = new QLabel(this);
    m_logoView->setObjectName(QStringLiteral("aboutLogoView"));
    m_logoView->setScaledContents(true);
}

void KODeviceAboutHeader::setLogo(const QPixmap& picture) {
    m_logoView->setPixmap(picture);
}

// The picture keeps the shape 343 by 250 inside side margins of 16. At 375 wide it is exactly that
// size and the header made in viewDidLoad is 290 high, which leaves 20 above and below. The
// multiplication must come first: 250 / 343 in whole numbers is 0.
void KODeviceAboutHeader::resizeEvent(QResizeEvent*) {
    const int w = width() - 32;
    m_logoView->setGeometry(16, 20, w, w * 250 / 343);
}

KODeviceAboutFootView::KODeviceAboutFootView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    m_linkLabel = new LinkLabel(this);
    m_linkLabel->setObjectName(QStringLiteral("aboutLinkLabel"));
    const QString agreement = KOLocalized(QStringLiteral("用户协议"));
    const QString privacy = KOLocalized(QStringLiteral("隐私政策"));
    m_linkLabel->setFont(KTFont::regular(12));
    m_linkLabel->setTextColor(QColor(0xAF, 0xB3, 0xC1));
    m_linkLabel->setLinkTextColor(QColor(0x1D, 0x51, 0xF3));
    m_linkLabel->setSelectedBackgroudColor(Qt::transparent);
    // Escaped, so that a dot or bracket in a translation is matched as written and not as part of
    // a pattern.
    m_linkLabel->addRegularString(QRegularExpression::escape(agreement));
    m_linkLabel->addRegularString(QRegularExpression::escape(privacy));
    // The format has two places; fill them in order.
    QString text = KOLocalized(QStringLiteral("%@   |   %@"));
    // The second search runs after the first replacement, so it finds the place that is left and
    // the agreement comes before the privacy policy. A format with fewer places leaves out the
    // words it has no room for.
    const int first = int(text.indexOf(QStringLiteral("%@")));
    if (first >= 0)
        text.replace(first, 2, agreement);
    const int second = int(text.indexOf(QStringLiteral("%@")));
    if (second >= 0)
        text.replace(second, 2, privacy);
    m_linkLabel->setText(text);
    // The handler is looked up at the click, not here, because the page sets clickAboutFootView
    // after this constructor has returned.
    QPointer<KODeviceAboutFootView> weak(this);
    m_linkLabel->regularLinkClickBlock = [weak](const QString& clicked) {
        if (weak && weak->clickAboutFootView)
            weak->clickAboutFootView(clicked);
    };
}

void KODeviceAboutFootView::resizeEvent(QResizeEvent*) {
    // The row starts 46 below the footer's top in both cases: 114 - 54 - 14 with a status bar
    // above 20, and 80 - 20 - 14 otherwise. The two heights are chosen in viewDidLoad by the same
    // limit, written there as 44 more than the bar, so both tests must change together.
    const bool homeIndicator = KTPhoneProfile::current().statusBarHeight > 20;
    const int bottom = homeIndicator ? 54 : 20;
    const int textWidth = std::min(width(), 300);
    // The design's 14-point row holds the Chinese glyphs; grown about its middle to the font's line
    // so the Latin links keep their letters' feet.
    m_linkLabel->setGeometry(KTFont::singleLineRect(
        m_linkLabel->font(), QRect((width() - textWidth) / 2, height() - bottom - 14, textWidth, 14)));
}

KODeviceAboutController::KODeviceAboutController(QObject* parent) : KOMineBaseController(parent) {
    setHidesBottomBarWhenPushed(true);
}

QString KODeviceAboutController::versionText(const QString& app, const QString& os, const QString& ecu) {
    const QStringList a = app.split(QLatin1Char('.'));
    const QStringList o = os.split(QLatin1Char('.'));
    if (a.size() > 2 && o.size() > 1)
        return QStringLiteral("%1.%2.%3_%4.%5_%6").arg(a[0], a[1], a[2], o[0], o[1], ecu);
    return QString(QLatin1String(""));
}

void KODeviceAboutController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("设备信息")));
    // The oven's menu (rename, reminders, feedback) is reached through this page: the personal
    // centre leads here and nowhere else to the oven's own pages.
    setBaseNavRightTitle(KOLocalized(QStringLiteral("设备菜单")));
    connect(baseNavigationRightItem(), &QAbstractButton::clicked, this, [this] { openDeviceMenu(); });
    view()->setObjectName(QStringLiteral("deviceAboutPage"));
    // Filled, not styled: a style sheet on the page takes the filled white away and leaves the
    // platform's grey, which is not the bar's colour.
    KOFillBackground(view(), QColor(0xF5, 0xF6, 0xF8));
    KOFillBackground(baseNavigationBar(), QColor(0xF5, 0xF6, 0xF8));
    // Rows are addressed by position: section 0 pairs with m_versionsArray row by row, and section
    // 1 holds the unbinding row that didSelectRow acts on. A new row in section 0 needs an entry
    // at the same place in both lists.
    m_titles = {{KOLocalized(QStringLiteral("产品型号")), KOLocalized(QStringLiteral("Y-flow OS"))},
                {KOLocalized(QStringLiteral("设备解绑"))}};
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->currDeviceModel();
    // Until the oven answers, neither value is known: a failed query leaves both rows empty rather
    // than showing the oven's own name as its model and its system.
    m_versionsArray = {QString(QLatin1String("")), QString(QLatin1String(""))};

    m_tableView = new KTTableView(KTTableView::StyleGrouped, view());
    m_tableView->setObjectName(QStringLiteral("deviceAboutTable"));
    m_tableView->setEstimatedRowHeight(60);
    m_tableView->setSeparatorHidden(true);
    m_tableView->setBackgroundColor(Qt::transparent);
    // cellForRow casts the table's cells to this type without a check, so the id must stay tied to
    // this class.
    m_tableView->registerCell(kSetupCellId, [] { return new KOAppSetupCell(kSetupCellId); });
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const bool homeIndicator = phone.statusBarHeight + 44 > 64;
    auto* foot = new KODeviceAboutFootView(QRect(0, 0, phone.width, homeIndicator ? 114 : 80));
    // The footer's words are drawn as links: they open the documents, as the same words do on
    // the sign-in and about pages.
    foot->clickAboutFootView = [weak = QPointer<KODeviceAboutController>(this)](const QString& clicked) {
        if (weak)
            weak->openDocument(clicked);
    };
    m_tableView->setTableFooterView(foot);
    m_header = new KODeviceAboutHeader(QRect(0, 0, phone.width, int(phone.width / 375.0 * 250 + 40)));
    m_header->setLogo(KTImage::named(QStringLiteral("my_about_img_device"), QSize(343, 250)));
    m_tableView->setTableHeaderView(m_header);

    QPointer<KODeviceAboutController> weak(this);
    // The rebuild sits in clearDeviceModel's callback, so it waits for that step instead of
    // running beside it. The page itself is not used, hence no weak pointer.
    m_bag.add(m_viewModel.unbindCommand().values().subscribe([](const QVariant&) {
        KOUserInfo::userInfo()->clearDeviceModel(
            [] { KOShellPresenter::shared().updateRootViewController(); });
    }));
    m_bag.add(m_viewModel.unbindCommand().errors().subscribe([weak](const KTError& error) {
        if (weak)
            KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
    }));

    // Hidden until the device information (or its failure) arrives.
    KOView::ex_prepareToShow(m_tableView);

    m_bag.add(m_viewModel.getmydeviceversionCommand().values().subscribe([weak](const QVariant& value) {
        if (weak)
            weak->showInfo(value);
    }));
    m_bag.add(m_viewModel.getmydeviceversionCommand().errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        // An empty value fails the type check in showInfo: the spinner stops and the table appears
        // with both texts still blank, before the tip is shown.
        weak->showInfo(QVariant());
        KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
    }));

    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    viewDidLayoutSubviews();
    // The spinner turns over the hidden table until the answer (or its failure) shows it.
    m_loadingCover = new KOLoadingCover(view());
    // The cover did not exist at the layout above; this second one gives it the table's place
    // before the spinner starts.
    viewDidLayoutSubviews();
    m_loadingCover->start();
    // Asked last, so that however soon the answer comes, the subscriptions are there and showInfo
    // finds the cover made. Without an oven the command gets an empty list.
    m_viewModel.getmydeviceversionCommand().execute(oven ? QVariantList{oven->did()} : QVariantList{});
}

void KODeviceAboutController::viewWillAppear(bool animated) {
    KOMineBaseController::viewWillAppear(animated);
    // Opened from the menu itself, the way back to it is the back button: no second menu on top.
    bool fromMenu = false;
    if (KTNavigationController* nav = navigationController()) {
        const QList<KTViewController*> stack = nav->viewControllers();
        const qsizetype at = stack.indexOf(this);
        // indexOf gives -1 for a page outside the stack and 0 for the bottom one; neither has a
        // page below it to look at, hence the test for more than 0. With a root page, the menu and
        // this page, at is 2 and the menu at 1 hides the button.
        fromMenu = at > 0 && qobject_cast<KODeviceMenuController*>(stack.at(at - 1));
    }
    baseNavigationRightItem()->setHidden(fromMenu);
    viewDidLayoutSubviews();
}

void KODeviceAboutController::openDeviceMenu() {
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(new KODeviceMenuController, true);
}

void KODeviceAboutController::openDocument(const QString& clicked) {
    KTNavigationController* nav = navigationController();
    if (!nav)
        return;
    KTViewController* page = KOPageFactory::create(QStringLiteral("KOInfoWebVC"));
    // The footer sends the clicked word itself, so it is compared with the translation the footer
    // was built from; any other text opens the privacy policy. The type goes in as a property
    // because the factory returns a general page, and it is set before the push so that it is
    // there when the page is shown.
    page->setProperty("type", clicked == KOLocalized(QStringLiteral("用户协议")) ? InfoWebTypeUserAgreement
                                                                                 : InfoWebTypePrivacyPolicy);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

void KODeviceAboutController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // A layout pass can come before the table is made, and the one in the middle of viewDidLoad
    // comes before the cover is.
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
        if (m_loadingCover)
            m_loadingCover->setGeometry(m_tableView->geometry());
    }
}

// Ends the wait first, whatever the value holds, so an unusable answer still uncovers the table. A
// value of another type or a null pointer then leaves the texts and the built-in picture as they
// are.
void KODeviceAboutController::showInfo(const QVariant& value) {
    m_loadingCover->stop();
    KOView::ex_makeViewVisible(m_tableView);
    if (!value.canConvert<KRVDeviceInfoRspPtr>())
        return;
    const KRVDeviceInfoRspPtr info = value.value<KRVDeviceInfoRspPtr>();
    if (!info)
        return;
    if (!info->product_pic_url.isEmpty()) {
        QPointer<KODeviceAboutController> weak(this);
        // The page may be gone when the picture arrives, hence the weak pointer; a null image
        // keeps the built-in picture.
        KTImageCache::shared().load(QUrl(info->product_pic_url), this, [weak](const QImage& image) {
            if (weak && !image.isNull())
                weak->m_header->setLogo(QPixmap::fromImage(image));
        });
    }
    m_versionsArray[0] = info->product_model.isNull() ? QString(QLatin1String("")) : info->product_model;
    m_versionsArray[1] =
        versionText(info->device_app_version, info->device_os_version, info->device_ecu_version);
    m_tableView->reloadData();
}

// Cells are reused, so both branches set all three labels, the corners and the line; anything left
// out would still show what the cell's previous row had.
KTTableViewCell* KODeviceAboutController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOAppSetupCell*>(table->dequeueReusableCell(kSetupCellId));
    cell->setLeftRightMagin(16);
    cell->setLayerCornerRadius(12);
    cell->customAccessoryView()->hide();
    const QString title = m_titles.value(indexPath.section).value(indexPath.row);
    if (indexPath.section == 0) {
        cell->titleLabel()->setText(title);
        cell->subLabel()->setText(m_versionsArray.value(indexPath.row));
        cell->middleLabel()->setText(QString());
        // The two rows of section 0 form one card, round above the first and below the second,
        // with the line between them. A third row would need a case of its own, as this choice
        // would round the middle one's foot too.
        cell->setCellCornerType(indexPath.row == 0 ? CellCornerTypeTop : CellCornerTypeBottom);
        cell->lineView()->setVisible(indexPath.row == 0);
    } else {
        cell->titleLabel()->setText(QString());
        cell->subLabel()->setText(QString());
        cell->middleLabel()->setText(title);
        cell->setCellCornerType(CellCornerTypeAll);
        cell->lineView()->hide();
    }
    return cell;
}

void KODeviceAboutController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    // The version rows are there to be read; a tap on them ends here, with the selection already
    // taken off.
    if (indexPath.section != 1)
        return;
    QPointer<KODeviceAboutController> weak(this);
    KOShellPresenter::shared().showDestroyingAlert(
        KOLocalized(QStringLiteral("设备解绑")), true,
        KOLocalized(QStringLiteral("解绑后，该账号将不能再使用移动端控制设备")),
        KOLocalized(QStringLiteral("取消")), {}, KOLocalized(QStringLiteral("确定")), [weak] {
            if (!weak)
                return;
            KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("设备解绑")), weak->view());
            // The oven is read when the user confirms, not when the page opened, so a change in
            // the meantime counts. The command takes did first and member_id second, and gets an
            // empty list when there is no oven.
            const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->currDeviceModel();
            weak->m_viewModel.unbindCommand().execute(
                oven ? QVariantList{oven->did(), KOUserInfo::userInfo()->member_id()} : QVariantList{});
        });
}
