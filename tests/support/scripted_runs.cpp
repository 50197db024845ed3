// Scripted runs of the test programs and their snapshots.
#include "scripted_runs.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

std::optional<picture_test::Picture> readBitmapFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    auto number = [&](std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t(bytes[at + i]) << (8 * i);
        return value;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || number(28, 2) != 24)
        return std::nullopt;
    const int width = int(number(18, 4)), height = int(number(22, 4));
    const std::size_t start = number(10, 4), stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || start + stride * std::size_t(height) > bytes.size())
        return std::nullopt;
    picture_test::Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = &bytes[start + stride * std::size_t(height - 1 - y)];
        for (int x = 0; x < width; ++x)
            picture.at(x, y) =
                std::uint32_t(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
    }
    return picture;
}

ScriptedRun runScripted(const std::string& path, const std::vector<std::string>& arguments,
                        const std::string& keys, std::vector<std::string> environment,
                        bool headless) {
    char folder[] = "/tmp/korvex-scripted-XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string snapshot = std::string(folder) + "/snapshot.bmp";
    environment.insert(environment.begin(), {"KORVEX_KEYS=" + keys, "KORVEX_SNAPSHOT=" + snapshot});
    if (headless) environment.insert(environment.begin(), {"DISPLAY", "KORVEX_HEADLESS=1"});
    ScriptedRun run;
    run.ending = Program(path, arguments, environment).end();
    // The line the test programs print once their windows are open.
    if (run.ending.output.starts_with("ready\n")) run.ending.output.erase(0, 6);
    run.snapshot = readBitmapFile(snapshot);
    std::filesystem::remove_all(folder);
    return run;
}
