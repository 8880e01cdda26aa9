/*
 * Turns the shared phone-and-code step into the page that binds a phone number to a sign-in. The
 * overrides give the base class the code's purpose, the form type, the result code for a taken
 * number and two extra request fields. The page itself adds only the consent sentence at the
 * bottom, whose links push the agreement pages.
 */
#include "account/KOBindPhoneNumVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountStyle.h"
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
    // The same request object that the view model's command sends, so fields written here travel
    // with it.
    auto request = viewModel()->sendMsgReq();
    request->setType(QString::number(m_loginType));
    request->setThird_code(m_thirdCode);
}

void KOBindPhoneNumVC::viewDidLoad() {
    KOPhoneCodeStepVC::viewDidLoad();
    QPointer<KOBindPhoneNumVC> weak(this);
    m_linkLabel = KOAccountStyle::agreementLabel(view(), [weak](int type) {
        if (weak)
            KOAccountFlow::push(weak, KOAccountFlow::infoWebPage(type));
    });
    // Layout passes before this point skipped the missing label, so it is placed now.
    viewDidLayoutSubviews();
}

void KOBindPhoneNumVC::viewDidLayoutSubviews() {
    KOPhoneCodeStepVC::viewDidLayoutSubviews();
    if (!m_linkLabel)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // On a 375-wide screen, a 300-wide sentence gets an inset of (375 - 300 - 5) / 2 = 35 on each
    // side.
    const int textWidth = KOAccountStyle::agreementTextWidth(m_linkLabel);
    // A sentence wider than the screen wraps inside it.
    const int inset = std::max(0, (phone.width - textWidth - 5) / 2);
    const int bottomGap = phone.safeArea.bottom() > 0 ? 60 : 26;
    const int width = view()->width() - 2 * inset;
    const int height = std::max(14, m_linkLabel->heightForWidth(width));
    // The bottom edge is fixed, so extra lines grow upwards.
    m_linkLabel->setGeometry(inset, view()->height() - bottomGap - height, width, height);
}
