#include "settingsheets/KOPopupSettingView.h"

#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "widgets/KOWindowCate.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
const int kContentHeight = 420;
}

KOPopupSettingView* KOPopupSettingView::popupInView(QWidget* view, const QString& settingTitle,
                                                    const QString& ownModeName,
                                                    const KOQuilOvenModeSetViewModelPtr& viewModel,
                                                    const KOQuilOvenModeSetViewModelPtr& associateVM,
                                                    const QString& unitString, bool inCooking,
                                                    bool showRulerOnlyWithMoreSet, Completion completion,
                                                    Cancel cancleBlock) {
    // The sheet covers the view its caller gives, else the key window.
    QWidget* host = view ? view : KOWindowCate::KO_KeyWindow();
    auto* sheet = new KOPopupSettingView;
    sheet->m_completion = std::move(completion);
    sheet->m_cancleBlock = std::move(cancleBlock);
    sheet->updateTitle(settingTitle, ownModeName, viewModel, associateVM, unitString, inCooking,
                       showRulerOnlyWithMoreSet);
    if (host) {
        KOWindowCate::addOverlay(host, sheet);
    } else {
        sheet->resize(KTPhoneProfile::current().size());
    }
    sheet->show();
    return sheet;
}

KOPopupSettingView::KOPopupSettingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popupSettingView"));
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("popupContent"));
    m_contentView->setAutoFillBackground(true);
    QPalette p = m_contentView->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_contentView->setPalette(p);
    m_titleLabel = new QLabel(m_contentView);
    m_titleLabel->setFont(KTFont::medium(18));
    m_titleLabel->setStyleSheet(QStringLiteral("color: #1F1F1F;"));
    auto* probeSwitch = new KOQuilSwitch(m_contentView);
    probeSwitch->setObjectName(QStringLiteral("popupProbeSwitch"));
    m_switch = probeSwitch;
    connect(m_switch, &QAbstractButton::clicked, this, [this]() { switchAction(); });
    m_pickerView = new KOModeSetPickerView(m_contentView);
    m_rulerMask = new QWidget(m_contentView);
    m_rulerMask->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 200);"));
    m_rulerMask->hide();
    m_commitBtn = new QPushButton(m_contentView);
    m_commitBtn->setObjectName(QStringLiteral("popupCommit"));
    m_commitBtn->setFont(KTFont::medium(18));
    m_commitBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(255, 63, 0); color: white; border: none;"
                       " border-radius: 12px; }"));
    m_commitBtn->setText(KOLocalized(QStringLiteral("确定")));
    connect(m_commitBtn, &QPushButton::clicked, this, [this]() { commitCallBack(); });
}

void KOPopupSettingView::updateTitle(const QString& title, const QString& ownModeName,
                                     const KOQuilOvenModeSetViewModelPtr& viewModel,
                                     const KOQuilOvenModeSetViewModelPtr& associateVM,
                                     const QString& unitString, bool inCooking,
                                     bool showRulerOnlyWithMoreSet) {
    m_inCooking = inCooking;
    m_showRulerOnly = showRulerOnlyWithMoreSet;
    m_unitStr = unitString;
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
    m_titleLabel->setText(title);
    m_commitBtn->setText(ownModeName.isEmpty() ? KOLocalized(QStringLiteral("确定"))
                                               : KOLocalized(QStringLiteral("开始")) + ownModeName);
    if (m_viewModel && m_viewModel->type() == ModeSetTypeProbeTemp && inCooking) {
        if (const auto preheat = m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat))
            preheat->updateMoreSetIsCanControlled(false);
    }
    m_pickerView->setViewModel(m_viewModel);
    refreshProbe();
    layoutContent();
}

void KOPopupSettingView::refreshProbe() {
    const auto probe = m_viewModel && m_viewModel->type() == ModeSetTypeProbeTemp
                           ? m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)
                           : nullptr;
    const bool showSwitch = probe && m_showRulerOnly;
    m_switch->setVisible(showSwitch);
    m_switch->setChecked(probe && probe->enable());
    // With the probe off there is nothing to pick: the wheel is veiled.
    m_rulerMask->setVisible(showSwitch && !probe->enable());
}

void KOPopupSettingView::show() {
    QWidget::show();
    raise();
    layoutContent();
}

void KOPopupSettingView::hide(std::function<void()> done) {
    if (m_hiding)
        return;
    m_hiding = true;
    m_contentView->move(m_contentView->x(), height());
    update();
    QPointer<KOPopupSettingView> weakSelf(this);
    KTScheduler::shared().after(500, [weakSelf, done = std::move(done)]() {
        if (done)
            done();
        if (weakSelf)
            KOWindowCate::removeOverlay(weakSelf);
    });
}

void KOPopupSettingView::hide() {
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
    if (!probe)
        return;
    probe->updateMoreSetIsEnable(!probe->enable());
    m_viewModel->checkMoreSetViewModelMutex(probe);
    KOQuilOvenModeSetViewModel::showShockByCallView(this);
    refreshProbe();
}

void KOPopupSettingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void KOPopupSettingView::mousePressEvent(QMouseEvent* event) {
    // A touch on the dimmed backdrop cancels.
    if (!m_contentView->geometry().contains(event->position().toPoint()))
        hide();
}

void KOPopupSettingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, m_hiding ? 0 : 102));
}

void KOPopupSettingView::layoutContent() {
    const int w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const int h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const int bottomInset = KTPhoneProfile::current().safeArea.bottom();
    const int contentHeight = kContentHeight + bottomInset;
    m_contentView->setGeometry(0, m_hiding ? h : h - contentHeight, w, contentHeight);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, contentHeight + 20), 20, 20);
    m_contentView->setMask(QRegion(path.toFillPolygon().toPolygon()));
    m_titleLabel->setGeometry(24, 24, w - 48 - 60, 30);
    m_switch->setGeometry(w - 24 - 51, 24, 51, 31);
    m_pickerView->setGeometry(24, 74, w - 48, 216);
    m_rulerMask->setGeometry(m_pickerView->geometry());
    m_commitBtn->setGeometry(16, 74 + 216 + 30, w - 32, 55);
}
