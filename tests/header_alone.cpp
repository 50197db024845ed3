// Compiles the public header with nothing before it.
#include "graphics.h"
