// The pages of this folder that others open by class name.
#include "messages/KOMessageCenterController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kMessagesPagesRegistered = [] {
    KOPageFactory::registerClass<KOMessageCenterController>(QStringLiteral("KOMessageCenterController"));
    return true;
}();
} // namespace
