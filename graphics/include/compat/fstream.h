// Pre-standard <fstream.h>: file streams named without std::, with <iostream.h> as it included.
// The open modes that the standard dropped (ios::nocreate, ios::noreplace) do not exist.
#ifndef KORVEX_FSTREAM_H
#define KORVEX_FSTREAM_H

#include <fstream>

#include "iostream.h"

using std::filebuf;
using std::fstream;
using std::ifstream;
using std::ofstream;

#endif  // KORVEX_FSTREAM_H
