/*
 * Exports the marked classes when KPDividingRuler_EXPORTS is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(KPDividingRuler_EXPORTS)
#define KPDIVIDINGRULER_EXPORT Q_DECL_EXPORT
#else
#define KPDIVIDINGRULER_EXPORT Q_DECL_IMPORT
#endif
