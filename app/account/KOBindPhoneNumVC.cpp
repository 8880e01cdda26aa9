#include "account/KOBindPhoneNumVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"
#include "widgets/LinkLabel.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QFontMetrics>
#include <QRegularExpression>

KOBindPhoneNumVC::KOBindPhoneNumVC(QObject* parent) : KOPhoneCodeStepVC(parent) {
    setObjectName(QStringLiteral("KOBindPhoneNumVC"));
}

int KOBindPhoneNumVC::purpose() const {
    return VerifyCodeTypeBindPhone;
}

uint KOBindPhoneNumVC::formType() const {
    return OperatePhonePwdTypeBindPhone;
}

int KOBindPhoneNumVC::phoneTakenCode() const {
    return ServerCodePhoneBound;
}

void KOBindPhoneNumVC::fillRequest() {
    auto request = viewModel()->sendMsgReq();
    request->setType(QString::number(m_loginType));
    request->setThird_code(m_thirdCode);
}

void KOBindPhoneNumVC::viewDidLoad() {
    KOPhoneCodeStepVC::viewDidLoad();
    m_linkLabel = new LinkLabel(view());
    m_linkLabel->setObjectName(QStringLiteral("linkLabel"));
    const QString user = KOLocalized(QStringLiteral("用户协议"));
    const QString privacy = KOLocalized(QStringLiteral("隐私政策"));
    m_linkLabel->setText(KTFormat::string(
        KOLocalized(QStringLiteral("注册即代表您同意“科维尔”App的用户协议及隐私政策")), {user, privacy}));
    m_linkLabel->setTextColor(QColor(0xAF, 0xB3, 0xC1));
    m_linkLabel->setLinkTextColor(QColor(0xFF, 0x3F, 0x00));
    m_linkLabel->setSelectedBackgroudColor(Qt::transparent);
    m_linkLabel->setFont(KTFont::regular(11));
    m_linkLabel->addRegularString(QRegularExpression::escape(user));
    m_linkLabel->addRegularString(QRegularExpression::escape(privacy));
    QPointer<KOBindPhoneNumVC> weak(this);
    m_linkLabel->regularLinkClickBlock = [weak, user](const QString& text) {
        if (weak)
            KOAccountFlow::push(weak, KOAccountFlow::infoWebPage(text.contains(user) ? 0 : 1));
    };
    viewDidLayoutSubviews();
}

void KOBindPhoneNumVC::viewDidLayoutSubviews() {
    KOPhoneCodeStepVC::viewDidLayoutSubviews();
    if (!m_linkLabel)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const int textWidth = QFontMetrics(KTFont::regular(11)).horizontalAdvance(m_linkLabel->text());
    // A sentence wider than the screen wraps inside it.
    const int inset = std::max(0, (phone.width - textWidth - 5) / 2);
    const int bottomGap = phone.safeArea.bottom() > 0 ? 60 : 26;
    const int width = view()->width() - 2 * inset;
    const int height = std::max(14, m_linkLabel->heightForWidth(width));
    m_linkLabel->setGeometry(inset, view()->height() - bottomGap - height, width, height);
}
