#include "settingsheets/KOPopupSettingView.h"

#include "KTBackKeys.h"
#include "KTKeyboard.h"

#include "settingsheets/KOModeSetPickerView.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KOWindowCate.h"

#include <KTAnimator.h>
#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTView.h>
#include <KTWindow.h>

#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {
// The white sheet's height on a 375-point screen; it scales with the screen width.
constexpr double kPopupSettingContentHeight = 468.5;
constexpr double kPopupSettingCornerRadius = 24;
} // namespace

KOPopupSettingView* KOPopupSettingView::popupInView(QWidget* view, const QString& settingTitle,
                                                    const QString& ownModeName,
                                                    const KOQuilOvenModeSetViewModelPtr& viewModel,
                                                    const KOQuilOvenModeSetViewModelPtr& associateVM,
                                                    const QString& unitString, bool inCooking,
                                                    bool showRulerOnlyWithMoreSet, Completion completion,
                                                    Cancel cancleBlock) {
    // The sheet covers the view its caller gives, else the key window; with neither it has
    // nowhere to show.
    QWidget* host = view ? view : KOWindowCate::KO_KeyWindow();
    if (!host)
        return nullptr;
    auto* sheet = new KOPopupSettingView;
    sheet->m_completion = std::move(completion);
    sheet->m_cancleBlock = std::move(cancleBlock);
    sheet->m_inCooking = inCooking;
    sheet->m_showRulerOnly = showRulerOnlyWithMoreSet;
    // The picker's fonts follow the kind of value: gear names in PingFang, numbers in Rubik with
    // their unit beside them.
    KOModeSetPickerView* picker = sheet->m_pickerView;
    if (viewModel) {
        switch (viewModel->type()) {
        case ModeSetTypeTempGear:
            picker->setBigFont(KTFont::medium(32));
            break;
        case ModeSetTypePowerGear:
            picker->setBigFont(KOQuilText::integerValue(viewModel->ownModelId()) == CookingModeToast
                                   ? KTFont::font(QStringLiteral("Rubik-Regular"), 40)
                                   : KTFont::medium(32));
            break;
        case ModeSetTypeTemperature:
        case ModeSetTypeProbeTemp:
            picker->setBigFont(KTFont::font(QStringLiteral("Rubik-Regular"), 40));
            picker->setUnitFont(KTFont::font(QStringLiteral("Rubik-Light"), 18));
            break;
        case ModeSetTypeTime:
            picker->setBigFont(KTFont::font(QStringLiteral("Rubik-Regular"), 40));
            picker->setUnitFont(KTFont::regular(14));
            break;
        default:
            break;
        }
    }
    sheet->updateTitle(settingTitle, ownModeName, viewModel, associateVM, unitString, inCooking,
                       showRulerOnlyWithMoreSet);
    KOWindowCate::addOverlay(host, sheet);
    sheet->present();
    return sheet;
}

KOPopupSettingView::KOPopupSettingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popupSettingView"));
    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("popupMask"));
    KTView::setBackgroundColor(m_mask, QColor(0, 0, 0, 77));
    m_mask->installEventFilter(this);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("popupContent"));
    KTView::setBackgroundColor(m_contentView, Qt::white);
    m_titleLabel = new QLabel(m_contentView);
    m_titleLabel->setFont(KTFont::medium(18));
    m_titleLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // A button that shows the switch's picture: a press, Return or Space turns the probe on or off.
    m_switchImg = new KOButton(m_contentView);
    m_switchImg->setObjectName(QStringLiteral("popupProbeSwitch"));
    m_switchImg->setFlat(true);
    m_switchImg->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_switchImg->setIconSize(QSize(40, 23));
    KTKeyboard::setRoundRing(m_switchImg);
    connect(m_switchImg, &KOButton::touchUpInside, this, [this]() { switchAction(); });
    m_switchImg->hide();
    m_pickerView = new KOModeSetPickerView(m_contentView);
    m_rulerMask = new QWidget(m_contentView);
    m_rulerMask->setObjectName(QStringLiteral("popupRulerMask"));
    KTView::setBackgroundColor(m_rulerMask, QColor(255, 255, 255, 204));
    setVeilAlpha(0);
    m_commitBtn = new KOButton(m_contentView);
    m_commitBtn->setObjectName(QStringLiteral("popupCommit"));
    m_commitBtn->setFont(KTFont::medium(18));
    m_commitBtn->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF3F00; color: white; border: none; border-radius: 12px; }"));
    m_commitBtn->setText(KOLocalized(QStringLiteral("确定")));
    connect(m_commitBtn, &KOButton::touchUpInside, this, [this]() { commitCallBack(); });
    KTBackKeys::setDefaultControl(m_commitBtn);
    // Escape closes the sheet as a tap on its dimming does.
    KTBackKeys::setCancelAction(this, [this] { cancel(); });
}

void KOPopupSettingView::updateTitle(const QString& title, const QString& ownModeName,
                                     const KOQuilOvenModeSetViewModelPtr& viewModel,
                                     const KOQuilOvenModeSetViewModelPtr& associateVM,
                                     const QString& unitString, bool inCooking,
                                     bool showRulerOnlyWithMoreSet) {
    m_inCooking = inCooking;
    m_showRulerOnly = showRulerOnlyWithMoreSet;
    m_switchImg->setVisible(showRulerOnlyWithMoreSet && viewModel &&
                            viewModel->type() == ModeSetTypeProbeTemp);
    if (viewModel) {
        // The probe target may never exceed the oven's temperature.
        if (viewModel->type() == ModeSetTypeProbeTemp && associateVM)
            m_viewModel =
                viewModel->copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(associateVM->configValue());
        else
            m_viewModel = viewModel->copyMyselfObject();
    } else {
        m_viewModel.reset();
    }
    m_commitBtn->setText(
        ownModeName.isEmpty()
            ? KOLocalized(QStringLiteral("确定"))
            : KTFormat::string(QStringLiteral("%@%@"), {KOLocalized(QStringLiteral("开始")), ownModeName}));
    m_unitStr = unitString;
    m_titleLabel->setText(title);
    if (m_viewModel && m_viewModel->type() == ModeSetTypeProbeTemp && inCooking) {
        if (const auto preheat = m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat))
            preheat->updateMoreSetIsCanControlled(false);
    }
    m_pickerView->setViewModel(m_viewModel);
    m_pickerView->reloadData();
    refreshProbe();
    layoutContent();
}

// What the sheet shows of its copy: for a probe target, the probe's state on the switch and the
// veil; other kinds leave both as they are.
void KOPopupSettingView::refreshProbe() {
    if (!m_viewModel || m_viewModel->type() != ModeSetTypeProbeTemp)
        return;
    const auto probe = m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
    const bool on = probe && probe->enable();
    setSwitchImage(on);
    setVeilAlpha(on ? 0 : 1);
}

void KOPopupSettingView::setSwitchImage(bool on) {
    m_switchImageName = on ? QStringLiteral("common_btn_switch_s") : QStringLiteral("common_btn_switch_n");
    m_switchImg->setIcon(KTImage::named(m_switchImageName, QSize(40, 23)));
}

void KOPopupSettingView::setVeilAlpha(double alpha) {
    KTView::setAlpha(m_rulerMask, alpha);
    // While it shows, the veil takes the touches so that the wheels cannot be turned.
    m_rulerMask->setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0.01);
    if (alpha > 0.01)
        leaveVeiledWheels();
}

void KOPopupSettingView::leaveVeiledWheels() {
    // A wheel under the veil turns nothing, and Return there would confirm through a wheel nobody
    // can read: the focus goes to "确定", as when the sheet opens without a wheel to turn.
    if (KTKeyboard* keys = KTKeyboard::of(window()))
        keys->leaveInert(m_pickerView);
}

void KOPopupSettingView::setContentDrop(double drop) {
    m_contentDrop = drop;
    layoutContent();
}

void KOPopupSettingView::present() {
    show();
    raise();
    // The sheet lies inside its page but is as modal as a dialog: what floats over the pages
    // (the cooking ball) goes under it while it shows.
    if (auto* window = qobject_cast<KTWindow*>(this->window()))
        window->addCoveringLayer(this);
    layoutContent();
    // The white sheet slides up from below while the dimmed background fades in.
    KTView::setAlpha(m_mask, 0);
    setContentDrop(m_contentView->height());
    const double from = m_contentView->height();
    KTAnimator::animate(this, "present", 500, KTTiming::spring(1.0, 0.5), [this, from](double t) {
        KTView::setAlpha(m_mask, KTAnimator::lerp(0.0, 1.0, t));
        setContentDrop(KTAnimator::lerp(from, 0.0, t));
    });
}

void KOPopupSettingView::hide(std::function<void()> done) {
    if (m_hiding) {
        // Already closing: the block runs when that close ends.
        if (done)
            m_pendingHideBlocks.push_back(std::move(done));
        return;
    }
    m_hiding = true;
    // A closing sheet is only a picture: taps go to the page beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<KOPopupSettingView> weakSelf(this);
    const double fromAlpha = KTView::alpha(m_mask);
    const double fromDrop = m_contentDrop;
    KTAnimator::animate(
        this, "present", 500, KTTiming::spring(1.0, 0.5),
        [this, fromAlpha, fromDrop](double t) {
            KTView::setAlpha(m_mask, KTAnimator::lerp(fromAlpha, 0.0, t));
            setContentDrop(KTAnimator::lerp(fromDrop, m_contentView->height(), t));
        },
        [weakSelf, done = std::move(done)](bool) {
            if (done)
                done();
            if (!weakSelf)
                return;
            for (const auto& pending : std::exchange(weakSelf->m_pendingHideBlocks, {}))
                pending();
            if (weakSelf)
                KOWindowCate::removeOverlay(weakSelf);
        });
}

void KOPopupSettingView::cancel() {
    if (m_hiding)
        return;
    if (m_cancleBlock)
        m_cancleBlock();
    hide(nullptr);
}

void KOPopupSettingView::commitCallBack() {
    if (m_hiding)
        return;
    if (!m_completion) {
        hide(nullptr);
        return;
    }
    if (m_completion(m_viewModel))
        hide(nullptr);
}

void KOPopupSettingView::switchAction() {
    const auto probe =
        m_viewModel ? m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe) : nullptr;
    if (!probe || m_hiding)
        return;
    const bool on = !probe->enable();
    setSwitchImage(on);
    probe->updateMoreSetIsEnable(on);
    if (on)
        m_viewModel->checkMoreSetViewModelMutex(probe);
    const double from = KTView::alpha(m_rulerMask);
    const double to = on ? 0.0 : 1.0;
    // Touches follow the veil's target at once: a lifted veil lets the wheels turn straight away.
    m_rulerMask->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    if (!on)
        leaveVeiledWheels();
    KTAnimator::animate(m_rulerMask, "veil", 100, KTTiming::easeInOut(), [this, from, to](double t) {
        KTView::setAlpha(m_rulerMask, KTAnimator::lerp(from, to, t));
    });
    KOQuilOvenModeSetViewModel::showShockByCallView(this);
}

void KOPopupSettingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

bool KOPopupSettingView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mask && event->type() == QEvent::MouseButtonPress) {
        // A touch on the dimmed background cancels.
        cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KOPopupSettingView::layoutContent() {
    const double w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const double h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const double s = KTPhoneProfile::current().scale();
    const double b = KTPhoneProfile::current().safeArea.bottom();
    m_mask->setGeometry(0, 0, int(w), int(h));
    const double contentH = kPopupSettingContentHeight * s;
    const QRectF content(0, h - contentH + m_contentDrop, w, contentH);
    m_contentView->setGeometry(content.toRect());
    // Only the two top corners are curved: the rounded shape runs past the bottom edge.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, contentH + kPopupSettingCornerRadius), kPopupSettingCornerRadius,
                        kPopupSettingCornerRadius);
    m_contentView->setMask(QRegion(path.toFillPolygon().toPolygon()));
    const int titleW = m_titleLabel->sizeHint().width();
    m_titleLabel->setGeometry(KTFont::singleLineRect(m_titleLabel->font(), QRect(20, 21, titleW, 18)));
    m_switchImg->setGeometry(int(w) - 16 - 40, 21 + 9 - 12, 40, 23);
    const double pickerH = qMax(0.0, contentH - 191 - b * s);
    const double pickerCentreY = contentH / 2 - (15 + b / 2);
    m_pickerView->setGeometry(QRectF(0, pickerCentreY - pickerH / 2, w, pickerH).toRect());
    m_rulerMask->setGeometry(m_pickerView->geometry());
    m_rulerMask->raise();
    m_commitBtn->setGeometry(16, int(contentH - 50 - 55), int(w) - 32, 55);
}
