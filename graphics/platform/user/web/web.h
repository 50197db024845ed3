// The web page's window backend, shared by its files: one per thread that makes windows, owning
// the ring its windows' input arrives in and each window's front buffer.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "../mouse_buttons.h"
#include "../window.h"
#include "page.h"

namespace platform::web {

// What the backend keeps of each window it made.
struct WebWindow {
    Window* window = nullptr;
    int index = 0;  // on the page
    FrontBuffer front;
    std::unique_ptr<std::uint8_t[]> pixels;
    ClientMouse mouse;
};

class WebBackend final : public WindowBackend {
public:
    WebBackend();
    bool create(Window& window) override;
    void destroy(Window& window) override;
    void show(Window&) override {}
    void present(Window& window, const RECT& rect, const Bitmap* source) override;
    // Pages the backend makes are presented from straight, sparing a paint its copy.
    Bitmap* createBitmap(Window& window, int width, int height) override;
    bool canPresentFrom(Window& window, const Bitmap& bitmap) const override;
    bool waitForEvents(std::chrono::steady_clock::time_point until) override;
    void interruptWait() override;
    void pump() override;  // input.cpp
    void beginMove(Window&) override {}
    void minimize(Window&) override {}
    void openMenu(Window& window) override;

private:
    WebWindow* find(int index);
    void dispatch(const PageEvent& event);  // input.cpp
    void onKey(WebWindow& shown, const PageEvent& event);
    void onButtonDown(WebWindow& shown, const PageEvent& event);
    void onButtonUp(WebWindow& shown, const PageEvent& event);

    std::unique_ptr<InputRing> ring_;
    std::atomic<bool> interrupted_{false};
    std::vector<std::unique_ptr<WebWindow>> windows_;
};

}  // namespace platform::web
