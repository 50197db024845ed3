// Fuzzes the picture loader's PNG decoder: the input is the file's bytes (see picture_fuzz.h).
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzPicture(data, size, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    return 0;
}
