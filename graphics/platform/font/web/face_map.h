// The font requests the browser build foresaw and the face file fontconfig chose for each
// (face_map.inc, written at configure time by cmake/web_faces.cmake). Plain data, so the desktop
// tests can check the choices against the desktop's own lookup.
#pragma once

namespace platform {

struct ShippedAnswer {
    const char* faceName;
    const char* generic;  // the request's generic family, as genericFamily() names it
    int weight;
    const char* file;  // in the site's fonts/ folder
    int index;         // of the face in the file
};

inline constexpr ShippedAnswer kShippedAnswers[] = {
#include "face_map.inc"
};

}  // namespace platform
