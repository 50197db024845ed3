// The keyboard of a run without a display: with KORVEX_HEADLESS=1, KORVEX_KEYS lists the keys
// getch and kbhit receive, typed one at a time as the program asks for them; once they are used
// up the window is closed as the user would close it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windowdata.h"

struct ScriptedKey {
    platform::UINT virtualKey;  // what WM_KEYDOWN carries
    platform::BYTE typed;       // the character it types, 0 for none
};

// The KORVEX_KEYS notation: each character is typed as itself; a name in braces types a key
// without a character of its own: {Enter} {Esc} {Tab} {Backspace} {Up} {Down} {Left} {Right}
// {Home} {End} {PgUp} {PgDn} {Insert} {Delete} {F1} .. {F9}; "{{" types a brace. Names are
// matched without regard to case. An unknown or unclosed name gives an error text instead.
std::optional<std::vector<ScriptedKey>> parseScriptedKeys(std::string_view text,
                                                          std::string* error);

// Whether the keyboard is scripted: KORVEX_KEYS set (even empty) and a window system that takes
// injected keys.
bool keysAreScripted();

// Called when the window's key queue is empty: types the next scripted key into the window and
// returns true, or, with the script used up, saves the window's visible page to the bitmap file
// KORVEX_SNAPSHOT names (when set), asks the window to close and returns false. A
// window that does not end the program when closed ends it here, with status 0 and a note on
// standard error: no key can come any more, and waiting would hang the run.
bool typeNextScriptedKey(WindowData& data);
