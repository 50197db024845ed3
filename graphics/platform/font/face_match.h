// Face lookup through fontconfig: a font request (face name, pitch and family, weight, slant)
// becomes font files to try, best first. The face name is tried first, so an installed face of
// that name, or one fontconfig declares metric-compatible with it (Liberation for Times New Roman,
// Arial and Courier New), wins; then the generic family the request implies. Faces that cannot
// draw plain ASCII text rank last. The browser build has no fontconfig: it ships the files
// fontconfig chose for the library's own requests when the build was made.
#pragma once

#include <functional>

#include "font_object.h"

namespace platform {

// Moves trailing " Bold" and " Italic" words of the face name into the weight and italic fields.
void takeStyleFromName(FontRequest& request);

// The generic family tried after the face name: serif, sans-serif, monospace, cursive or fantasy.
const char* genericFamily(const FontRequest& request);

// Offers the font files that answer the request to `load`, best first, until it accepts one;
// the file accepted is offered first the next time the same request comes. False when none was
// accepted. Callers serialise calls: fontconfig's configuration and that memory are shared.
bool findFace(const FontRequest& request,
              const std::function<bool(const char* path, int index)>& load);

}  // namespace platform
