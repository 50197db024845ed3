// Pre-standard <iostream.h>: the standard streams and their manipulators, named without std:: as
// code written before namespaces expects. Only these names are brought in (not all of std), so
// an old program's own globals such as size or count do not clash with the standard library.
#ifndef KORVEX_IOSTREAM_H
#define KORVEX_IOSTREAM_H

#include <iostream>

using std::cerr;
using std::cin;
using std::clog;
using std::cout;
using std::dec;
using std::endl;
using std::ends;
using std::flush;
using std::hex;
using std::ios;
using std::iostream;
using std::istream;
using std::oct;
using std::ostream;
using std::streambuf;
using std::ws;

#endif  // KORVEX_IOSTREAM_H
