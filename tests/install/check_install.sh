#!/usr/bin/env bash
# Installs the built library into a fresh prefix and builds programs against it as a user would:
# a C++ file with the pkg-config line, the README's program, a C file, old-style programs of
# every kind at every language level, and a CMake project with find_package(korvex). Each runs headless with scripted keys and must print what it read (the
# README's, which prints nothing, must leave its snapshot).
#
#   check_install.sh BUILD_DIR "C++ FLAGS" "C FLAGS"     (the flags of the build, e.g. sanitizers)
set -euo pipefail
build=$1
cxxflags=${2:-}
cflags=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export KORVEX_HEADLESS=1 KORVEX_KEYS=x
unset DISPLAY

expect() {  # expect PROGRAM TEXT
    local got
    got=$("$1")
    if [ "$got" != "$2" ]; then
        echo "$1 printed '$got', expected '$2'" >&2
        exit 1
    fi
}

# shellcheck disable=SC2046,SC2086
g++ $cxxflags -o "$work/hello_cpp" "$here/hello.cpp" $(pkg-config --cflags --libs korvex)
expect "$work/hello_cpp" "C++ read key 120"

# The README's own one-file program and its pkg-config line, exactly as a reader copies them.
awk '/^\/\/ hello.cpp$/,/^}$/' "$here/../../README.md" > "$work/readme_hello.cpp"
grep -q 'initwindow' "$work/readme_hello.cpp"
# shellcheck disable=SC2046,SC2086
g++ $cxxflags "$work/readme_hello.cpp" -o "$work/readme_hello" $(pkg-config --cflags --libs korvex)
KORVEX_KEYS= KORVEX_SNAPSHOT="$work/readme_hello.bmp" "$work/readme_hello"
test -s "$work/readme_hello.bmp"

# shellcheck disable=SC2046,SC2086
gcc -std=c99 -Wall -Werror $cflags -o "$work/hello_c" "$here/hello.c" \
    $(pkg-config --cflags --libs korvex)
expect "$work/hello_c" "C read key 120"

# The stand-in headers live in a folder of their own: the prefix's include folder has only
# graphics.h, so no other package's build that probes for windows.h or conio.h finds Korvex's.
for header in windows.h conio.h dos.h iostream.h; do
    test ! -e "$prefix/include/$header"
    test -e "$prefix/include/korvex/compat/$header"
done

# Old-style programs, one for each kind of program users bring, built as their authors would
# with only the pkg-config line, at every language level the headers promise and with the
# warnings on; each checks what it drew and prints it, and must print its .expected text.
old_style() {  # old_style COMPILER STANDARD SOURCE KEYS
    local compiler=$1 standard=$2 source=$3 keys=$4 name flags
    name=$(basename "${source%.*}")
    flags=$cflags
    [[ $source == *.cpp ]] && flags=$cxxflags
    # shellcheck disable=SC2046,SC2086
    "$compiler" -std="$standard" -Wall -Wextra -Werror $flags -o "$work/$name" "$source" \
        $(pkg-config --cflags --libs korvex) ||
        { echo "$name did not build with $compiler -std=$standard" >&2; exit 1; }
    local got
    got=$(cd "$work" && KORVEX_KEYS=$keys "./$name" 2>/dev/null) ||
        { echo "$name ($compiler -std=$standard) failed" >&2; exit 1; }
    if [ "$got" != "$(cat "${source%.*}.expected")" ]; then
        echo "$name ($compiler -std=$standard) printed:" >&2
        echo "$got" >&2
        exit 1
    fi
}
arrows='{Up}{Down}{Left}{Right}{Right}{Home}{End}{PgUp}{PgDn}{Insert}{Delete}{F1}{F9}q'
for source in "$here"/old_style/*.cpp; do
    for standard in c++11 c++14 c++17 c++20 c++23; do
        old_style g++ "$standard" "$source" x
    done
done
for source in "$here"/old_style/*.c; do
    keys=x
    [[ $source == */arrow_keys.c ]] && keys=$arrows
    for standard in c99 c11 c17 c2x; do
        old_style gcc "$standard" "$source" "$keys"
    done
    # clang too, where its sanitizer runtime would not clash with the library's (gcc's).
    [ -z "$cflags" ] && old_style clang c99 "$source" "$keys"
done
[ -z "$cxxflags" ] && old_style clang++ c++17 "$here/old_style/old_streams.cpp" x
test -s "$work/arrow_keys.bmp"

cmake -S "$here/cmake_project" -B "$work/project" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$cxxflags" >/dev/null
cmake --build "$work/project" >/dev/null
expect "$work/project/hello" "C++ read key 120"
echo "installed library: pkg-config C++, C and find_package builds all ran"
