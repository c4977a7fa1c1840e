#pragma once

#include <QtCore/qglobal.h>

#if defined(PILCROW_LIBRARY)
#define PILCROW_EXPORT Q_DECL_EXPORT
#else
#define PILCROW_EXPORT Q_DECL_IMPORT
#endif
