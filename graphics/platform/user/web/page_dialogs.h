// The web page's own file dialogs, the web window system's built-in ones (web/files.js shows
// them). Internal to the web window system.
#pragma once

#include "../dialog_request.h"

namespace platform {

// Save asks for a name with the browser's prompt box (the file then reaches the user as a
// download, see handOverSavedFile); Open shows a panel whose button opens the browser's file
// chooser, and the chosen file is copied into the in-page file system, in the request's folder
// under its own name. Both stay open while `check` finds fault with the answer.
dialogs::Answer askFileNameOnPage(const dialogs::Request& request, const dialogs::Check& check);

}  // namespace platform
