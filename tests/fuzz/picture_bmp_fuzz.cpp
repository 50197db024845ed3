// Fuzzes the picture loader's BMP decoder: the input is the file's bytes (see picture_fuzz.h).
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzPicture(data, size, {'B', 'M'});
    return 0;
}
