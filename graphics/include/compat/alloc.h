/* <alloc.h> of DOS compilers: malloc, calloc, realloc and free, which <stdlib.h> declares. */
#ifndef KORVEX_ALLOC_H
#define KORVEX_ALLOC_H

#include <stdlib.h>

#endif /* KORVEX_ALLOC_H */
