/* Compiled as C, which keeps the public header fit for C callers. */
#include "core/tav_gmx.h"

const char* version_seen_from_c(void) { return tav_gmx_get_version(); }
