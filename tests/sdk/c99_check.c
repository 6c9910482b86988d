/* Compiles only while the interface is plain C99. */
#include "sdk/plugin.h"
