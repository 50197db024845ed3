#!/usr/bin/env bash
# Installs the built library into a fresh prefix and builds programs against it as a user would:
# a C++ file with the pkg-config line, the README's program, a C file, and a CMake project with
# find_package(korvex). Each runs headless with scripted keys and must print what it read (the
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

cmake -S "$here/cmake_project" -B "$work/project" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$cxxflags" >/dev/null
cmake --build "$work/project" >/dev/null
expect "$work/project/hello" "C++ read key 120"
echo "installed library: pkg-config C++, C and find_package builds all ran"
