#include "KTUrlOpener.h"

#include <QDesktopServices>

namespace {

bool isCallAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("tel") || scheme == QLatin1String("telprompt");
}

class SystemUrlOpener : public KTUrlOpener {
public:
    bool openURL(const QUrl& url) override {
        // A desktop's launcher accepts any address and only then finds that nothing places a
        // call: the tap would seem to do nothing at all. Such an address is refused here.
        if (isCallAddress(url) && !systemPlacesCalls())
            return false;
        return QDesktopServices::openUrl(url);
    }
};

std::shared_ptr<KTUrlOpener>& installed() {
    static std::shared_ptr<KTUrlOpener> opener;
    return opener;
}

} // namespace

std::shared_ptr<KTUrlOpener> KTUrlOpener::shared() {
    std::shared_ptr<KTUrlOpener>& opener = installed();
    if (!opener)
        opener = std::make_shared<SystemUrlOpener>();
    return opener;
}

void KTUrlOpener::install(std::shared_ptr<KTUrlOpener> opener) {
    installed() = std::move(opener);
}

bool KTUrlOpener::systemPlacesCalls() {
#if defined(Q_OS_IOS) || defined(Q_OS_ANDROID)
    return true;
#else
    return false;
#endif
}
