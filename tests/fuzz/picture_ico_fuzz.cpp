// Fuzzes the picture loader's icon decoder: the input is the file's bytes (see picture_fuzz.h).
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzPicture(data, size, {0, 0, 1, 0});
    return 0;
}
