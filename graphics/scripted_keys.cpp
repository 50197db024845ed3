// The KORVEX_KEYS script: parsed once, shared by every window of the process, and typed into
// whichever window the program waits on.
#include "scripted_keys.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/user/window_system.h"
#include "snapshot.h"

using namespace platform;

namespace {

// A braced key name, the virtual key it sends and the character it types, 0 when it types none.
struct NamedKey {
    const char* name;
    UINT virtualKey;
    BYTE typed;
};

// Searched without regard to case by parseScriptedKeys; F2 to F9 take the codes that follow VK_F1
// in order.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", VK_RETURN, '\r'}, {"Esc", VK_ESCAPE, 27},   {"Tab", VK_TAB, '\t'},
    {"Backspace", VK_BACK, 8},  {"Up", VK_UP, 0},         {"Down", VK_DOWN, 0},
    {"Left", VK_LEFT, 0},       {"Right", VK_RIGHT, 0},   {"Home", VK_HOME, 0},
    {"End", VK_END, 0},         {"PgUp", VK_PRIOR, 0},    {"PgDn", VK_NEXT, 0},
    {"Insert", VK_INSERT, 0},   {"Delete", VK_DELETE, 0}, {"F1", VK_F1, 0},
    {"F2", VK_F1 + 1, 0},       {"F3", VK_F1 + 2, 0},     {"F4", VK_F1 + 3, 0},
    {"F5", VK_F1 + 4, 0},       {"F6", VK_F1 + 5, 0},     {"F7", VK_F1 + 6, 0},
    {"F8", VK_F1 + 7, 0},       {"F9", VK_F1 + 8, 0},
};

// A character's own key: letters and digits have virtual keys of their upper-case code; other
// characters need none, as only their character reaches getch.
ScriptedKey characterKey(unsigned char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    // Clearing bit 0x20 folds a lower-case letter to its upper-case code: 'a' (0x61) gives 0x41,
    // and 'A' stays 0x41.
    const UINT key = letter ? UINT(c & ~0x20) : digit ? UINT(c) : 0;
    return {key, BYTE(c)};
}

// The parsed keys and the index of the next one to type, guarded by the lock.
struct Script {
    std::mutex lock;
    std::vector<ScriptedKey> keys;
    std::size_t next = 0;
};

// Parsed on first use; a parse error leaves the list empty, so the first key asked for ends the
// run.
Script& script() {
    static Script* loaded = [] {
        auto* s = new Script;  // never destroyed: getch may run during the exit
        const char* text = std::getenv("KORVEX_KEYS");
        std::string error;
        if (auto keys = parseScriptedKeys(text ? text : "", &error)) {
            s->keys = std::move(*keys);
        } else {
            std::fprintf(stderr, "Korvex: KORVEX_KEYS: %s; no keys are typed.\n", error.c_str());
        }
        return s;
    }();
    return *loaded;
}

}  // namespace

std::optional<std::vector<ScriptedKey>> parseScriptedKeys(std::string_view text,
                                                          std::string* error) {
    std::vector<ScriptedKey> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            keys.push_back(characterKey(static_cast<unsigned char>(text[i])));
            continue;
        }
        // "{{" is a literal brace; a lone '}' outside a name is typed as an ordinary character.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            keys.push_back(characterKey('{'));
            ++i;
            continue;
        }
        // Example "{Esc}x" with i = 0: close is 4, the name is "Esc", i becomes 4, and the loop's
        // increment moves on to 'x' at 5.
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            if (error) *error = "a '{' at position " + std::to_string(i + 1) + " is not closed";
            return std::nullopt;
        }
        const std::string name(text.substr(i + 1, close - i - 1));
        const NamedKey* found = nullptr;
        // The loop does not stop at a match, but the table's names are distinct, so at most one
        // entry matches.
        for (const NamedKey& key : kNamedKeys)
            if (strcasecmp(key.name, name.c_str()) == 0) found = &key;
        if (!found) {
            if (error) *error = "unknown key name {" + name + "}";
            return std::nullopt;
        }
        keys.push_back({found->virtualKey, found->typed});
        i = close;
    }
    return keys;
}

bool keysAreScripted() {
    static const bool scripted = std::getenv("KORVEX_KEYS") != nullptr;
    // Only the environment check is cached; whether the window system takes injected input is
    // asked on every call.
    return scripted && windowSystemInUse().injectedInput;
}

bool typeNextScriptedKey(WindowData& data) {
    Script& s = script();
    {
        std::lock_guard guard(s.lock);
        // The index moves on under the lock, so two callers never type the same key.
        if (s.next < s.keys.size()) {
            const ScriptedKey key = s.keys[s.next++];
            windowSystemInUse().injectedInput->pressKey(data.window, key.virtualKey, key.typed);
            return true;
        }
    }
    // Done after the lock is released, as the end picture may wait several seconds for another
    // writer.
    writeEndSnapshot(data);
    if (!data.closeExits.load()) {
        std::fputs("Korvex: the keys of KORVEX_KEYS are used up; ending.\n", stderr);
        std::fflush(stderr);
        ExitProcess(0);
    }
    windowSystemInUse().injectedInput->requestClose(data.window);
    return false;
}
