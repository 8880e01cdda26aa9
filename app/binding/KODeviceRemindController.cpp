#include "binding/KODeviceRemindController.h"

#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageLook.h"
#include "widgets/KPTipsUtil.h"

#include <KTAnimator.h>
#include <KTAppLifecycle.h>
#include <KTFont.h>
#include <KTImage.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <utility>

namespace {
const QString kRemindCellId = QStringLiteral("KODeviceRemindCell");
const QByteArray kBannerSlideKey = QByteArrayLiteral("bannerSlide");
} // namespace

RemindSwitch::RemindSwitch(QWidget* parent) : QCheckBox(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(41, 25);
}

void RemindSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A switch that takes no taps looks it.
    if (!isEnabled())
        p.setOpacity(0.4);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x3F, 0x00));
    } else {
        // Off is the grey track, so a switch that is off still shows on the white row.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD8, 0xDB, 0xE5));
    }
    p.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

KODeviceRemindCell::KODeviceRemindCell(QWidget* parent) : KOInsetGroupedCell(kRemindCellId, parent) {
    setSelectionStyle(SelectionStyleNone);
    m_titleLabel = new QLabel(contentView());
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setObjectName(QStringLiteral("remindTitle"));
    m_titleLabel->setFont(KTFont::regular(16));
    m_titleLabel->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_switchView = new RemindSwitch(contentView());
    m_switchView->setObjectName(QStringLiteral("remindSwitch"));
    m_lineView = new QWidget(contentView());
    m_lineView->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    connect(m_switchView, &QCheckBox::clicked, this, [this](bool on) {
        if (onFlip)
            onFlip(on);
    });
    // The row is its switch: one stop, toggled by Return or Space.
    KTKeyboard::setRowControl(this, m_switchView);
}

void KODeviceRemindCell::prepareForReuse() {
    KOInsetGroupedCell::prepareForReuse();
    onFlip = nullptr;
}

void KODeviceRemindCell::resizeEvent(QResizeEvent* event) {
    KOInsetGroupedCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    m_titleLabel->setGeometry(32, 0, w - 32 - 100, h);
    m_switchView->move(w - 32 - m_switchView->width(), (h - m_switchView->height()) / 2);
    m_lineView->setGeometry(32, h - 1, w - 64, 1);
}

KODeviceRemindController::KODeviceRemindController(QObject* parent)
    : KODeviceRemindController(KTNotificationSettings::shared(), parent) {}

KODeviceRemindController::KODeviceRemindController(std::shared_ptr<KTNotificationSettings> settings,
                                                   QObject* parent)
    : KOMineBaseController(parent), m_notificationSettings(std::move(settings)) {
    setHidesBottomBarWhenPushed(true);
}

KODeviceRemindController::~KODeviceRemindController() = default;

bool KODeviceRemindController::isOn(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return number != 0;
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
    }
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?0*([1-9]|[YyTt])"));
    return pattern.match(value.toString()).hasMatch();
}

void KODeviceRemindController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("消息设置")));
    m_titles = {{KOLocalized(QStringLiteral("预热完成")), KOLocalized(QStringLiteral("倒计时一分钟")),
                 KOLocalized(QStringLiteral("烹饪完成")), KOLocalized(QStringLiteral("设备新版本更新"))},
                {KOLocalized(QStringLiteral("新设备绑定"))}};
    m_headTitles = {KOLocalized(QStringLiteral("接受设备提醒")), KOLocalized(QStringLiteral("接收系统提醒"))};
    view()->setObjectName(QStringLiteral("deviceRemindPage"));
    // Filled, not styled: a style sheet on the page takes the filled white away and leaves the
    // platform's grey, which is not the bar's colour.
    KOFillBackground(view(), QColor(0xF5, 0xF6, 0xF8));
    KOFillBackground(baseNavigationBar(), QColor(0xF5, 0xF6, 0xF8));

    m_alertView = new QWidget(view());
    m_alertView->setObjectName(QStringLiteral("remindBanner"));
    m_alertView->setAttribute(Qt::WA_StyledBackground);
    m_alertView->setStyleSheet(QStringLiteral("#remindBanner { background: rgba(255, 63, 0, 20); }"));
    m_alertView->lower();
    m_closeBtn = new QPushButton(m_alertView);
    m_closeBtn->setObjectName(QStringLiteral("remindCloseBtn"));
    m_closeBtn->setFlat(true);
    m_closeBtn->setIcon(QIcon(KTImage::named(QStringLiteral("profile_message_icon_delete"))));
    m_closeBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_noticeLabel = new QLabel(KOLocalized(QStringLiteral("开启系统通知以接收消息提醒")), m_alertView);
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setFont(KTFont::regular(14));
    m_noticeLabel->setStyleSheet(QStringLiteral("color: #FF3F00; background: transparent;"));
    m_startOpenBtn = new QPushButton(KOLocalized(QStringLiteral("去开启")), m_alertView);
    m_startOpenBtn->setObjectName(QStringLiteral("remindStartOpenBtn"));
    m_startOpenBtn->setFont(KTFont::medium(11));
    m_startOpenBtn->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #FF3F00; border: none; border-radius: 4px; }"));
    connect(m_closeBtn, &QPushButton::clicked, this, [this] { clickRemindControllerBtn(m_closeBtn); });
    connect(m_startOpenBtn, &QPushButton::clicked, this,
            [this] { clickRemindControllerBtn(m_startOpenBtn); });

    m_tableView = new KTTableView(KTTableView::StyleGrouped, view());
    m_tableView->setObjectName(QStringLiteral("remindTable"));
    m_tableView->setEstimatedRowHeight(70);
    m_tableView->setSeparatorHidden(true);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setAllowsSelection(false);
    m_tableView->registerCell(kRemindCellId, [] { return new KODeviceRemindCell; });

    m_maskView = new QWidget(view());
    m_maskView->setObjectName(QStringLiteral("remindMask"));
    m_maskView->setAttribute(Qt::WA_NoSystemBackground);

    QPointer<KODeviceRemindController> weak(this);
    m_bag.add(m_viewModel.switchmsgCommand().values().subscribe([weak](const QVariant& value) {
        if (!weak)
            return;
        const QVariantList tuple = value.toList();
        const int index = tuple.value(1).toInt();
        if (index >= 0 && index < KODeviceMenuViewModel::switchKeys().size()) {
            // The service took the change: the switch keeps the state it was flipped to.
            while (weak->m_status.size() <= index)
                weak->m_status.append(QString(QLatin1String("")));
            weak->m_status[index] = tuple.value(2).toBool() ? QStringLiteral("1") : QStringLiteral("0");
        }
        weak->m_tableView->reloadData();
    }));
    m_bag.add(m_viewModel.switchmsgCommand().errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        weak->m_tableView->reloadData();
        KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
        // Without an answer the cloud may still have taken the change (it was only slow): the
        // switches are read again once it answers, so the screen shows what the account holds.
        weak->m_confirmReads = 1;
        weak->readSwitchesQuietly();
    }));
    m_bag.add(m_viewModel.getSwitchmsgCommand().values().subscribe([weak](const QVariant& value) {
        if (!weak)
            return;
        const QVariantList status = value.toList();
        const bool complete = status.size() == KODeviceMenuViewModel::switchKeys().size();
        if (weak->m_quietRead) {
            weak->m_quietRead = false;
            if (complete) {
                weak->m_status = status;
                if (weak->m_readFailed)
                    weak->showReadFailure(false);
                else
                    weak->m_tableView->reloadData();
            }
            // An update the cloud held while it did not answer may land just after this read.
            if (weak->m_confirmReads > 0) {
                --weak->m_confirmReads;
                weak->m_quietReadTimer = KTScheduler::shared().after(
                    1000, [weak] { weak->readSwitchesQuietly(); }, weak);
            }
            weak->runQueuedQuietRead();
            return;
        }
        KPTipsUtil::hideHUDWithView(weak->view());
        // A reply without the switches says nothing about them: offer to read again rather
        // than show five switches off.
        if (!complete) {
            weak->showReadFailure(true);
        } else {
            weak->m_status = status;
            weak->showReadFailure(false);
        }
        weak->runQueuedQuietRead();
    }));
    m_bag.add(m_viewModel.getSwitchmsgCommand().errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        if (weak->m_quietRead) {
            // Still no answer: the switches keep what they show, and the cloud is asked again.
            weak->m_quietRead = false;
            weak->m_quietReadTimer = KTScheduler::shared().after(
                5000, [weak] { weak->readSwitchesQuietly(); }, weak);
            weak->runQueuedQuietRead();
            return;
        }
        KPTipsUtil::hideHUDWithView(weak->view());
        KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
        weak->showReadFailure(true);
        weak->runQueuedQuietRead();
    }));

    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    layoutViews();
    applyPermission(askPermission(), false);

    m_readRetryFooter = new QWidget;
    m_readRetryFooter->setObjectName(QStringLiteral("remindReadRetryFooter"));
    m_readRetryFooter->resize(0, 0);
    m_readRetryBtn = new QPushButton(KOLocalized(QStringLiteral("操作失败，请重试!")), m_readRetryFooter);
    m_readRetryBtn->setObjectName(QStringLiteral("remindReadRetryBtn"));
    m_readRetryBtn->setFlat(true);
    m_readRetryBtn->setFont(KTFont::regular(14));
    m_readRetryBtn->setCursor(Qt::PointingHandCursor);
    m_readRetryBtn->setStyleSheet(
        QStringLiteral("QPushButton { color: #FF3F00; background: transparent; border: none; }"));
    m_readRetryBtn->hide();
    connect(m_readRetryBtn, &QPushButton::clicked, this, [this] { readSwitches(); });
    connect(m_tableView, &KTScrollView::didScroll, this, [this] { updateMaskReach(); });
    m_tableView->setTableFooterView(m_readRetryFooter);
    layoutViews();
    readSwitches();

    connect(&KTAppLifecycle::shared(), &KTAppLifecycle::didBecomeActive, this,
            [this] { applicationDidBecomeActiveNotification(); });
}

void KODeviceRemindController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    layoutViews();
}

void KODeviceRemindController::layoutViews() {
    if (!m_tableView)
        return;
    const int w = view()->width();
    const int top = barHeight();
    // The text runs up to the button, or to the margin where there is none.
    const int textWidth = w - 47 - (m_startOpenBtn->isHidden() ? 16 : 89);
    const int textHeight = std::max(20, m_noticeLabel->heightForWidth(textWidth));
    const int bannerHeight = textHeight + 24;
    m_alertView->setGeometry(0, top - qRound((1 - m_bannerReveal) * bannerHeight), w, bannerHeight);
    // Shown from the start of a slide down, hidden once a slide up has ended.
    m_alertView->setVisible(m_bannerReveal > 0 || m_bannerTarget > 0);
    m_closeBtn->setGeometry(1, (bannerHeight - 44) / 2, 44, 44);
    m_noticeLabel->setGeometry(47, 12, textWidth, textHeight);
    m_startOpenBtn->setGeometry(w - 16 - 57, (bannerHeight - 25) / 2, 57, 25);
    const int tableTop = m_alertView->geometry().bottom() + 1;
    m_tableView->setGeometry(0, tableTop, w, view()->height() - tableTop);
    m_maskView->setGeometry(m_tableView->geometry());
    if (m_readRetryBtn) {
        // Below the last card's gap, centred; no room at all while there is nothing to offer.
        const QSize retry = m_readRetryBtn->sizeHint();
        const int height = m_readFailed ? retry.height() + 16 : 0;
        if (m_readRetryFooter->height() != height) {
            m_readRetryFooter->resize(w, height);
            m_tableView->setTableFooterView(m_readRetryFooter);
        }
        m_readRetryBtn->setGeometry((w - retry.width()) / 2, 0, retry.width(), retry.height());
    }
    updateMaskReach();
    baseNavigationBar()->raise();
}

void KODeviceRemindController::updateMaskReach() {
    // The mask keeps the switches away, never the offer to read them again: a finger there meets
    // the offer. The list under the mask cannot scroll, but the offer follows it all the same.
    QRegion covered(m_maskView->rect());
    if (m_readRetryBtn && !m_readRetryBtn->isHidden())
        covered -=
            QRect(m_readRetryBtn->mapTo(view(), QPoint(0, 0)) - m_maskView->pos(), m_readRetryBtn->size());
    m_maskView->setMask(covered);
}

void KODeviceRemindController::applyPermission(Permission permission, bool animated) {
    const bool denied = permission == PermissionDenied;
    // The banner keeps the text it had while it slides away.
    if (permission != PermissionAllowed)
        m_noticeLabel->setText(KOLocalized(denied
                                               ? QStringLiteral("开启系统通知以接收消息提醒")
                                               : QStringLiteral("本机没有系统通知服务，提醒不会在此弹出")));
    // "去开启" only where something opens the settings and there is a permission to give there;
    // the banner still says why.
    m_startOpenBtn->setVisible(denied && KOShellPresenter::shared().canOpenSystemSettings());
    m_maskView->setVisible(denied);
    if (denied)
        m_maskView->raise();
    m_tableView->reloadData();
    const double reveal = permission == PermissionAllowed ? 0 : 1;
    if (!animated) {
        KTAnimator::stopAll(this, kBannerSlideKey);
        m_bannerReveal = m_bannerTarget = reveal;
        layoutViews();
        return;
    }
    slideBanner(reveal);
}

void KODeviceRemindController::slideBanner(double reveal) {
    m_bannerTarget = reveal;
    layoutViews();
    // Owned by the page: no step runs once it has gone.
    KTAnimator::value(this, kBannerSlideKey, m_bannerReveal, reveal, 250, {}, [this](double step) {
        m_bannerReveal = step;
        layoutViews();
    });
}

KODeviceRemindController::Permission KODeviceRemindController::askPermission() const {
    if (!m_notificationSettings)
        return PermissionAllowed;
    if (m_notificationSettings->isDenied())
        return PermissionDenied;
    // Nothing here would show a reminder, but there is nothing to refuse either: the switches
    // are the account's and stay in reach.
    if (!m_notificationSettings->hasService())
        return PermissionNoService;
    return PermissionAllowed;
}

void KODeviceRemindController::applicationDidBecomeActiveNotification() {
    applyPermission(askPermission(), true);
}

void KODeviceRemindController::clickRemindControllerBtn(QPushButton* sender) {
    // Closing only hides the banner: the mask and the switches stay as the permission left them.
    if (sender == m_closeBtn) {
        slideBanner(0);
        return;
    }
    KOShellPresenter::shared().openSystemSettings();
}

void KODeviceRemindController::readSwitches() {
    m_readRetryBtn->hide();
    updateMaskReach();
    KPTipsUtil::showHUDWithMessage(QString(), view());
    if (m_quietRead) {
        // A quiet read is under way: its answer is this read's, spinner, tip and all; a quiet
        // read still owed goes after it.
        m_quietRead = false;
        m_quietReadQueued = m_quietReadQueued || m_confirmReads > 0;
        return;
    }
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    m_viewModel.getSwitchmsgCommand().execute({oven ? oven->did() : QString()});
}

void KODeviceRemindController::readSwitchesQuietly() {
    m_quietReadTimer.cancel();
    if (m_viewModel.getSwitchmsgCommand().executing().value()) {
        // The read under way may have been answered before the update landed.
        m_quietReadQueued = true;
        return;
    }
    m_quietRead = true;
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    m_viewModel.getSwitchmsgCommand().execute({oven ? oven->did() : QString()});
}

void KODeviceRemindController::runQueuedQuietRead() {
    if (!m_quietReadQueued)
        return;
    m_quietReadQueued = false;
    readSwitchesQuietly();
}

void KODeviceRemindController::showReadFailure(bool failed) {
    m_readFailed = failed;
    m_readRetryBtn->setVisible(failed);
    layoutViews();
    m_tableView->reloadData();
}

bool KODeviceRemindController::switchShowsOn(int index) const {
    if (m_maskView && !m_maskView->isHidden())
        return false;
    return isOn(m_status.value(index));
}

KTTableViewCell* KODeviceRemindController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KODeviceRemindCell*>(table->dequeueReusableCell(kRemindCellId));
    cell->titleLabel()->setText(m_titles.value(indexPath.section).value(indexPath.row));
    cell->setLeftRightMagin(16);
    cell->setLayerCornerRadius(12);
    const int rows = numberOfRows(table, indexPath.section);
    const bool first = indexPath.row == 0;
    const bool last = indexPath.row == rows - 1;
    cell->lineView()->setVisible(!last);
    cell->setCellCornerType(first && last ? CellCornerTypeAll
                            : first       ? CellCornerTypeTop
                            : last        ? CellCornerTypeBottom
                                          : CellCornerTypeNone);
    const int index = indexPath.section == 0 ? indexPath.row : indexPath.row + 4;
    // The reminder row of a new oven binding is read from the last value of the list.
    const int statusIndex = indexPath.section == 0 ? indexPath.row : int(m_status.size()) - 1;
    // Whether the mask is up, also while another page covers this one.
    const bool masked = !m_maskView->isHidden();
    cell->switchView()->setChecked(!masked && isOn(m_status.value(statusIndex)));
    // Until the switches are read there is no state to flip from; under the mask no switch
    // can be reached, by finger or by keyboard.
    cell->switchView()->setEnabled(m_status.size() == KODeviceMenuViewModel::switchKeys().size() && !masked);
    QPointer<KODeviceRemindController> weak(this);
    cell->onFlip = [weak, index](bool on) {
        if (!weak)
            return;
        const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
        const QString key = KODeviceMenuViewModel::switchKeys().value(index);
        weak->m_viewModel.switchmsgCommand().execute({oven ? oven->did() : QString(), index, on, key});
    };
    return cell;
}

QWidget* KODeviceRemindController::viewForHeader(KTTableView*, int section) {
    auto* header = new QWidget;
    auto* label = new QLabel(m_headTitles.value(section), header);
    label->setGeometry(14, 20, 300, 18);
    label->setFont(KTFont::regular(14));
    label->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
    return header;
}
