// Scripted runs of the test programs and their snapshots.
#include "scripted_runs.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

// getline splits at each '\n', so a trailing newline adds no empty line; empty text gives no
// lines.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

ScriptedRun runScripted(const std::string& path, const std::vector<std::string>& arguments,
                        const std::string& keys, std::vector<std::string> environment,
                        bool headless) {
    // mkdtemp replaces the XXXXXX in place; when no folder can be made, the result is an empty
    // ScriptedRun with no snapshot.
    char folder[] = "/tmp/korvex-scripted-XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string snapshot = std::string(folder) + "/snapshot.bmp";
    // The run's own two variables go in front, ahead of every caller entry.
    environment.insert(environment.begin(), {"KORVEX_KEYS=" + keys, "KORVEX_SNAPSHOT=" + snapshot});
    // DISPLAY without '=' is the removal form, so a headless run starts with no display variable
    // set.
    if (headless) environment.insert(environment.begin(), {"DISPLAY", "KORVEX_HEADLESS=1"});
    ScriptedRun run;
    run.ending = Program(path, arguments, environment).end();
    // The line the test programs print once their windows are open.
    if (run.ending.output.starts_with("ready\n")) run.ending.output.erase(0, 6);
    // Read before the folder goes, since the bitmap lives inside it.
    run.snapshot = picture_test::readBmp(snapshot, nullptr);
    // Removes the folder, the snapshot in it and anything else the program left there.
    std::filesystem::remove_all(folder);
    return run;
}
