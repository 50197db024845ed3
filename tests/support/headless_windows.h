// Helpers for tests that open windows without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "windowdata.h"

// Waits until `condition` holds, up to `limit`; returns whether it did.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

// The current window's page as pixels, and its screen picture (headless windows only).
std::uint32_t pagePixel(int page, int x, int y);
void setPagePixel(int page, int x, int y, std::uint32_t pixel);
std::uint32_t screenPixel(int x, int y);
// How many pixels of the current window's screen differ from its visible page, both read at
// once under the drawing lock.
int unshownPixels();
