// What a file or choice dialog is asked and answers, shared by the dialog calls above this layer
// and the built-in dialogs a window system may offer: the request, the answer and the check a
// chosen name must pass.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::dialogs {

struct Filter {
    std::string description;
    std::vector<std::string> patterns;  // "*.BMP", ...
};

struct Request {
    bool save = false;
    std::string title;
    std::vector<Filter> filters;
    std::string folder;       // absolute; where the dialog starts and relative names belong
    std::string initialName;  // the name the dialog starts with; may be empty
    bool confirmOverwrite = false;
};

enum class Outcome { Chosen, Cancelled, Unavailable };

struct Answer {
    Outcome outcome = Outcome::Unavailable;
    std::string name;  // as chosen or typed
};

// What a name would mean as the answer: why it cannot be one (empty when it can), and whether
// it names a file that already exists.
struct Verdict {
    std::string fault;
    bool exists = false;
};
using Check = std::function<Verdict(const std::string& name)>;

}  // namespace platform::dialogs
