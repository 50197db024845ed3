#!/usr/bin/env bash
# Builds the C libraries the browser build links (zlib, libpng, libjpeg-turbo, giflib, FreeType)
# with emcc, from the same Debian source packages as the desktop build's libraries, so that the
# browser decodes pictures and renders glyphs exactly as the desktop does. The sources come
# through apt with a private package list (the system's apt sources are left alone); apt checks
# them against the signed archive index. Usage: build_libraries.sh DIR, which ends up holding
# DIR/prefix/{include,lib}. A second run with everything built does nothing.
set -euo pipefail
# emcc runs its JavaScript tools with the node in PATH; they need the modules Debian installs.
export NODE_PATH=/usr/share/nodejs
DIR=$(realpath -m "$1")
PREFIX=$DIR/prefix
STAMP=$PREFIX/built-v1
[ -f "$STAMP" ] && exit 0
PACKAGES=(zlib libpng1.6 libjpeg-turbo giflib freetype)

mkdir -p "$DIR/apt/lists/partial" "$DIR/apt/cache/archives/partial" "$DIR/apt/sources" \
  "$DIR/src" "$PREFIX"
rm -rf "$DIR/build"
cat >"$DIR/apt/sources/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $(. /etc/os-release && echo "$VERSION_CODENAME")
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
APT=(apt-get -q -o "Dir::State::Lists=$DIR/apt/lists" -o Dir::Etc::SourceList=/dev/null
  -o "Dir::Etc::SourceParts=$DIR/apt/sources" -o "Dir::Cache=$DIR/apt/cache"
  -o APT::Sandbox::User=root)
"${APT[@]}" update >/dev/null
# Unpacked with the Debian changes applied, as the desktop build's libraries were built.
(cd "$DIR/src" && rm -rf ./* && "${APT[@]}" source "${PACKAGES[@]}" >/dev/null 2>&1) || {
  echo "Could not fetch the Debian sources of ${PACKAGES[*]}." >&2
  exit 1
}
source_of() { find "$DIR/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }

JOBS=$(nproc)
FLAGS="-O2 -pthread"
configure_and_install() {  # NAME SOURCE [cmake options]
  local name=$1 source=$2
  shift 2
  emcmake cmake -S "$source" -B "$DIR/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_C_FLAGS="$FLAGS" -DBUILD_SHARED_LIBS=OFF "$@" \
    >/dev/null
  cmake --build "$DIR/build/$name" -j "$JOBS" >/dev/null
  cmake --install "$DIR/build/$name" >/dev/null
}

# zlib and giflib are built file by file: Debian's zlib source lacks what its cmake build lists,
# and giflib has no cmake build.
static_library() {  # NAME SOURCE FILE...
  local name=$1 source=$2
  shift 2
  mkdir -p "$DIR/build/$name"
  for file in "$@"; do
    emcc $FLAGS -c "$source/$file.c" -o "$DIR/build/$name/$file.o"
  done
  emar rcs "$PREFIX/lib/lib$name.a" "$DIR/build/$name"/*.o
}
mkdir -p "$PREFIX/lib" "$PREFIX/include"
ZLIB=$(source_of zlib)
# What zlib's configure would do on a system with unistd.h and stdarg.h.
sed -i 's|^#ifdef HAVE_UNISTD_H .*|#if 1|; s|^#ifdef HAVE_STDARG_H .*|#if 1|' "$ZLIB/zconf.h"
static_library z "$ZLIB" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
  inffast inflate inftrees trees uncompr zutil
cp "$ZLIB/zlib.h" "$ZLIB/zconf.h" "$PREFIX/include/"
configure_and_install libpng "$(source_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$PREFIX"
# CMake misreads the sizes of wasm32 types from the compiled probe: they are given here.
configure_and_install libjpeg "$(source_of libjpeg-turbo)" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 \
  -DWITH_TURBOJPEG=OFF
GIF=$(source_of giflib)
static_library gif "$GIF" dgif_lib egif_lib gifalloc gif_err gif_hash openbsd-reallocarray
cp "$GIF/gif_lib.h" "$PREFIX/include/"
configure_and_install freetype "$(source_of freetype)" -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
  -DZLIB_ROOT="$PREFIX"
touch "$STAMP"
