// The pages of this folder that others open by class name.
#include "account/KOChangeBindPhoneVC.h"
#include "account/KOChangePwdShowVC.h"
#include "account/KOInputPhoneNumVC.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kAccountPagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOInputPhoneNumVC"),
                                 []() -> KTViewController* { return new KOInputPhoneNumVC; });
    KOPageFactory::registerClass(QStringLiteral("KOChangePwdShowVC"),
                                 []() -> KTViewController* { return new KOChangePwdShowVC; });
    KOPageFactory::registerClass(QStringLiteral("KOChangeBindPhoneVC"),
                                 []() -> KTViewController* { return new KOChangeBindPhoneVC; });
    return true;
}();
} // namespace
