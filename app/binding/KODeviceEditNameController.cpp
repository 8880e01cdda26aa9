/*
 * Shows a text field holding the oven's current name and sends the edited one through the rename
 * command of the view model. Edits pass through textChanged, which sets the state of the save
 * button and enforces the length limit. A tap on that button or the Return key leads to save,
 * which either leaves at once or starts the command. The subscriptions made in viewDidLoad then
 * handle the outcome, and success updates the session before the opener hears of it and the page
 * is popped.
 */
#include "binding/KODeviceEditNameController.h"

#include "session/KOOvenDeviceModel.h"

#include "session/KOUserInfo.h"
#include "widgets/KPTipsUtil.h"
#include <KTTextLimit.h>

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTTextField.h>

#include <QPointer>

namespace {
// Oven names are at most 16 UTF-16 units; a cut keeps characters whole.
} // namespace

KODeviceEditNameController::KODeviceEditNameController(QObject* parent) : KOMineBaseController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void KODeviceEditNameController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("编辑名称")));
    setBaseNavRightTitle(KOLocalized(QStringLiteral("保存")));
    view()->setObjectName(QStringLiteral("deviceEditNamePage"));
    view()->setStyleSheet(QStringLiteral("#deviceEditNamePage { background: white; }"));

    m_nickNameTextF = new KTTextField(view());
    m_nickNameTextF->setObjectName(QStringLiteral("nickNameTextF"));
    m_nickNameTextF->setFont(KTFont::medium(18));
    m_nickNameTextF->setTextColor(Qt::black);
    m_nickNameTextF->setClearButtonWhileEditing(true);
    m_nickNameTextF->setPlaceholder(KOLocalized(QStringLiteral("请输入设备名称")));
    m_nickNameTextF->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; "
                                                  "selection-background-color: #F53F03; }"));
    // The name is read once here, so setNickName has to be called before the view loads.
    m_nickNameTextF->setText(m_nickName);
    m_underline = new QWidget(view());
    m_underline->setObjectName(QStringLiteral("nickNameUnderline"));
    m_underline->setStyleSheet(QStringLiteral("background: #FF3F00;"));

    // The reply arrives later, so the handler holds the page weakly and does nothing once it is
    // gone.
    QPointer<KODeviceEditNameController> weak(this);
    m_bag.add(m_viewModel.renameCommand().values().subscribe([weak](const QVariant&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        const QString name = weak->m_nickNameTextF->text();
        KOUserInfo* info = KOUserInfo::userInfo();
        if (info->deviceModel()) {
            // The model changes before the session is passed to cacheInfo, so that call already
            // sees the new name. With no oven in the session both steps are skipped, yet the
            // opener is still told.
            info->deviceModel()->setCustom_device_name(name);
            KOUserInfo::cacheInfo(info);
        }
        if (weak->m_changeBlock)
            weak->m_changeBlock(name);
        if (KTNavigationController* nav = weak->navigationController())
            nav->popViewController(true);
    }));
    m_bag.add(m_viewModel.renameCommand().errors().subscribe(
        [](const KTError& error) { KPTipsUtil::showErrorWithTips(KOLocalized(error.domain)); }));
    connect(baseNavigationRightItem(), &QAbstractButton::clicked, this, [this] { save(); });
    // Return presses "保存" as a tap does: nothing while it is greyed out (no name typed).
    connect(m_nickNameTextF, &QLineEdit::returnPressed, this, [this] {
        if (baseNavigationRightItem()->isEnabled())
            baseNavigationRightItem()->click();
    });
    setInitialFocus(m_nickNameTextF);
    // textEdited fires for the user's edits and not for setText, so shortening the text inside
    // textChanged does not call it again.
    connect(m_nickNameTextF, &QLineEdit::textEdited, this,
            [this](const QString& text) { textChanged(text); });
    // Filling the field by code sent no textEdited, so this call sets the first state of the save
    // button and applies the limit to the given name.
    textChanged(m_nickNameTextF->text());
    viewDidLayoutSubviews();
}

void KODeviceEditNameController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // A layout can come from the base class before the field exists. The underline is made in the
    // same pass of viewDidLoad, so this one test covers both.
    if (!m_nickNameTextF)
        return;
    const int w = view()->width();
    m_nickNameTextF->setGeometry(16, barHeight() + 32, w - 32, 40);
    // The field spans 32 to 72 below the bar and the line takes its last pixel row, at 71.
    m_underline->setGeometry(16, barHeight() + 32 + 40 - 1, w - 32, 1);
}

void KODeviceEditNameController::viewWillDisappear(bool) {
    if (m_nickNameTextF)
        m_nickNameTextF->clearFocus();
}

void KODeviceEditNameController::textChanged(const QString& text) {
    baseNavigationRightItem()->setEnabled(!text.isEmpty());
    // A name exactly at the limit passes untouched; one unit more is cut and the tip is shown.
    if (text.size() > KOOvenDeviceModel::CustomNameLimit) {
        m_nickNameTextF->setText(KTTextLimit::truncated(text, KOOvenDeviceModel::CustomNameLimit));
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("限制16个字符")), view());
    }
}

void KODeviceEditNameController::save() {
    const QString name = m_nickNameTextF->text();
    // An empty or unchanged name closes the page without a request, and the change block is not
    // called.
    if (name.isEmpty() || name == m_nickName) {
        if (KTNavigationController* nav = navigationController())
            nav->popViewController(true);
        return;
    }
    KPTipsUtil::showHUDWithMessage(QString(), view());
    // Without an oven in the session the command still runs, with an empty did.
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    m_viewModel.renameCommand().execute({oven ? oven->did() : QString(), name});
}
