// A headless window for the drawing tests, with every repaint request it receives recorded and
// small helpers that read the active page back.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "headless_windows.h"
#include "platform/gdi/objects.h"

namespace drawing_test {

// One repaint request in window coordinates; none means the whole window.
using Repaint = std::optional<platform::RECT>;

inline std::mutex repaintsLock;
inline std::vector<Repaint> repaints;

inline void recordRepaint(HWND, const platform::RECT* rect) {
    std::lock_guard guard(repaintsLock);
    repaints.push_back(rect ? Repaint(*rect) : std::nullopt);
}

inline std::string describe(const Repaint& repaint) {
    if (!repaint) return "whole window";
    return "(" + std::to_string(repaint->left) + ", " + std::to_string(repaint->top) + ", " +
           std::to_string(repaint->right) + ", " + std::to_string(repaint->bottom) + ")";
}

// Opens a kWidth by kHeight window with the default state and starts recording repaints.
class DrawingTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        ASSERT_GE(initwindow(kWidth, kHeight, "drawing"), 0);
        platform::observeInvalidations(recordRepaint);
        takeRepaints();
    }

    void TearDown() override {
        platform::observeInvalidations(nullptr);
        closegraph(-2);
    }

    // The repaint requests since the last call, oldest first, as text for readable failures.
    static std::vector<std::string> takeRepaints() {
        std::lock_guard guard(repaintsLock);
        std::vector<std::string> seen;
        for (const Repaint& repaint : std::exchange(repaints, {}))
            seen.push_back(describe(repaint));
        return seen;
    }

    static WindowData& window() { return *BGI__GetWindowDataPtr(); }
    static platform::DeviceContext& pageContext(int page) { return *window().pageDC[page]; }
    // A page's context as a drawing call finds it: a page is given the pen and text colour set
    // while another page was active when it becomes active itself. The active page is put back.
    static platform::DeviceContext& drawingContext(int page) {
        const int active = getactivepage();
        setactivepage(page);
        if (BGI__GetKorvexDC()) BGI__ReleaseKorvexDC();
        setactivepage(active);
        return pageContext(page);
    }

    // A pixel of the active page in window coordinates, 0x00RRGGBB.
    static std::uint32_t at(int x, int y) { return pagePixel(getactivepage(), x, y); }

    // Rows y0..y1 of columns x0..x1 of the active page: '#' for `ink`, '.' for black, '?' else.
    static std::vector<std::string> picture(int x0, int y0, int x1, int y1,
                                            std::uint32_t ink = 0xFFFFFF) {
        std::vector<std::string> rows;
        for (int y = y0; y <= y1; ++y) {
            std::string row;
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t pixel = at(x, y);
                row += pixel == ink ? '#' : pixel == 0 ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Writes pattern(x, y, page) into every pixel of a page, under the drawing lock.
    template <typename Pattern>
    static void paintPage(int page, Pattern pattern) {
        platform::Bitmap& bitmap = *pageContext(page).bitmap;
        HDC lock = BGI__GetKorvexDC();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) bitmap.row(y)[x] = pattern(x, y, page);
        if (lock) BGI__ReleaseKorvexDC();
    }

    // How many pixels of the active page are not black.
    static int inkedPixels() {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) count += at(x, y) != 0;
        return count;
    }
};

}  // namespace drawing_test
