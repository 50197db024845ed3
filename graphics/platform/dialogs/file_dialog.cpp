// GetSaveFileNameA and GetOpenFileNameA: the record is read into a request, the answer comes
// from a scripted one, the desktop's dialog program or the built-in dialog, and a chosen name is
// made a full path (the default extension added), checked against the record's flags and then
// written back within the caller's buffers.
#include "file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "../user/window_system.h"
#include "one_shot.h"

namespace platform {
namespace {

// Older callers give the record's size as the 32-bit platform measured it.
constexpr DWORD kOlderRecordSize = 76;

thread_local DWORD lastError = 0;

// The scripted answer: a name, or none for a cancelled dialog. Never destroyed, as a window
// thread may still run a dialog while the process ends.
dialogs::OneShot<std::optional<std::string>>& script() {
    static auto* instance = new dialogs::OneShot<std::optional<std::string>>;
    return *instance;
}

std::string currentFolder() {
    std::string folder(PATH_MAX, '\0');
    if (!::getcwd(folder.data(), folder.size())) return "/";
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

std::vector<dialogs::Filter> parseFilters(const char* list) {
    std::vector<dialogs::Filter> filters;
    while (list && *list) {
        dialogs::Filter filter{list, {}};
        list += std::strlen(list) + 1;
        const std::string patterns = list;
        list += patterns.size() + 1;
        std::size_t start = 0;
        while (start <= patterns.size()) {
            const std::size_t end = std::min(patterns.find(';', start), patterns.size());
            if (end > start) filter.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        filters.push_back(std::move(filter));
        if (patterns.empty()) break;  // a description without patterns ends the list
    }
    return filters;
}

std::size_t nameStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension of the path's last name starts, or the path's length without one.
std::size_t extensionStart(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < nameStart(path) ? path.size() : dot + 1;
}

// The name as a full path: "~/" is the home folder, a relative name lies in the folder, and
// a name without extension gets the default one.
std::string resolve(const std::string& name, const std::string& folder, const char* extension) {
    std::string path = name;
    const char* home = std::getenv("HOME");
    if (home && (path == "~" || path.rfind("~/", 0) == 0)) path = home + path.substr(1);
    if (path.empty() || path[0] != '/') path = (folder == "/" ? "" : folder) + "/" + path;
    if (extension && *extension && nameStart(path) < path.size() &&
        extensionStart(path) == path.size())
        path += std::string(".") + extension;
    return path;
}

dialogs::Verdict judge(const std::string& path, DWORD flags) {
    dialogs::Verdict verdict;
    struct stat info;
    verdict.exists = ::stat(path.c_str(), &info) == 0;
    const std::size_t start = nameStart(path);
    const std::string folder = start <= 1 ? "/" : path.substr(0, start - 1);
    struct stat folderInfo;
    const bool folderExists =
        ::stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode);
    if (start == path.size()) {
        verdict.fault = "Type a file name.";
    } else if (verdict.exists && S_ISDIR(info.st_mode)) {
        verdict.fault = "That is a folder; choose a file in it.";
    } else if ((flags & OFN_PATHMUSTEXIST) && !folderExists) {
        verdict.fault = "The folder " + folder + " does not exist.";
    } else if ((flags & OFN_FILEMUSTEXIST) && !verdict.exists) {
        verdict.fault = "The file " + path + " does not exist.";
    } else if ((flags & OFN_NOREADONLYRETURN) &&
               ::access(verdict.exists ? path.c_str() : folder.c_str(), W_OK) != 0) {
        verdict.fault = verdict.exists ? "The file " + path + " cannot be written."
                                       : "Files cannot be written in " + folder + ".";
    }
    return verdict;
}

BOOL fail(DWORD error) {
    lastError = error;
    return FALSE;
}

// Writes the path into the record, within its buffers.
BOOL answerWith(OPENFILENAMEA& dialog, const std::string& path) {
    const std::size_t needed = path.size() + 1;
    if (needed > dialog.nMaxFile) {
        if (dialog.nMaxFile >= 2) {
            const WORD size = WORD(std::min<std::size_t>(needed, 0xFFFF));
            std::memcpy(dialog.lpstrFile, &size, sizeof size);
        }
        return fail(FNERR_BUFFERTOOSMALL);
    }
    std::memcpy(dialog.lpstrFile, path.c_str(), needed);
    dialog.nFileOffset = WORD(std::min<std::size_t>(nameStart(path), 0xFFFF));
    dialog.nFileExtension = WORD(std::min<std::size_t>(extensionStart(path), 0xFFFF));
    if (dialog.lpstrFileTitle && dialog.nMaxFileTitle > 0) {
        const std::string name = path.substr(nameStart(path));
        const std::size_t n = name.size() < dialog.nMaxFileTitle ? name.size() : 0;
        std::memcpy(dialog.lpstrFileTitle, name.data(), n);
        dialog.lpstrFileTitle[n] = '\0';
    }
    lastError = 0;
    return TRUE;
}

BOOL askForFileName(OPENFILENAMEA* dialog, bool save) {
    if (!dialog ||
        (dialog->lStructSize != sizeof(OPENFILENAMEA) && dialog->lStructSize != kOlderRecordSize))
        return fail(CDERR_STRUCTSIZE);
    if (!dialog->lpstrFile || dialog->nMaxFile == 0) return fail(CDERR_INITIALIZATION);

    dialogs::Request request;
    request.save = save;
    request.title = dialog->lpstrTitle ? dialog->lpstrTitle : save ? "Save As" : "Open";
    request.filters = parseFilters(dialog->lpstrFilter);
    request.folder = dialog->lpstrInitialDir && *dialog->lpstrInitialDir
                         ? resolve(dialog->lpstrInitialDir, currentFolder(), nullptr)
                         : currentFolder();
    request.initialName.assign(dialog->lpstrFile, ::strnlen(dialog->lpstrFile, dialog->nMaxFile));
    request.confirmOverwrite = save && (dialog->Flags & OFN_OVERWRITEPROMPT);
    const DWORD flags = dialog->Flags;
    const char* extension = dialog->lpstrDefExt;
    const std::string folder = request.folder;
    const dialogs::Check check = [&](const std::string& name) {
        return judge(resolve(name, folder, extension), flags);
    };

    dialogs::Answer answer;
    if (auto scripted = script().take()) {
        answer = *scripted ? dialogs::Answer{dialogs::Outcome::Chosen, **scripted}
                           : dialogs::Answer{dialogs::Outcome::Cancelled, {}};
    } else if (const auto askBuiltIn = windowSystemInUse().askFileName) {
        // A window system without dialogs of its own has no desktop to run a program on.
        answer = dialogs::askDialogProgram(request);
        if (answer.outcome == dialogs::Outcome::Unavailable) answer = askBuiltIn(request, check);
    }
    switch (answer.outcome) {
        case dialogs::Outcome::Cancelled:
            return fail(0);
        case dialogs::Outcome::Unavailable:
            return fail(CDERR_DIALOGFAILURE);
        case dialogs::Outcome::Chosen:
            break;
    }
    if (!check(answer.name).fault.empty()) return fail(FNERR_INVALIDFILENAME);
    return answerWith(*dialog, resolve(answer.name, folder, extension));
}

}  // namespace

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
    return askForFileName(dialog, true);
}
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
    return askForFileName(dialog, false);
}
DWORD CommDlgExtendedError() {
    return lastError;
}

void dialogs::setExtendedError(DWORD code) {
    lastError = code;
}

void dialogs::scriptAnswer(std::optional<std::string> answer) {
    script().put(std::move(answer));
}

}  // namespace platform
