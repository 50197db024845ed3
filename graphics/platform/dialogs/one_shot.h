// A value handed to whichever thread takes it next, once: how tests script a dialog's answer
// before the dialog runs, on the program's thread or a window thread.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace platform::dialogs {

template <typename T>
class OneShot {
public:
    void put(T value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }
    // The value put last, or nothing when none waits; either way none waits afterwards.
    std::optional<T> take() {
        std::lock_guard guard(lock_);
        return std::exchange(value_, std::nullopt);
    }

private:
    std::mutex lock_;
    std::optional<T> value_;
};

}  // namespace platform::dialogs
