// The built-in dialogs' window on a real X server, driven through XTest: what Enter, Escape,
// Tab, space, clicks and the close box mean, whichever dialog is built on it.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "platform/user/x11/dialog_window.h"
#include "x11probe.h"

using namespace std::chrono_literals;
using platform::x11::Command;
using platform::x11::DialogWindow;
using platform::x11::Rect;

namespace {

using Action = std::function<void(X11Probe& probe, unsigned long window)>;

// One key tap, with Shift held when shift is set.
struct Tap {
    unsigned long keysym;
    bool shift = false;
};

// The taps are copied into the closure. The window argument is not used.
Action keys(std::vector<Tap> taps) {
    return [taps](X11Probe& probe, unsigned long) {
        for (const Tap& tap : taps) probe.tap(tap.keysym, tap.shift);
    };
}

Action clickAt(int x, int y) {
    // Clicks button 1 at x, y in the window's coordinates.
    return [x, y](X11Probe& probe, unsigned long window) { probe.click(window, x, y, 1); };
}

Action then(Action first, Action second) {
    // Runs first and then second, both on the same probe and window.
    return [=](X11Probe& probe, unsigned long window) {
        first(probe, window);
        second(probe, window);
    };
}

struct Answer {
    Command command;
    std::string text;  // the field's, or the list's current item
    // The defaulted equality compares both the command and the text, which EXPECT_EQ relies on.
    bool operator==(const Answer&) const = default;
};

// Runs the dialog that `build` lays out on its own thread, does `action` to it once it has the
// keyboard, and returns its first answer that `build`'s check accepts.
Answer answerOf(const std::string& title,
                const std::function<std::function<Answer(Command)>(DialogWindow&)>& build,
                const std::function<bool(const Answer&)>& accepts, const Action& action) {
    // The dialog is built and run on its own thread, because run does not return until a command
    // is accepted. The lambda captures title, build and accepts by reference; they stay alive
    // because running.get() is awaited before this function returns. answer keeps the last command
    // read, and returning false from the callback keeps the window open.
    auto running = std::async(std::launch::async, [&] {
        DialogWindow window;
        EXPECT_TRUE(window.usable());
        const auto read = build(window);
        Answer answer{};
        window.run(title, 220, 100, [&](Command command) {
            answer = read(command);
            return accepts(answer);
        });
        return answer;
    });
    // The probe finds the window by title from the test thread, so each case needs a title that no
    // earlier window used.
    X11Probe probe;
    const auto window = probe.findWindow(title);
    EXPECT_NE(window, 0u) << title;
    EXPECT_TRUE(probe.waitForFocus(window)) << title;
    action(probe, window);
    // After 3 s the test fails and asks the window to close; the close box gives Cancel, so get()
    // does not wait for ever.
    if (running.wait_for(3s) != std::future_status::ready) {
        ADD_FAILURE() << title << " is still open";
        probe.requestClose(window);
    }
    return running.get();
}

// Lets gtest print an Answer as, for example, Ok "a" when EXPECT_EQ fails.
void PrintTo(const Answer& answer, std::ostream* out) {
    *out << (answer.command == Command::Ok ? "Ok \"" : "Cancel \"") << answer.text << '"';
}

// A field, then OK (the default button) and Cancel.
constexpr Rect kField{10, 10, 200, 24};
// Clicks land 5 pixels inside each button's x, y corner.
constexpr Rect kOk{10, 50, 80, 24};
constexpr Rect kCancel{100, 50, 80, 24};

}  // namespace

// The form here turns OK down while its field is empty, as the Save dialog turns down a name.
TEST(X11DialogWindow, KeysAndClicksGiveTheCommandOfTheFocusedOrDefaultButton) {
    struct Case {
        const char* what;
        Action action;
        Answer expected;
    };
    // The focus goes round field, OK, Cancel and back to the field; Shift+Tab from the field goes
    // back to Cancel.
    const Case cases[] = {
        {"Enter presses the default button", keys({{XK_a}, {XK_Return}}), {Command::Ok, "a"}},
        {"Escape cancels", keys({{XK_a}, {XK_Escape}}), {Command::Cancel, "a"}},
        {"space types in the field",
         keys({{XK_a}, {XK_space}, {XK_b}, {XK_Return}}),
         {Command::Ok, "a b"}},
        {"Tab then space presses OK", keys({{XK_a}, {XK_Tab}, {XK_space}}), {Command::Ok, "a"}},
        {"Enter presses the focused button",
         keys({{XK_a}, {XK_Tab}, {XK_Tab}, {XK_Return}}),
         {Command::Cancel, "a"}},
        {"Shift+Tab goes back round to Cancel",
         keys({{XK_Tab, true}, {XK_Return}}),
         {Command::Cancel, ""}},
        {"Tab comes round to the field",
         keys({{XK_Tab}, {XK_Tab}, {XK_Tab}, {XK_c}, {XK_Return}}),
         {Command::Ok, "c"}},
        {"a click on OK, turned down, leaves the window open and the focus in the field",
         then(clickAt(kOk.x + 5, kOk.y + 5), keys({{XK_e}, {XK_Return}})),
         {Command::Ok, "e"}},
        {"a click on Cancel cancels", clickAt(kCancel.x + 5, kCancel.y + 5), {Command::Cancel, ""}},
        {"the close box cancels",
         [](X11Probe& probe, unsigned long window) { probe.requestClose(window); },
         {Command::Cancel, ""}},
    };
    // number makes each case's window title different, so findWindow cannot pick up a window from
    // an earlier case.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto build = [](DialogWindow& window) {
            // The field starts empty. The returned reader holds a reference into window, so it is
            // only used while run is going on that window's thread.
            auto& field = window.addField(kField, "");
            window.addButton(kOk, "OK", Command::Ok, true);
            window.addButton(kCancel, "Cancel", Command::Cancel, false);
            return std::function<Answer(Command)>([&field](Command command) {
                return Answer{command, field.text()};
            });
        };
        // Cancel is always accepted, but OK only with text in the field. That is why the click on
        // OK with an empty field leaves the window open until e and Enter arrive.
        const auto accepts = [](const Answer& answer) {
            return answer.command == Command::Cancel || !answer.text.empty();
        };
        const Answer answer = answerOf("Korvex dialog window form " + std::to_string(++number),
                                       build, accepts, c.action);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(X11DialogWindow, TheListMovesWithTheKeysAndTakesADoubleClick) {
    struct Case {
        const char* what;
        Action action;
        Answer expected;
    };
    const std::vector<std::string> items = {"first", "second", "third"};
    // The list starts on "second"; its top row is at y = 10.
    const Case cases[] = {
        {"Up moves and stops at the top",
         keys({{XK_Up}, {XK_Up}, {XK_Return}}),
         {Command::Ok, "first"}},
        {"Down moves and stops at the bottom",
         keys({{XK_Down}, {XK_Down}, {XK_Return}}),
         {Command::Ok, "third"}},
        {"a click moves without taking",
         then(clickAt(20, 12), keys({{XK_Escape}})),
         {Command::Cancel, "first"}},
        {"a double click takes", then(clickAt(20, 12), clickAt(20, 12)), {Command::Ok, "first"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto build = [&](DialogWindow& window) {
            // The list is three lines high, so all three items show; a click at y = 12 falls on
            // the top row, "first".
            auto& list = window.addList({10, 10, 200, 3 * window.lineHeight()}, items, 1);
            // The answer's text is the item at the list's current index.
            return std::function<Answer(Command)>([&list, &items](Command command) {
                return Answer{command, items[std::size_t(list.current())]};
            });
        };
        const Answer answer = answerOf(
            "Korvex dialog window list " + std::to_string(++number), build,
            [](const Answer&) { return true; }, c.action);
        EXPECT_EQ(answer, c.expected);
    }
}
