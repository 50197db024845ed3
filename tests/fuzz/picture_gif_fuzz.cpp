// Fuzzes the picture loader's GIF decoder: the input is the file's bytes (see picture_fuzz.h).
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzPicture(data, size, {'G', 'I', 'F', '8', '9', 'a'});
    return 0;
}
