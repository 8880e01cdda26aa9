/*
 * Opens a sheet on a copy of one setting, lets the picker change that copy, and hands it to the
 * caller when OK is accepted. showCookStatusViewWith builds the sheet, chooses how the copy's
 * range is made, sets up the picker, adds the sheet to the window and calls present. Both buttons
 * end in dismiss, but only OK validates the copy and passes the completion along. m_dismissing
 * ties the closing steps together: once set it stays set, so a sheet serves for one showing.
 */
#include "settingsheets/KOModifyCookStatusView.h"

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
#include <QPainter>
#include <QPointer>
#include <QPushButton>

// Takes the steps in a fixed order: blocks, copy, fonts, picker, window, animation. A null
// viewModel still opens a sheet, but it has nothing to edit, and of its two buttons only Cancel
// then closes it.
KOModifyCookStatusView* KOModifyCookStatusView::showCookStatusViewWith(
    const QString& title, const KOQuilOvenModeSetViewModelPtr& viewModel,
    const KOQuilOvenModeSetViewModelPtr& associateVM, const QString& unitString,
    bool showRulerOnlyWithMoreSet, Completion completion, OkBlock okBlock, std::function<void()> cancleBlock,
    QWidget* host) {
    Q_UNUSED(unitString);
    Q_UNUSED(showRulerOnlyWithMoreSet);
    QWidget* window = host ? host : KOWindowCate::KO_KeyWindow();
    if (!window)
        return nullptr; // nowhere to show it
    auto* sheet = new KOModifyCookStatusView;
    sheet->m_completion = std::move(completion);
    sheet->m_cancleBlock = std::move(cancleBlock);
    sheet->m_okBlock = std::move(okBlock);
    if (viewModel) {
        // A probe target depends on a second setting, so the copy's range is worked out from that
        // setting's configValue().
        if (viewModel->type() == ModeSetTypeProbeTemp && associateVM) {
            sheet->m_viewModel =
                viewModel->copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(associateVM->configValue());
        } else if (viewModel->type() == ModeSetTypeTime && associateVM &&
                   associateVM->type() == ModeSetTypeTempGear) {
            // A time that goes with a temperature gear gets its range from that gear. The value is
            // put in afterwards, so that it meets the new range and not the old one.
            sheet->m_viewModel =
                viewModel->copyMyselfObjectUpdateTimeConfigRangeByAssociateViewModel(associateVM);
            // The running time stays when it fits the gear's range.
            sheet->m_viewModel->updateCurrentValue(viewModel->currentValue());
        } else {
            // With no second setting to heed, a plain copy is enough. The picker and OK work on
            // sheet->m_viewModel, not on the caller's object.
            sheet->m_viewModel = viewModel->copyMyselfObject();
        }
    }
    sheet->m_title = title;
    sheet->m_titleLabel->setText(title);
    // Fonts by the kind of value: gear names large, numbers in Rubik with their unit beside them.
    const uint type = sheet->m_viewModel ? sheet->m_viewModel->type() : uint(ModeSetTypeTime);
    // A missing setting counts as a time here. A temperature gear matches no branch and keeps the
    // picker's standard row font.
    if (type == ModeSetTypePowerGear) {
        sheet->m_picker->setBigFont(KTFont::medium(45));
    } else if (type == ModeSetTypeTemperature || type == ModeSetTypeProbeTemp) {
        sheet->m_picker->setBigFont(KTFont::font(QStringLiteral("Rubik-Regular"), 60));
        sheet->m_picker->setUnitFont(KTFont::font(QStringLiteral("Rubik-Regular"), 28));
    } else if (type != ModeSetTypeTempGear) {
        sheet->m_picker->setBigFont(KTFont::font(QStringLiteral("Rubik-Regular"), 60));
        sheet->m_picker->setUnitFont(KTFont::regular(18));
    }
    // setViewModel prepares the wheels for the copy and selects the rows of its value; the reload
    // then fills the rows and puts the wheels on them.
    sheet->m_picker->setViewModel(sheet->m_viewModel);
    sheet->m_picker->reloadData();
    // On the window once its wheel shows: the keyboard gives the wheel the focus as it opens.
    KOWindowCate::addOverlay(window, sheet);
    sheet->present();
    return sheet;
}

KOModifyCookStatusView::KOModifyCookStatusView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("modifyCookStatusView"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::medium(18));
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_picker = new KOModeSetPickerView(this);
    // Taller rows than the picker's default of 50 * s, to hold the 60 point figures set when the
    // sheet is opened.
    m_picker->setItemHeight(90 * KTPhoneProfile::current().scale());
    m_cancelBtn = new KOButton(KOLocalized(QStringLiteral("取消")), this);
    m_cancelBtn->setFont(KTFont::regular(18));
    m_cancelBtn->setStyleSheet(QStringLiteral("QPushButton { background: #2A2A2F; color: white; border: none;"
                                              " border-radius: 12px; }"));
    m_okBtn = new KOButton(KOLocalized(QStringLiteral("确定")), this);
    m_okBtn->setFont(KTFont::medium(18));
    m_okBtn->setStyleSheet(QStringLiteral("QPushButton { background: #FF3F00; color: white; border: none;"
                                          " border-radius: 12px; }"));
    // The sheet is also the context object of both connections, so they end with it and the
    // captured pointer is not used after that.
    connect(m_cancelBtn, &KOButton::touchUpInside, this, [this]() { clickCancelBtn(); });
    connect(m_okBtn, &KOButton::touchUpInside, this, [this]() { clickOkBtn(); });
    KTBackKeys::setCancelControl(m_cancelBtn);
    KTBackKeys::setDefaultControl(m_okBtn);
}

// Start values for alpha and scale are set before the animation begins, so the sheet does not show
// at full size first. Halfway, at t = 0.5, alpha is 0.5 and scale 0.9.
void KOModifyCookStatusView::present() {
    show();
    raise();
    layoutContent();
    // Springs in from a little smaller and fully transparent; touches are taken meanwhile.
    KTView::setAlpha(this, 0);
    KOView::setScale(this, 0.8);
    KTAnimator::animate(this, "present", 500, KTTiming::spring(1.0, 0.5), [this](double t) {
        KTView::setAlpha(this, KTAnimator::lerp(0.0, 1.0, t));
        KOView::setScale(this, KTAnimator::lerp(0.8, 1.0, t));
    });
}

// Closes the sheet once, however often it is called. The first call runs the animation; later ones
// only queue their block, and a later call without a block does nothing.
void KOModifyCookStatusView::dismiss(std::function<void()> done) {
    if (m_dismissing) {
        // Already closing: the block runs when that close ends.
        if (done)
            m_pendingDismissBlocks.push_back(std::move(done));
        return;
    }
    m_dismissing = true;
    // A closing sheet is only a picture: taps go to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The end callback may come after the sheet has been deleted, so it checks this pointer and
    // does not capture the sheet directly.
    QPointer<KOModifyCookStatusView> weakSelf(this);
    // Closing starts from what is on screen. A sheet closed halfway through its opening fades from
    // alpha 0.5 and scale 0.9, without jumping to full size first.
    const double fromAlpha = KTView::alpha(this);
    const double fromScale = KOView::scale(this);
    KTAnimator::animate(
        this, "present", 500, KTTiming::spring(1.0, 0.5),
        [this, fromAlpha, fromScale](double t) {
            KTView::setAlpha(this, KTAnimator::lerp(fromAlpha, 0.0, t));
            KOView::setScale(this, KTAnimator::lerp(fromScale, 0.8, t));
        },
        [weakSelf, done = std::move(done)](bool) {
            // The queued blocks are moved into a local before the overlay is removed, because the
            // sheet may not outlive its removal. From then on only locals are used: done runs
            // first, then the queued blocks in the order they came. If the sheet is already gone,
            // done still runs.
            std::vector<std::function<void()>> pending;
            if (weakSelf) {
                pending = std::exchange(weakSelf->m_pendingDismissBlocks, {});
                KOWindowCate::removeOverlay(weakSelf);
            }
            if (done)
                done();
            for (const auto& block : pending)
                block();
        });
}

// Reloading makes the picker build its row texts again while staying on its selected rows.
void KOModifyCookStatusView::updateTempUnitImage(qint64 tempUnit) {
    m_tempUnit = tempUnit;
    m_picker->reloadData();
}

// The completion is not passed on, so cancelling never reports a value.
void KOModifyCookStatusView::clickCancelBtn() {
    dismiss(nullptr);
}

// The check of m_dismissing keeps a second tap during the closing animation from queuing the
// completion again.
void KOModifyCookStatusView::clickOkBtn() {
    if (m_dismissing || !m_viewModel)
        return;
    // Where the setting carries a probe entry, it is switched on before the validation block runs,
    // so that block and the completion both see it enabled.
    if (const auto probe = m_viewModel->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe))
        probe->updateMoreSetIsEnable(true);
    // Without a validation block every value is accepted. A refusal returns here, before anything
    // has started to close.
    if (m_okBlock && !m_okBlock(m_viewModel))
        return;
    // Setting and completion are copied into the closure because it runs after the sheet has been
    // taken off the window, when its members may no longer exist.
    const auto edited = m_viewModel;
    const Completion completion = m_completion;
    dismiss([edited, completion]() {
        if (completion)
            completion(edited);
    });
}

void KOModifyCookStatusView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

// Paints the whole area black, so that the window's content does not show through once the sheet
// is fully opaque.
void KOModifyCookStatusView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// Title and picker are measured from the top, the buttons from the bottom, and the picker takes
// what lies between. For a height of 844, a status bar of 47 and a bottom inset of 34, the buttons
// start at 735 and the picker runs from 132 for 578. Before the sheet has a size, the phone's is
// used.
void KOModifyCookStatusView::layoutContent() {
    const int w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const int h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const int statusBar = KTPhoneProfile::current().statusBarHeight;
    const int safeBottom = KTPhoneProfile::current().safeArea.bottom();
    m_titleLabel->setGeometry(0, statusBar, w, 55);
    const int buttonTop = h - safeBottom - 20 - 55;
    // At a width of 390, Cancel covers 16 to 187 and OK starts at 203, both 171 wide with 16
    // between them. OK's width is what remains, so at 391 it takes the odd pixel and the right
    // margin stays 16.
    m_cancelBtn->setGeometry(16, buttonTop, w / 2 - 8 - 16, 55);
    m_okBtn->setGeometry(m_cancelBtn->geometry().right() + 1 + 16, buttonTop,
                         w - 16 - (m_cancelBtn->geometry().right() + 1 + 16), 55);
    const int pickerTop = statusBar + 55 + 30;
    // In a very low window the height stops at 0 and does not go negative.
    m_picker->setGeometry(30, pickerTop, w - 60, qMax(0, buttonTop - 25 - pickerTop));
}
