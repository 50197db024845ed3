// The built-in face in the browser: the same DejaVu Sans Mono file the desktop build embeds,
// shipped beside the page and fetched when text first needs it (KORVEX_BUILTIN_FACE_NAME names
// the file).
#include "../builtin_face.h"

#include "shipped_face.h"

#define KORVEX_STRINGIFY(x) #x
#define KORVEX_NAME(x) KORVEX_STRINGIFY(x)

namespace platform {

std::span<const unsigned char> builtinFace() {
    // Fetched once, had or not; never freed, as fonts use it until the process ends.
    static auto* face = new ShippedFace(fetchShippedFace(KORVEX_NAME(KORVEX_BUILTIN_FACE_NAME)));
    return {face->bytes.get(), face->size};
}

}  // namespace platform
