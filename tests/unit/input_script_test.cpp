// The KORVEX_KEYS language: what each script reads as, and the fault and its position for each
// bad one.
#include <gtest/gtest.h>

#include <string>

#include "input_script.h"

namespace {

using Kind = ScriptEvent::Kind;

// One event as a short text: the kind and what it carries.
std::string describe(const ScriptEvent& e) {
    // Writes the virtual key, then the typed character as a number, so the script "a" reads as
    // "65/97", and "{Down}", which types no character, as "40/0".
    auto key = [&] { return std::to_string(e.virtualKey) + "/" + std::to_string(int(e.typed)); };
    auto at = [&] { return std::to_string(e.x) + "," + std::to_string(e.y); };
    // Each kind prints only the fields it carries; a click names its button from rightButton.
    switch (e.kind) {
        case Kind::type:
            return "type " + key();
        case Kind::pause:
            return "wait " + std::to_string(e.milliseconds);
        case Kind::keyDown:
            return "down " + key();
        case Kind::keyUp:
            return "up " + key();
        case Kind::move:
            return "move " + at();
        case Kind::click:
            return std::string(e.rightButton ? "right " : "left ") + at();
        case Kind::doubleClick:
            return "dblclick " + at();
        case Kind::wheel:
            return "wheel " + std::to_string(e.wheelDelta);
        case Kind::snapshot:
            return "snapshot " + e.file;
    }
    // Reached only for a kind value outside the listed enumerators.
    return "?";
}

std::string describe(const std::vector<ScriptEvent>& events) {
    std::string text;
    // The separator goes before every event but the first; describe never returns an empty string,
    // so an empty list alone gives "".
    for (const ScriptEvent& e : events) text += (text.empty() ? "" : "; ") + describe(e);
    return text;
}

// Key names match whatever their case, "{{" types a literal '{' with no virtual key, and one
// "{hold}" expands into a key-down, a pause and a key-up.
TEST(InputScript, ReadsEachEvent) {
    const struct {
        const char* script;
        const char* events;
    } cases[] = {
        {"a{{{Down}{enter}", "type 65/97; type 0/123; type 40/0; type 13/13"},
        {"1 ;", "type 49/49; type 32/32; type 0/59"},
        {"{F9}{space}{ESC}{down}{UP}{:}",
         "type 120/0; type 32/32; type 27/27; type 40/0; type 38/0; type 0/58"},
        {"{wait 500}x{WAIT 0}", "wait 500; type 88/120; wait 0"},
        {"{down Left}{up left}{down q}", "down 37/0; up 37/0; down 81/113"},
        {"{hold Right 300}", "down 39/0; wait 300; up 39/0"},
        {"{ move  120 80 }{click 5 -6}", "move 120,80; left 5,-6"},
        {"{click LEFT 1 2}{click right 3 4}{dblclick 7 8}", "left 1,2; right 3,4; dblclick 7,8"},
        {"{wheel up}{Wheel Down}", "wheel 120; wheel -120"},
        {"{snapshot out/end picture.bmp }", "snapshot out/end picture.bmp"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        const auto events = parseInputScript(c.script, &error);
        // ASSERT rather than EXPECT, so a failed parse ends this case before the empty result is
        // dereferenced, and shows the parser's message.
        ASSERT_TRUE(events) << error;
        EXPECT_EQ(describe(*events), c.events);
    }
}

// Positions count from 1 and point at the opening '{' of the faulty item: in "hello, {wait}" the
// brace is the eighth character.
TEST(InputScript, NamesTheFaultAndItsPosition) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"ab{Up", "a '{' is not closed at position 3"},
        {"x{}", "unknown key name {} at position 2"},
        {"{F10}", "unknown key name {F10} at position 1"},
        {"hello, {wait}", "{wait} needs a number of milliseconds at position 8"},
        {"{wait -5}", "{wait} needs a number of milliseconds at position 1"},
        {"{wait 10ms}", "{wait} needs a number of milliseconds at position 1"},
        {"{down Left Right}", "{down} needs a key at position 1"},
        {"{up Shift}", "unknown key name {Shift} at position 1"},
        {"{hold Left}", "{hold} needs a key and a number of milliseconds at position 1"},
        {"{hold Left long}", "{hold} needs a key and a number of milliseconds at position 1"},
        {"{move 1}", "{move} needs X and Y as numbers at position 1"},
        {"{click x 2}", "{click} needs X and Y as numbers at position 1"},
        {"{click middle 1 2}", "{click} takes left or right, not middle, at position 1"},
        {"{dblclick 1 99999}", "{dblclick} needs X and Y as numbers at position 1"},
        {"{wheel left}", "{wheel} takes up or down at position 1"},
        {"{snapshot}", "{snapshot} needs a file name at position 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        // A rejected script gives a result that tests false, and the message is written through
        // the pointer.
        EXPECT_FALSE(parseInputScript(c.script, &error));
        // The whole message must match exactly, wording and position together.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
