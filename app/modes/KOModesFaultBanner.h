#pragma once

#include <QPointer>
#include <functional>

class KOStatusHud;
class KTViewController;

// The fault banner of the modes tab and the mode page: "烤箱故障" at offsetY in the page's view;
// its button pushes the fault page with the code the oven reports when it is tapped.
namespace KOModesFaultBanner {

KOStatusHud* show(KTViewController* page, double offsetY, std::function<qint64()> currentCode);

} // namespace KOModesFaultBanner
