/*
 * Loads a library on construction and looks up its symbols, ending the program through qFatal at
 * the first failure, so no null function is returned.
 */
#include "KTSystemLibrary.h"

#include <QtGlobal>

KTSystemLibrary::KTSystemLibrary(const QString& name, int version) : m_library(name, version) {
    if (!m_library.load())
        qFatal("%s could not be loaded: %s", qPrintable(name), qPrintable(m_library.errorString()));
}

QFunctionPointer KTSystemLibrary::resolveOrEnd(const char* symbol) {
    const QFunctionPointer function = m_library.resolve(symbol);
    if (!function)
        qFatal("%s not found in %s", symbol, qPrintable(m_library.fileName()));
    return function;
}
