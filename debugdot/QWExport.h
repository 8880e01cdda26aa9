/*
 * Exports the marked classes while QWFlexDotView_EXPORTS is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(QWFlexDotView_EXPORTS)
#define QWFLEXDOTVIEW_EXPORT Q_DECL_EXPORT
#else
#define QWFLEXDOTVIEW_EXPORT Q_DECL_IMPORT
#endif
