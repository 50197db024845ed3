// Reading the KORVEX_KEYS language into events.
#include "input_script.h"

#include <strings.h>

#include <charconv>

using namespace platform;
using Kind = ScriptEvent::Kind;

namespace {

// One entry of the brace-name table: the virtual key to press and the character it types, where 0
// means the key types nothing.
struct NamedKey {
    const char* name;
    UINT virtualKey;
    BYTE typed;
};

// The F-keys are counted up from VK_F1 because F1 to F9 have consecutive virtual key codes.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", VK_RETURN, '\r'}, {"Esc", VK_ESCAPE, 27},   {"Tab", VK_TAB, '\t'},
    {"Backspace", VK_BACK, 8},  {"Space", VK_SPACE, ' '}, {"Up", VK_UP, 0},
    {"Down", VK_DOWN, 0},       {"Left", VK_LEFT, 0},     {"Right", VK_RIGHT, 0},
    {"Home", VK_HOME, 0},       {"End", VK_END, 0},       {"PgUp", VK_PRIOR, 0},
    {"PgDn", VK_NEXT, 0},       {"Insert", VK_INSERT, 0}, {"Delete", VK_DELETE, 0},
    {"F1", VK_F1, 0},           {"F2", VK_F1 + 1, 0},     {"F3", VK_F1 + 2, 0},
    {"F4", VK_F1 + 3, 0},       {"F5", VK_F1 + 4, 0},     {"F6", VK_F1 + 5, 0},
    {"F7", VK_F1 + 6, 0},       {"F8", VK_F1 + 7, 0},     {"F9", VK_F1 + 8, 0},
};

// A character's own key: letters and digits have virtual keys of their upper-case code, the space
// its own; other characters need none, as only their character reaches getch.
ScriptEvent characterKey(unsigned char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    // Clearing bit 0x20 upper-cases a letter, so 'a' (0x61) becomes 0x41, the code of 'A'; the
    // typed byte keeps the original case.
    const UINT key = letter ? UINT(c & ~0x20) : digit || c == ' ' ? UINT(c) : 0;
    return {.kind = Kind::type, .virtualKey = key, .typed = BYTE(c)};
}

// A key named in braces, or a single character; nothing for anything else.
std::optional<ScriptEvent> keyNamed(const std::string& name) {
    // A one-character name is taken as that character before the table is searched, so {a} types
    // 'a' with the virtual key of 'A'.
    if (name.size() == 1) return characterKey(static_cast<unsigned char>(name[0]));
    for (const NamedKey& key : kNamedKeys)
        if (strcasecmp(key.name, name.c_str()) == 0)
            return ScriptEvent{
                .kind = Kind::type, .virtualKey = key.virtualKey, .typed = key.typed};
    // An empty name lands here too, since no table entry is empty.
    return std::nullopt;
}

// Splits only on spaces and tabs; runs of them yield no empty words.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        // A word that reaches the end of the text has no following separator, so npos is clamped
        // to the text's size.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

template <typename Number>
std::optional<Number> numberIn(const std::string& word, Number low, Number high) {
    Number value{};
    // The whole word must be consumed and be in range, so "12ms", "+5", or "-3" for an unsigned
    // type all yield nothing.
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (fault != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

bool is(const std::string& word, const char* name) {
    return strcasecmp(word.c_str(), name) == 0;
}

// The longest pause and the widest coordinate a script may give.
constexpr unsigned kLongestWait = 24u * 3600u * 1000u;
// Coordinates may range from -32767 to 32767, and pauses may last up to one day in milliseconds.
constexpr int kFarthest = 32767;

// The events of one braced item, or the fault found in it (a sentence to which the position is
// added).
struct Item {
    std::vector<ScriptEvent> events;
    std::string fault;
};

Item readItem(std::string_view inside) {
    const std::vector<std::string> words = wordsOf(inside);
    // Empty braces give an empty command that matches no key or command and ends at the last
    // fault.
    const std::string command = words.empty() ? "" : words[0];
    const std::size_t arguments = words.empty() ? 0 : words.size() - 1;
    // An Item whose fault text is non-empty marks an error; its events are left empty.
    auto fault = [](std::string text) { return Item{{}, std::move(text)}; };
    // Reads words[first] and words[first + 1] without bounds checks, so each caller checks the
    // argument count before calling it.
    auto point = [&](std::size_t first, Kind kind, bool right) -> std::optional<ScriptEvent> {
        const auto x = numberIn(words[first], -kFarthest, kFarthest);
        const auto y = numberIn(words[first + 1], -kFarthest, kFarthest);
        if (!x || !y) return std::nullopt;
        return ScriptEvent{.kind = kind, .x = *x, .y = *y, .rightButton = right};
    };

    // A key's name alone types it, even where it is also a command's ({Down}, {Up}).
    if (arguments == 0)
        if (std::optional<ScriptEvent> key = keyNamed(command)) return {{*key}, ""};
    if (is(command, "wait")) {
        // Exactly one argument is accepted; any other count leaves ms empty and reports the usage.
        const auto ms = arguments == 1 ? numberIn(words[1], 0u, kLongestWait) : std::nullopt;
        if (!ms) return fault("{wait} needs a number of milliseconds");
        return {{{.kind = Kind::pause, .milliseconds = *ms}}, ""};
    }
    if (is(command, "down") || is(command, "up") || is(command, "hold")) {
        const bool hold = is(command, "hold");
        const std::string usage = hold ? "{hold} needs a key and a number of milliseconds"
                                       : "{" + words[0] + "} needs a key";
        // {down} and {up} take only a key, while {hold} also takes a duration.
        if (arguments != (hold ? 2u : 1u)) return fault(usage);
        std::optional<ScriptEvent> key = keyNamed(words[1]);
        if (!key) return fault("unknown key name {" + words[1] + "}");
        // For {down} and {up} the zero is a placeholder that passes the check below and is never
        // used.
        const auto ms = hold ? numberIn(words[2], 0u, kLongestWait) : std::optional<unsigned>(0);
        if (!ms) return fault(usage);
        ScriptEvent down = *key, up = *key;
        down.kind = Kind::keyDown;
        up.kind = Kind::keyUp;
        if (!hold) return {{is(command, "up") ? up : down}, ""};
        // A hold becomes three events, for example {hold Shift 500} as key down, a 500 ms pause,
        // then key up, once Shift is a known name.
        return {{down, {.kind = Kind::pause, .milliseconds = *ms}, up}, ""};
    }
    if (is(command, "move") || is(command, "dblclick")) {
        const Kind kind = is(command, "move") ? Kind::move : Kind::doubleClick;
        auto event = arguments == 2 ? point(1, kind, false) : std::nullopt;
        if (!event) return fault("{" + words[0] + "} needs X and Y as numbers");
        return {{*event}, ""};
    }
    if (is(command, "click")) {
        // {click X Y} clicks the left button; {click left|right X Y} names the button, and then
        // the coordinates start one word later.
        const bool named = arguments == 3;
        if (named && !is(words[1], "left") && !is(words[1], "right"))
            return fault("{click} takes left or right, not " + words[1] + ",");
        auto event = arguments == 2 || named
                         ? point(named ? 2 : 1, Kind::click, named && is(words[1], "right"))
                         : std::nullopt;
        if (!event) return fault("{click} needs X and Y as numbers");
        return {{*event}, ""};
    }
    if (is(command, "wheel")) {
        if (arguments != 1 || (!is(words[1], "up") && !is(words[1], "down")))
            return fault("{wheel} takes up or down");
        // One wheel notch is 120 units, positive for up and negative for down.
        return {{{.kind = Kind::wheel, .wheelDelta = is(words[1], "up") ? 120 : -120}}, ""};
    }
    if (is(command, "snapshot")) {
        if (arguments == 0) return fault("{snapshot} needs a file name");
        // The 8 skips the command's own letters ("snapshot" is eight long), so the file name keeps
        // any inner spaces that splitting into words would lose.
        const std::size_t name = inside.find_first_not_of(" \t", inside.find(words[0]) + 8);
        std::string file(inside.substr(name));
        file.erase(file.find_last_not_of(" \t") + 1);
        return {{{.kind = Kind::snapshot, .file = file}}, ""};
    }
    // Any other command is reported as an unknown key name together with the whole braced text.
    return fault("unknown key name {" + std::string(inside) + "}");
}

}  // namespace

// Returns every event in script order, or nothing if any braced item is faulty, and then writes
// the reason to error when one is given.
std::optional<std::vector<ScriptEvent>> parseInputScript(std::string_view text,
                                                         std::string* error) {
    std::vector<ScriptEvent> events;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            // Everything outside braces, including a lone '}', tabs and newlines, is typed one
            // character at a time.
            events.push_back(characterKey(static_cast<unsigned char>(text[i])));
            continue;
        }
        // A doubled "{{" types a single '{' and skips the second brace.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            events.push_back(characterKey('{'));
            ++i;
            continue;
        }
        // Positions count from 1, so in "ab{x" the unclosed brace is reported at position 3.
        const std::string position = " at position " + std::to_string(i + 1);
        // The first '}' closes the item, so a braced item can never contain '}'.
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            if (error) *error = "a '{' is not closed" + position;
            return std::nullopt;
        }
        Item item = readItem(text.substr(i + 1, close - i - 1));
        if (!item.fault.empty()) {
            if (error) *error = item.fault + position;
            return std::nullopt;
        }
        events.insert(events.end(), item.events.begin(), item.events.end());
        // The loop's ++i then moves past the closing brace.
        i = close;
    }
    return events;
}
