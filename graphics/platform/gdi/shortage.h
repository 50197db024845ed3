// Running out of memory fails one drawing call: the shape calls run their work through
// failOnShortage, which turns a failed allocation into FALSE with ERROR_NOT_ENOUGH_MEMORY, so no
// exception leaves the platform and what was painted before the shortage stays painted.
#pragma once

#include <new>
#include <stdexcept>

#include "../kernel/kernel.h"
#include "../types.h"

namespace platform {

template <typename Draw>
BOOL failOnShortage(Draw draw) noexcept {
    try {
        return draw();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {  // a size past what a container can hold
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}

}  // namespace platform
