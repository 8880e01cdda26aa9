/*
 * Supplies what the shared phone-and-code step needs to run as the number change: its purpose, its
 * form type and the server code that means a taken number.
 */
#include "account/KOChangeBindPhoneVC.h"

#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"

KOChangeBindPhoneVC::KOChangeBindPhoneVC(QObject* parent) : KOPhoneCodeStepVC(parent) {
    setObjectName(QStringLiteral("KOChangeBindPhoneVC"));
}

int KOChangeBindPhoneVC::purpose() const {
    return VerifyCodeTypeChangePhone;
}

uint KOChangeBindPhoneVC::formType() const {
    return OperatePhonePwdTypeChangePhone;
}

int KOChangeBindPhoneVC::phoneTakenCode() const {
    return ServerCodePhoneBoundAlt;
}
