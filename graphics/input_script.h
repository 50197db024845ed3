// The language of KORVEX_KEYS: typed characters and keys, pauses, held keys, the mouse and
// pictures, read into the list of events a scripted run plays.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

struct ScriptEvent {
    enum class Kind {
        type,         // a key typed: pressed and released, when the program looks for one
        pause,        // {wait N}: the next event is due `milliseconds` after this one
        keyDown,      // held from now, repeating as the keyboard does
        keyUp,        //
        move,         // the pointer to x, y
        click,        // a press and release of `button` at x, y
        doubleClick,  // two quick left clicks at x, y
        wheel,        // `wheelDelta` (+-120) at the pointer's position
        snapshot,     // the window's picture to `file`
    };
    Kind kind;
    platform::UINT virtualKey = 0;  // keys: what WM_KEYDOWN carries
    platform::BYTE typed = 0;       // keys: the character typed, 0 for none
    unsigned milliseconds = 0;      // pause
    int x = 0, y = 0;               // move, click, doubleClick
    bool rightButton = false;       // click
    int wheelDelta = 0;             // wheel
    std::string file{};             // snapshot
};

// Reads a script. Each character is typed as itself and "{{" types a brace; braces hold a key
// name ({Enter} {Esc} {Tab} {Backspace} {Space} {Up} {Down} {Left} {Right} {Home} {End} {PgUp}
// {PgDn} {Insert} {Delete} {F1}..{F9}) or a command: {wait N} {down K} {up K} {hold K N}
// {move X Y} {click X Y} {click right X Y} {dblclick X Y} {wheel up} {wheel down}
// {snapshot FILE}, where K is a key name or a single character. Names and commands are matched
// without regard to case. A fault gives nothing, and `error` a sentence naming the 1-based
// position of the brace where it is.
std::optional<std::vector<ScriptEvent>> parseInputScript(std::string_view text, std::string* error);
