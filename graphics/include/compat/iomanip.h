// Pre-standard <iomanip.h>: the stream manipulators with arguments named without std::, with
// <iostream.h> as it included.
#ifndef KORVEX_IOMANIP_H
#define KORVEX_IOMANIP_H

#include <iomanip>

#include "iostream.h"

using std::resetiosflags;
using std::setbase;
using std::setfill;
using std::setiosflags;
using std::setprecision;
using std::setw;

#endif  // KORVEX_IOMANIP_H
