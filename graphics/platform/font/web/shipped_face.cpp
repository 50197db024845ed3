// Fetching the shipped faces: a synchronous request from the calling thread (a worker: the page's
// own thread never draws text). Faces opened by name are written to the in-page file system
// under /korvex/fonts.
#include "shipped_face.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>

extern "C" {
// web/files.js: the bytes of `url`, relative to the page, in memory from malloc; null when the
// request fails.
unsigned char* korvex_files_fetch(const char* url, std::size_t* size);
}

namespace platform {
namespace {

constexpr char kFolder[] = "/korvex/fonts";

bool writeFile(const std::string& path, const ShippedFace& face) {
    ::mkdir("/korvex", 0755);
    ::mkdir(kFolder, 0755);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(face.bytes.get(), 1, face.size, file) == face.size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

ShippedFace fetchShippedFace(const std::string& name) {
    ShippedFace face;
    face.bytes.reset(korvex_files_fetch(("fonts/" + name).c_str(), &face.size));
    if (!face.bytes) face.size = 0;
    return face;
}

std::string shippedFacePath(const std::string& name) {
    static auto* missing = new std::set<std::string>;
    const std::string path = std::string(kFolder) + "/" + name;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return path;
    if (missing->contains(name)) return {};
    const ShippedFace face = fetchShippedFace(name);
    if (face.size > 0 && writeFile(path, face)) return path;
    missing->insert(name);
    return {};
}

}  // namespace platform
