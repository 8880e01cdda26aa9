// The pages of this folder that others open by class name.
#include "account/KOChangeBindPhoneVC.h"
#include "account/KOChangePwdShowVC.h"
#include "account/KOInputPhoneNumVC.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kAccountPagesRegistered = [] {
    KOPageFactory::registerClass<KOInputPhoneNumVC>(QStringLiteral("KOInputPhoneNumVC"));
    KOPageFactory::registerClass<KOChangePwdShowVC>(QStringLiteral("KOChangePwdShowVC"));
    KOPageFactory::registerClass<KOChangeBindPhoneVC>(QStringLiteral("KOChangeBindPhoneVC"));
    return true;
}();
} // namespace
