#include "settingsheets/KOModifyCookStatusView.h"

#include "settingsheets/KOModeSetPickerView.h"
#include "widgets/KOWindowCate.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

KOModifyCookStatusView* KOModifyCookStatusView::showCookStatusViewWith(
    const QString& title, const KOQuilOvenModeSetViewModelPtr& viewModel,
    const KOQuilOvenModeSetViewModelPtr& associateVM, const QString& unitString,
    bool showRulerOnlyWithMoreSet, Completion completion, OkBlock okBlock, std::function<void()> cancleBlock,
    QWidget* host) {
    Q_UNUSED(unitString);
    Q_UNUSED(showRulerOnlyWithMoreSet);
    auto* sheet = new KOModifyCookStatusView;
    sheet->m_completion = std::move(completion);
    sheet->m_cancleBlock = std::move(cancleBlock);
    sheet->m_okBlock = std::move(okBlock);
    if (viewModel) {
        if (viewModel->type() == ModeSetTypeProbeTemp && associateVM) {
            sheet->m_viewModel =
                viewModel->copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(associateVM->configValue());
        } else if (viewModel->type() == ModeSetTypeTime && associateVM &&
                   associateVM->type() == ModeSetTypeTempGear) {
            sheet->m_viewModel =
                viewModel->copyMyselfObjectUpdateTimeConfigRangeByAssociateViewModel(associateVM);
            // The running time stays when it fits the gear's range.
            sheet->m_viewModel->updateCurrentValue(viewModel->currentValue());
        } else {
            sheet->m_viewModel = viewModel->copyMyselfObject();
        }
    }
    sheet->m_title = title;
    sheet->m_titleLabel->setText(title);
    QWidget* window = host ? host : KOWindowCate::KO_KeyWindow();
    if (window)
        KOWindowCate::addOverlay(window, sheet);
    else
        sheet->resize(KTPhoneProfile::current().size());
    sheet->m_picker->setViewModel(sheet->m_viewModel);
    sheet->show();
    return sheet;
}

KOModifyCookStatusView::KOModifyCookStatusView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("modifyCookStatusView"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::medium(18));
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_picker = new KOModeSetPickerView(this);
    m_cancelBtn = new QPushButton(KOLocalized(QStringLiteral("取消")), this);
    m_cancelBtn->setFont(KTFont::regular(18));
    m_cancelBtn->setStyleSheet(QStringLiteral("QPushButton { background: #2A2A2F; color: white; border: none;"
                                              " border-radius: 12px; }"));
    m_okBtn = new QPushButton(KOLocalized(QStringLiteral("确定")), this);
    m_okBtn->setFont(KTFont::medium(18));
    m_okBtn->setStyleSheet(QStringLiteral("QPushButton { background: #FF3F00; color: white; border: none;"
                                          " border-radius: 12px; }"));
    connect(m_cancelBtn, &QPushButton::clicked, this, [this]() { clickCancelBtn(); });
    connect(m_okBtn, &QPushButton::clicked, this, [this]() { clickOkBtn(); });
}

void KOModifyCookStatusView::show() {
    QWidget::show();
    raise();
    layoutContent();
}

void KOModifyCookStatusView::dismiss(std::function<void()> done) {
    if (m_dismissing)
        return;
    m_dismissing = true;
    QPointer<KOModifyCookStatusView> weakSelf(this);
    KTScheduler::shared().after(500, [weakSelf, done = std::move(done)]() {
        if (weakSelf)
            KOWindowCate::removeOverlay(weakSelf);
        if (done)
            done();
    });
}

void KOModifyCookStatusView::updateTempUnitImage(qint64 tempUnit) {
    m_tempUnit = tempUnit;
    m_picker->setViewModel(m_viewModel);
}

void KOModifyCookStatusView::clickCancelBtn() {
    dismiss(nullptr);
}

void KOModifyCookStatusView::clickOkBtn() {
    if (m_dismissing || !m_viewModel)
        return;
    if (const auto probe = m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe))
        probe->updateMoreSetIsEnable(true);
    if (m_okBlock && !m_okBlock(m_viewModel))
        return;
    const auto edited = m_viewModel;
    const Completion completion = m_completion;
    dismiss([edited, completion]() {
        if (completion)
            completion(edited);
    });
}

QString KOModifyCookStatusView::getReturnString(const KOQuilOvenModeSetViewModel& set, double value,
                                                bool needUnit, bool isRule, const QString& unitStr) {
    switch (set.type()) {
    case ModeSetTypePowerGear:
        return QString::number(value, 'f', 0) + unitStr;
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        return QString::number(value, 'f', 0) + (needUnit ? QStringLiteral("°C") : QString());
    case ModeSetTypeTime: {
        const qint64 seconds = qint64(value);
        const qint64 h = seconds / 3600;
        const qint64 m = (seconds / 60) % 60;
        if (isRule)
            return QString::asprintf("%lld:%02lld:00", h, m);
        if (h > 0) {
            const qint64 step = KOQuilText::integerValue(set.unitValue()) / 60;
            if (step >= 60 || step == 10) {
                // Hours with up to two decimals, trailing zeros dropped.
                QString text = QString::number(double(h) + double(m) / 60.0, 'f', 2);
                while (text.contains(QLatin1Char('.')) &&
                       (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
                    text.chop(1);
                return text + QStringLiteral("h");
            }
            return QString::asprintf("%lld:%02lld", h, m);
        }
        return QString::number(m);
    }
    default:
        return QString();
    }
}

void KOModifyCookStatusView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void KOModifyCookStatusView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_dismissing ? QColor(0, 0, 0, 0) : QColor(Qt::black));
}

void KOModifyCookStatusView::layoutContent() {
    const int w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const int h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const int statusBar = KTPhoneProfile::current().statusBarHeight;
    const int safeBottom = KTPhoneProfile::current().safeArea.bottom();
    m_titleLabel->setGeometry(0, statusBar, w, 55);
    const int buttonTop = h - safeBottom - 20 - 55;
    m_cancelBtn->setGeometry(16, buttonTop, w / 2 - 8 - 16, 55);
    m_okBtn->setGeometry(m_cancelBtn->geometry().right() + 1 + 16, buttonTop,
                         w - 16 - (m_cancelBtn->geometry().right() + 1 + 16), 55);
    const int pickerTop = statusBar + 55 + 30;
    m_picker->setGeometry(30, pickerTop, w - 60, qMax(0, buttonTop - 25 - pickerTop));
}
