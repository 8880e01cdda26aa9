#include "settingsheets/KOPreheatTemp.h"

#include "KTBackKeys.h"

#include "settingsheets/KOModeSetPickerView.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"

#include <KTAnimator.h>
#include <KTView.h>

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>

KOPreheatTemp* KOPreheatTemp::showInView(QWidget* view, const QString& unityString, const QString& modeName,
                                         const KOQuilOvenModeSetViewModelPtr& viewModel,
                                         Completion completion) {
    Q_UNUSED(unityString);
    auto* page = new KOPreheatTemp;
    page->m_viewModel = viewModel ? viewModel->copyMyselfObject() : nullptr;
    page->m_completion = std::move(completion);
    page->m_picker->setViewModel(page->m_viewModel);
    page->m_picker->reloadData();
    page->m_titleLabel->setText(KOLocalized(KTFormat::string(QStringLiteral("%@温度"), {modeName})));
    page->m_commitBtn->setText(KOLocalized(KTFormat::string(QStringLiteral("开始%@"), {modeName})));
    // Pinned to the host's four edges: it follows the host's size while it is open. Placed once
    // its wheel shows, so that the keyboard gives the wheel the focus as it opens.
    if (view)
        KOWindowCate::addOverlay(view, page);
    else
        page->resize(KTPhoneProfile::current().size());
    page->layoutContent();
    page->show();
    page->raise();
    // Grows in from a little smaller while it fades in.
    KTView::setAlpha(page, 0);
    KOView::setScale(page, 0.8);
    KTAnimator::animate(page, "present", 500, KTTiming::spring(1.0, 0.5), [page](double t) {
        KTView::setAlpha(page, KTAnimator::lerp(0.0, 1.0, t));
        KOView::setScale(page, KTAnimator::lerp(0.8, 1.0, t));
    });
    return page;
}

KOPreheatTemp::KOPreheatTemp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preheatTemp"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_commitBtn = new KOButton(KOLocalized(QStringLiteral("确定")), this);
    m_commitBtn->setObjectName(QStringLiteral("preheatStart"));
    m_commitBtn->setFont(KTFont::medium(19));
    m_commitBtn->setStyleSheet(QStringLiteral("QPushButton { background: #FF3F00; color: white; border: none;"
                                              " border-radius: 12px; }"));
    m_cancleBtn = new KOButton(KOLocalized(QStringLiteral("取消")), this);
    m_cancleBtn->setObjectName(QStringLiteral("preheatCancel"));
    m_cancleBtn->setFont(KTFont::medium(19));
    m_cancleBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(255, 63, 0, 26); color: #FF3F00;"
                       " border: none; border-radius: 12px; }"));
    m_titleLabel = new QLabel(KOLocalized(QStringLiteral("烤箱温度设置")), this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::medium(18));
    m_titleLabel->setStyleSheet(QStringLiteral("color: black;"));
    m_picker = new KOModeSetPickerView(this);
    m_picker->setItemHeight(90 * KTPhoneProfile::current().scale());
    m_picker->setBigFont(KTFont::font(QStringLiteral("Rubik-Regular"), 60));
    m_picker->setUnitFont(KTFont::font(QStringLiteral("Rubik-Regular"), 28));
    connect(m_commitBtn, &KOButton::touchUpInside, this, [this]() { dismiss(true); });
    KTBackKeys::setCancelControl(m_cancleBtn);
    KTBackKeys::setDefaultControl(m_commitBtn);
    connect(m_cancleBtn, &KOButton::touchUpInside, this, [this]() { dismiss(false); });
}

void KOPreheatTemp::dismiss(bool start) {
    // One close per page: a second tap on Start (or Cancel, or the owner's dismiss) while it closes
    // must not start a second preheat or report twice.
    if (m_closing)
        return;
    m_closing = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<KOPreheatTemp> weakSelf(this);
    const double fromAlpha = KTView::alpha(this);
    const double fromScale = KOView::scale(this);
    KTAnimator::animate(
        this, "present", 250, KTTiming::easeInOut(),
        [this, fromAlpha, fromScale](double t) {
            KTView::setAlpha(this, KTAnimator::lerp(fromAlpha, 0.0, t));
            KOView::setScale(this, KTAnimator::lerp(fromScale, 0.8, t));
        },
        [weakSelf, start](bool) {
            if (!weakSelf)
                return;
            weakSelf->hide();
            weakSelf->setParent(nullptr);
            const Completion completion = weakSelf->m_completion;
            const KOQuilOvenModeSetViewModelPtr chosen = start ? weakSelf->m_viewModel : nullptr;
            // Detached from its host above: nothing else frees it.
            weakSelf->deleteLater();
            if (completion)
                completion(chosen);
        });
}

void KOPreheatTemp::updateTempUnitImage(qint64 unit) {
    // The picker already shows the unit beside the value; the name is kept for a later picture.
    m_tempUnitImageName =
        unit == 0 ? QStringLiteral("oven_preheat_degree_c") : QStringLiteral("oven_preheat_degree_f");
}

void KOPreheatTemp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void KOPreheatTemp::layoutContent() {
    const int w = width();
    const int h = height();
    const double s = KTPhoneProfile::current().width / 375.0;
    const int statusBar = KTPhoneProfile::current().statusBarHeight;
    const int safeBottom = KTPhoneProfile::current().safeArea.bottom();
    const int buttonWidth = qRound(w / 2.0 - 24);
    const int buttonTop = h - safeBottom - 20 - 55;
    m_commitBtn->setGeometry(w - qRound(16 * s) - buttonWidth, buttonTop, buttonWidth, 55);
    // A start title longer than its half of the row ("Iniciar: freír con aire") takes a smaller
    // type, as far as 15 points, rather than being cut.
    const QString title = m_commitBtn->text();
    double size = 19;
    while (size > 15 && QFontMetricsF(KTFont::medium(size)).horizontalAdvance(title) > buttonWidth - 12)
        --size;
    m_commitBtn->setFont(KTFont::medium(size));
    m_cancleBtn->setGeometry(qRound(16 * s), buttonTop, buttonWidth, 55);
    const int titleTop = statusBar + qRound(20 * s);
    m_titleLabel->setGeometry(KTFont::singleLineRect(m_titleLabel->font(), QRect(0, titleTop, w, 18)));
    const int pickerTop = titleTop + 18 + qRound(60 * s);
    m_picker->setGeometry(0, pickerTop, w, qMax(0, buttonTop - qRound(50 * s) - pickerTop));
}
