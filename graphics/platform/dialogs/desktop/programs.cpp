// The desktop's dialog programs: zenity (GTK), then kdialog (KDE) for file names, zenity for a
// choice from a list. Each is started with posix_spawnp and an argument vector built here, never
// through a shell, so no title, filter or name can change what runs; it reads nothing, its
// messages are dropped, and the answer comes back on its standard output. Exit status 0 is a
// choice, 1 a cancel; anything else, or a program that cannot be started, hands over to the next
// way of asking. The program gets no descriptor of ours but its standard ones.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "../file_dialog.h"

namespace platform::dialogs {

ProgramRun runDialogProgram(const std::vector<std::string>& arguments) {
    ProgramRun result;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            result.output.append(buffer, std::size_t(n));
        }
        int status = 0;
        pid_t waited;
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    ::close(pipeEnds[0]);
    return result;
}

namespace {

// "*.BMP" is also offered as "*.bmp": both programs match patterns case by case.
std::vector<std::string> bothCases(const std::vector<std::string>& patterns) {
    std::vector<std::string> all;
    for (const std::string& pattern : patterns) {
        std::string lower = pattern, upper = pattern;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& p : {pattern, lower, upper})
            if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
    }
    return all;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Where the dialog opens: the starting name in the folder, or the folder itself.
std::string startingPoint(const Request& request) {
    if (request.initialName.empty()) return request.folder + "/";
    if (request.initialName[0] == '/') return request.initialName;
    return request.folder + "/" + request.initialName;
}

std::vector<std::string> zenityArguments(const Request& request) {
    std::vector<std::string> arguments = {"zenity", "--file-selection", "--title=" + request.title,
                                          "--filename=" + startingPoint(request)};
    if (request.save) arguments.push_back("--save");
    if (request.confirmOverwrite) arguments.push_back("--confirm-overwrite");
    for (const Filter& filter : request.filters) {
        std::string name = filter.description;
        std::replace(name.begin(), name.end(), '|', '/');  // zenity ends the name at a bar
        arguments.push_back("--file-filter=" + name + " | " + joined(bothCases(filter.patterns)));
    }
    // Other formats can be chosen too: the filters suggest, they do not forbid.
    if (!request.filters.empty()) arguments.push_back("--file-filter=All files | *");
    return arguments;
}

std::vector<std::string> kdialogArguments(const Request& request) {
    std::string filters;
    for (const Filter& filter : request.filters)
        filters += filter.description + " (" + joined(bothCases(filter.patterns)) + ")\n";
    if (!request.filters.empty()) filters += "All files (*)";
    // "--" keeps a starting point or filter that begins with '-' from reading as an option.
    return {"kdialog",
            "--title=" + request.title,
            request.save ? "--getsavefilename" : "--getopenfilename",
            "--",
            startingPoint(request),
            filters};
}

std::optional<Answer> ask(const std::vector<std::string>& arguments) {
    ProgramRun result = runDialogProgram(arguments);
    if (result.status == 1) return Answer{Outcome::Cancelled, {}};
    if (result.status != 0) return std::nullopt;
    if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    if (result.output.empty()) return Answer{Outcome::Cancelled, {}};
    return Answer{Outcome::Chosen, result.output};
}

}  // namespace

Answer askDialogProgram(const Request& request) {
    if (auto answer = ask(zenityArguments(request))) return *answer;
    if (auto answer = ask(kdialogArguments(request))) return *answer;
    return {};
}

Answer askChoiceProgram(const std::string& title, const std::string& prompt,
                        const std::vector<std::string>& items, const std::string& selected) {
    std::vector<std::string> arguments = {
        "zenity",           "--list",    "--radiolist",          "--title=" + title,
        "--text=" + prompt, "--column=", "--column=Destination", "--print-column=2"};
    for (const std::string& item : items) {
        arguments.push_back(item == selected ? "TRUE" : "FALSE");
        arguments.push_back(item);
    }
    auto answer = ask(arguments);
    return answer ? *answer : Answer{};
}

}  // namespace platform::dialogs
