// In the browser a saved file lives in the in-page file system, which goes with the page: it is
// handed to the browser as a download (web/files.js).
#include "../dialogs.h"

extern "C" {
// web/files.js, on the page's thread: offers the file as a download; 0 when it cannot be read.
int korvex_files_download(const char* path);
}

namespace platform {

void handOverSavedFile(const char* path) {
    if (path) korvex_files_download(path);
}

}  // namespace platform
