/* The bridge's header must stay plain C. */
#include <sonder.h>
