// The built-in face in the browser. (Being completed.)
#include "../builtin_face.h"

namespace platform {

std::span<const unsigned char> builtinFace() {
    return {};
}

}  // namespace platform
