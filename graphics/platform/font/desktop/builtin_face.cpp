// The face built into the library, for a machine whose fontconfig offers none (a bare container,
// a broken configuration): text then still draws. The build embeds DejaVu Sans Mono, taken from
// Debian's fonts-dejavu-core, whose licence allows this; KORVEX_BUILTIN_FACE names the file.
#include "../builtin_face.h"

#define KORVEX_STRINGIFY(x) #x
#define KORVEX_PATH(x) KORVEX_STRINGIFY(x)

// The assembler copies the file's bytes into the read-only data; the symbols stay hidden, so the
// shared library needs no relocation for them.
asm(".section .rodata\n"
    ".balign 16\n"
    ".hidden korvex_builtin_face_begin\n"
    ".hidden korvex_builtin_face_end\n"
    "korvex_builtin_face_begin:\n"
    ".incbin \"" KORVEX_PATH(KORVEX_BUILTIN_FACE) "\"\n"
    "korvex_builtin_face_end:\n"
    ".previous\n");

extern "C" const unsigned char korvex_builtin_face_begin[];
extern "C" const unsigned char korvex_builtin_face_end[];

namespace platform {

std::span<const unsigned char> builtinFace() {
    return {korvex_builtin_face_begin, korvex_builtin_face_end};
}

}  // namespace platform
