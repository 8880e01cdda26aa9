// The pages of this folder that others open by class name.
#include "oven/KOControlViewController.h"
#include "oven/KOErrorDetailViewController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kOvenPagesRegistered = [] {
    KOPageFactory::registerClass<KOControlViewController>(QStringLiteral("KOControlViewController"));
    KOPageFactory::registerClass<KOErrorDetailViewController>(QStringLiteral("KOErrorDetailViewController"));
    return true;
}();
} // namespace
