// PrintDlgA: the silent default query, and the Print dialog that chooses a destination (a CUPS
// queue or "PDF file", which then asks for the file in a Save dialog). The choice is kept in the
// record's DEVNAMES and DEVMODEA blocks, which the next dialog opens on; settings kept for a
// destination stay when it is chosen again.
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "../../dialogs/dialogs.h"
#include "../../dialogs/file_dialog.h"
#include "../../user/window_system.h"
#include "../printing.h"
#include "printer.h"

namespace platform {
namespace {

// The driver name written into DEVNAMES. readChoice never reads it back; the destination is told
// by the device name alone.
constexpr char kCupsDriver[] = "CUPS";
constexpr char kPdfDriver[] = "PDF";

// What a record's blocks say of the destination chosen last.
struct Choice {
    std::string device;
    std::string output;  // the file, for "PDF file"
    printing::PageSettings settings;
    bool hasSettings = false;
};

// Rebuilds the last choice from the record's blocks. A missing, short or malformed block just
// leaves the matching part of the Choice empty, so showDialog falls back to its defaults.
Choice readChoice(const PRINTDLGA& dialog) {
    Choice choice;
    if (auto* names = static_cast<const char*>(GlobalLock(dialog.hDevNames))) {
        const SIZE_T size = GlobalSize(dialog.hDevNames);
        const auto* header = reinterpret_cast<const DEVNAMES*>(names);
        // An offset at or past the block's end gives an empty string, and strnlen stops at the
        // block's end when no terminator comes first.
        auto text = [&](WORD offset) {
            return offset < size
                       ? std::string(names + offset, ::strnlen(names + offset, size - offset))
                       : std::string();
        };
        if (size >= sizeof(DEVNAMES)) {
            choice.device = text(header->wDeviceOffset);
            choice.output = text(header->wOutputOffset);
        }
        GlobalUnlock(dialog.hDevNames);
    }
    if (auto* mode = static_cast<const DEVMODEA*>(GlobalLock(dialog.hDevMode))) {
        // Settings count only when all four fields are flagged and positive, as makeDevMode writes
        // them. A DEVMODEA lacking DM_YRESOLUTION, for instance, leaves hasSettings false, so the
        // server is asked again.
        if (GlobalSize(dialog.hDevMode) >= sizeof(DEVMODEA) &&
            (mode->dmFields &
             (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION)) ==
                (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION) &&
            mode->dmPaperWidth > 0 && mode->dmPaperLength > 0 && mode->dmPrintQuality > 0 &&
            mode->dmYResolution > 0) {
            choice.settings = {mode->dmPaperWidth, mode->dmPaperLength, mode->dmPrintQuality,
                               mode->dmYResolution};
            choice.hasSettings = true;
        }
        GlobalUnlock(dialog.hDevMode);
    }
    return choice;
}

// The block is the header followed by three NUL-terminated strings, hence the +3. The offsets are
// WORDs, so a total above 0xFFFF could not be addressed and is refused.
HGLOBAL makeDevNames(const std::string& driver, const std::string& device,
                     const std::string& output, bool isDefault) {
    const std::size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    if (size > 0xFFFF) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    auto* header = reinterpret_cast<DEVNAMES*>(bytes);
    std::size_t at = sizeof(DEVNAMES);
    auto put = [&](const std::string& text) {
        const WORD offset = WORD(at);
        std::memcpy(bytes + at, text.c_str(), text.size() + 1);
        at += text.size() + 1;
        return offset;
    };
    header->wDriverOffset = put(driver);
    header->wDeviceOffset = put(device);
    header->wOutputOffset = put(output);
    header->wDefault = isDefault ? DN_DEFAULTPRN : 0;
    GlobalUnlock(block);
    return block;
}

// GHND zero-fills the block, so dmDeviceName stays terminated after strncpy copies at most its
// size less one. The flags set here are the ones readChoice requires, plus DM_COPIES.
HGLOBAL makeDevMode(const std::string& device, const printing::PageSettings& settings) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODEA));
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(block));
    if (!mode) {
        GlobalFree(block);
        return nullptr;
    }
    std::strncpy(mode->dmDeviceName, device.c_str(), sizeof mode->dmDeviceName - 1);
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
    // The values come from PageSettings. Paper from cupsPageSettings is capped at 32767 tenths and
    // dpi at 4800, both within a short.
    mode->dmPaperWidth = short(settings.paperWidth);
    mode->dmPaperLength = short(settings.paperLength);
    mode->dmCopies = 1;
    mode->dmPrintQuality = short(settings.dpiX);
    mode->dmYResolution = short(settings.dpiY);
    GlobalUnlock(block);
    return block;
}

bool isPdfFile(const std::string& device) {
    return device == printing::kPdfFileDestination;
}

// Stores the choice in the record, with a printer device context when asked for one.
BOOL answerWith(PRINTDLGA& dialog, const Choice& choice, bool isDefault) {
    const bool pdf = isPdfFile(choice.device);
    HGLOBAL names =
        makeDevNames(pdf ? kPdfDriver : kCupsDriver, choice.device, choice.output, isDefault);
    HGLOBAL mode = makeDevMode(choice.device, choice.settings);
    HDC dc = nullptr;
    // A device context is made only once both blocks exist and the caller set PD_RETURNDC. The
    // "PDF file" target carries the output file; a CUPS target carries the queue name.
    if (names && mode && (dialog.Flags & PD_RETURNDC)) {
        const printing::Target target =
            pdf ? printing::Target{{}, choice.output} : printing::Target{choice.device, {}};
        dc = printing::createPrinterDC(target, choice.settings);
    }
    // On any failure both new blocks are freed and the record keeps its old handles untouched.
    if (!names || !mode || ((dialog.Flags & PD_RETURNDC) && !dc)) {
        GlobalFree(names);
        GlobalFree(mode);
        return printing::failDialog(CDERR_INITIALIZATION);
    }
    // The old blocks are released only now that their replacements are ready, so the record never
    // holds freed handles.
    GlobalFree(dialog.hDevNames);
    GlobalFree(dialog.hDevMode);
    dialog.hDevNames = names;
    dialog.hDevMode = mode;
    if (dc) dialog.hDC = dc;
    dialogs::setExtendedError(0);
    return TRUE;
}

BOOL returnDefault(PRINTDLGA& dialog) {
    // A default query must start with no blocks in the record; otherwise it fails with
    // PDERR_RETDEFFAILURE.
    if (dialog.hDevNames || dialog.hDevMode) return printing::failDialog(PDERR_RETDEFFAILURE);
    const printing::Queues queues = printing::cupsQueues();
    // Only a CUPS default counts here; "PDF file" is never returned as the default.
    if (queues.defaultName.empty()) return printing::failDialog(PDERR_NODEFAULTPRN);
    Choice choice{queues.defaultName, {}, printing::cupsPageSettings(queues.defaultName), true};
    return answerWith(dialog, choice, true);
}

// Which destination the user takes, or why there is none.
dialogs::Answer askForDestination(const printing::DialogView& view) {
    // When a scripted answer is set, it decides without any dialog, and a nullopt from it counts
    // as a cancel.
    if (const auto scripted = printing::takeScriptedAnswer(); scripted && *scripted) {
        std::optional<std::string> chosen = (*scripted)(view);
        return chosen ? dialogs::Answer{dialogs::Outcome::Chosen, *chosen}
                      : dialogs::Answer{dialogs::Outcome::Cancelled, {}};
    }
    const auto askBuiltIn = windowSystemInUse().askChoice;
    if (!askBuiltIn) return {};  // as for the file dialog: no dialogs, no desktop
    // The external choice program is tried first. The built-in chooser is used only when that
    // program reports itself unavailable.
    dialogs::Answer answer =
        dialogs::askChoiceProgram("Print", "Print on:", view.destinations, view.selected);
    if (answer.outcome == dialogs::Outcome::Unavailable)
        answer = askBuiltIn("Print", view.destinations, view.selected);
    return answer;
}

// The "PDF file" destination's file, from a Save dialog opened on the file chosen last; empty
// when it is cancelled or fails.
std::string askForPdfFile(const std::string& previous) {
    // The buffer holds PATH_MAX bytes. A start name too long to fit with its terminator gives an
    // empty result, which showDialog treats like a cancel.
    std::string name(PATH_MAX, '\0');
    const std::string start = previous.empty() ? "Korvex.pdf" : previous;
    if (start.size() >= name.size()) return {};
    std::memcpy(name.data(), start.c_str(), start.size() + 1);
    OPENFILENAMEA save{};
    save.lStructSize = sizeof save;
    save.lpstrFilter = "PDF documents (*.pdf)\0*.pdf\0";
    save.lpstrFile = name.data();
    save.nMaxFile = DWORD(name.size());
    save.lpstrTitle = "Print to PDF file";
    save.lpstrDefExt = "pdf";
    save.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    if (!GetSaveFileNameA(&save)) return {};
    // Trims the buffer back to the name the dialog wrote.
    name.resize(std::strlen(name.c_str()));
    return name;
}

BOOL showDialog(PRINTDLGA& dialog) {
    const Choice last = readChoice(dialog);
    const printing::Queues queues = printing::cupsQueues();
    printing::DialogView view;
    view.destinations = queues.names;
    view.destinations.emplace_back(printing::kPdfFileDestination);
    auto listed = [&](const std::string& name) {
        return std::find(view.destinations.begin(), view.destinations.end(), name) !=
               view.destinations.end();
    };
    // The selection is the last device if it is still listed, else the server's default, else "PDF
    // file", which is always listed.
    view.selected = listed(last.device)           ? last.device
                    : !queues.defaultName.empty() ? queues.defaultName
                                                  : std::string(printing::kPdfFileDestination);

    const dialogs::Answer answer = askForDestination(view);
    if (answer.outcome == dialogs::Outcome::Cancelled) return printing::failDialog(0);
    if (answer.outcome == dialogs::Outcome::Unavailable)
        return printing::failDialog(CDERR_DIALOGFAILURE);
    // The answer must be one of the listed names; a scripted answer could name anything.
    if (!listed(answer.name)) return printing::failDialog(PDERR_PRINTERNOTFOUND);

    Choice choice;
    choice.device = answer.name;
    if (isPdfFile(choice.device)) {
        // The Save dialog opens on the last file only when the last choice was also "PDF file".
        choice.output = askForPdfFile(isPdfFile(last.device) ? last.output : std::string());
        // The Save dialog has said why (0 for a cancel).
        if (choice.output.empty()) return FALSE;
    }
    // Saved settings carry over only to the same device; any other destination starts from its own
    // defaults.
    if (choice.device == last.device && last.hasSettings) {
        choice.settings = last.settings;
    } else {
        choice.settings = isPdfFile(choice.device) ? printing::pdfFilePageSettings()
                                                   : printing::cupsPageSettings(choice.device);
    }
    // wDefault is set when the chosen queue is the server's default.
    return answerWith(dialog, choice, choice.device == queues.defaultName);
}

}  // namespace

BOOL PrintDlgA(PRINTDLGA* dialog) {
    // Both the full and the packed structure sizes are accepted; any other size fails with
    // CDERR_STRUCTSIZE.
    if (!dialog ||
        (dialog->lStructSize != sizeof(PRINTDLGA) && dialog->lStructSize != kPackedPrintDialogSize))
        return printing::failDialog(CDERR_STRUCTSIZE);
    return (dialog->Flags & PD_RETURNDEFAULT) ? returnDefault(*dialog) : showDialog(*dialog);
}

}  // namespace platform
