// The pages of this folder that others open by class name.
#include "messages/KOMessageCenterController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kMessagesPagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOMessageCenterController"),
                                 []() -> KTViewController* { return new KOMessageCenterController; });
    return true;
}();
} // namespace
