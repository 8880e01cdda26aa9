/*
 * Sets the purpose and form type that make the shared phone-and-code step the password-reset page;
 * the rest is inherited.
 */
#include "account/KOForgetPwdVC.h"

#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"

KOForgetPwdVC::KOForgetPwdVC(QObject* parent) : KOPhoneCodeStepVC(parent) {
    setObjectName(QStringLiteral("KOForgetPwdVC"));
}

int KOForgetPwdVC::purpose() const {
    return VerifyCodeTypeForgotPassword;
}

uint KOForgetPwdVC::formType() const {
    return OperatePhonePwdTypeForgotPassword;
}
