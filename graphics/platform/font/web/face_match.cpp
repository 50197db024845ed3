// Face lookup in the browser: the faces the build shipped with the page. (Being completed: until
// then every request falls back to the built-in face.)
#include "../face_match.h"

namespace platform {

bool findFace(const FontRequest&, const std::function<bool(const char* path, int index)>&) {
    return false;
}

}  // namespace platform
