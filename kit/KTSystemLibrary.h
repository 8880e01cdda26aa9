#pragma once

#include <QLibrary>
#include <QString>

// A system library the app depends on but loads only when a feature first needs it, so that the
// start does not pay for it: the library is loaded here and its functions looked up by name.
// It is a dependency as much as one linked at build time, so a missing library or function ends
// the program with a message naming it, as a failed start would have.
class KTSystemLibrary {
public:
    // name as the linker knows it ("zbar" for libzbar.so.0), with its major version.
    KTSystemLibrary(const QString& name, int version);

    template <typename F> void resolve(F& function, const char* symbol) {
        function = reinterpret_cast<F>(resolveOrEnd(symbol));
    }

private:
    QFunctionPointer resolveOrEnd(const char* symbol);

    QLibrary m_library;
};
