// The face files the browser build ships beside each page (in its fonts/ folder), fetched from
// the page's server the first time a program uses one, so a page carries only the faces it draws
// with. Internal to the font layer; callers serialise calls (the font library's lock).
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

namespace platform {

struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
struct ShippedFace {
    std::unique_ptr<unsigned char, FreeBytes> bytes;  // null when the file could not be had
    std::size_t size = 0;
};

// The file's bytes, fetched now.
ShippedFace fetchShippedFace(const std::string& name);

// The file as a path in the in-page file system, written there on first use; empty when the
// file cannot be had (then never asked for again).
std::string shippedFacePath(const std::string& name);

}  // namespace platform
