// On the desktop a saved file is already where the user chose: nothing to hand over.
#include "../dialogs.h"

namespace platform {

void handOverSavedFile(const char*) {}

}  // namespace platform
