/*
 * Edits the nickname and sends it to the server through the view model's command. Text changes
 * pass through a length check, which also greys out the save button while the field is empty. The
 * command's answer comes back through subscriptions made when the view loads; success stores the
 * name in the session, calls changeBlock and leaves the page. The name to edit has to be set
 * before the view loads, since it is put into the field only then.
 */
#include "mine/KOInfosEditNameController.h"
#include "widgets/KOPageLook.h"

#include "session/KOUserInfo.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTTextField.h>

#include <QLabel>

KOInfosEditNameController::KOInfosEditNameController(QObject* parent) : KOMineBaseController(parent) {}

KOInfosEditNameController::~KOInfosEditNameController() {
    // Ends the subscriptions while the view model and its command still exist.
    m_bag.disposeAll();
}

KOInfosEditViewModel* KOInfosEditNameController::viewModel() {
    // Made on first use and then kept, so the subscriptions and the later execute reach the same
    // command.
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOInfosEditViewModel>();
    return m_viewModel.get();
}

QString KOInfosEditNameController::limited(const QString& text) {
    if (text.size() <= MaxLength)
        return text;
    QString cut = text.left(MaxLength);
    // A cut through a surrogate pair leaves its first half at the end, and that half goes too: 15
    // letters and an emoji of two units make 17, the cut to 16 ends in half the emoji, and 15
    // remain.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

void KOInfosEditNameController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("修改昵称")));
    setBaseNavRightTitle(KOLocalized(QStringLiteral("昵称保存")));
    KOBarButton* right = baseNavigationRightItem();
    right->setTitleFont(KTFont::medium(14));
    right->setTitleColorForState(QColor(175, 179, 193), KOBarButton::StateDisabled);
    right->setTitleColorForState(QColor(255, 63, 0), KOBarButton::StateNormal);
    connect(right, &QAbstractButton::clicked, this, [this]() { clickRightBtn(); });
    KOFillBackground(view(), Qt::white);

    m_field = new KTTextField(view());
    m_field->setObjectName(QStringLiteral("nickNameTextF"));
    setInitialFocus(m_field);
    m_field->setFont(KTFont::medium(18));
    m_field->setTextColor(Qt::black);
    m_field->setClearButtonEnabled(true);
    m_field->setPlaceholder(KOLocalized(QStringLiteral("请输入昵称")));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; "
                                          "selection-background-color: rgb(255, 63, 0); }"));
    m_line = new QWidget(view());
    m_line->setStyleSheet(QStringLiteral("background: rgb(245, 246, 248);"));
    m_notice = new QLabel(KOLocalized(QStringLiteral("最多16个字符")), view());
    m_notice->setObjectName(QStringLiteral("nickNameNoticeLabel"));
    m_notice->setStyleSheet(QStringLiteral("color: rgb(216, 219, 229); background: transparent;"));
    m_notice->setFont(KTFont::regular(14));

    QPointer<KOInfosEditNameController> weak(this);
    m_bag += viewModel()->modifyNickNameCommand().values().subscribe([weak](const bool&) {
        if (weak)
            weak->saved();
    });
    m_bag += viewModel()->modifyNickNameCommand().errors().subscribe(
        [](const KTError& error) { KPTipsUtil::showErrorWithTips(KOLocalized(error.domain)); });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { textChanged(text); });
    // Return presses the bar's button as a tap does: nothing while it is greyed out (no name
    // typed).
    connect(m_field, &QLineEdit::returnPressed, this, [right]() {
        if (right->isEnabled())
            right->click();
    });
    m_field->setText(m_nickName);
    // Called by hand because an empty name changes nothing in the field and sends no signal, which
    // would leave the button enabled.
    textChanged(m_field->text());
    viewDidLayoutSubviews();
}

void KOInfosEditNameController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (!m_field)
        return;
    const int top = barHeight();
    const int width = view()->width();
    m_field->setGeometry(16, top + 20, width - 32, 60);
    m_line->setGeometry(16, top + 79, width - 32, 1);
    m_notice->setGeometry(16, top + 96, width - 32, 20);
}

void KOInfosEditNameController::viewWillDisappear(bool) {
    if (m_field)
        m_field->clearFocus();
}

void KOInfosEditNameController::textChanged(const QString& text) {
    baseNavigationRightItem()->setEnabled(!text.isEmpty());
    if (text.size() > MaxLength) {
        // Setting the cut text calls this method again through the signal; that inner call finds
        // the text within the limit, so the tip shows once.
        m_field->setText(limited(text));
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("限制16个字符")), view());
    }
}

void KOInfosEditNameController::clickRightBtn() {
    changeNickName();
}

void KOInfosEditNameController::popPage() {
    if (KTNavigationController* nav = navigationController())
        nav->popViewController(true);
}

void KOInfosEditNameController::changeNickName() {
    const QString text = m_field ? m_field->text() : QString();
    // An empty or unchanged name just closes the page, without a request and without calling
    // changeBlock.
    if (text.isEmpty() || text == m_nickName) {
        popPage();
        return;
    }
    KPTipsUtil::showHUDWithMessage(QString(), view());
    m_field->clearFocus();
    viewModel()->modifyNickNameCommand().execute(text);
}

void KOInfosEditNameController::saved() {
    const QString text = m_field->text();
    KOUserInfo* info = KOUserInfo::userInfo();
    // The session gets the name before changeBlock runs, so a callback that reads the session
    // finds the new one.
    info->setNick_name(text);
    KOUserInfo::cacheInfo(info);
    KPTipsUtil::hideHUDWithView(view());
    if (changeBlock)
        changeBlock(text);
    popPage();
}
