#pragma once

#include <QUrl>
#include <memory>

// Hands an address to the system, as a phone hands a link or a number to the app that takes it.
// The app asks the installed opener, the system's own unless another was installed.
class KTUrlOpener {
public:
    virtual ~KTUrlOpener() = default;

    // Asks the system to open the address; false when nothing on this system takes it, so the
    // caller can tell the user what it cannot do instead of doing nothing.
    virtual bool openURL(const QUrl& url) = 0;

    static std::shared_ptr<KTUrlOpener> shared();
    // nullptr restores the system's.
    static void install(std::shared_ptr<KTUrlOpener> opener);

    // Whether this system places phone calls ("tel:" and "telprompt:" addresses).
    static bool systemPlacesCalls();
};
