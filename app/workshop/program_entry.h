// The start of loomwright: the command line, the platform services the windows use, and the
// main window. Kept apart from main() so the start-up benchmark runs the very same steps.
#pragma once

#include <functional>

class QApplication;

namespace lw {

class Form5;

// Reads "--program-folder DIR" (default: the executable's folder), installs the settings store,
// the dialogs and the key state, creates and shows Form5, then runs `shown` (if given) and the
// event loop. Gives the exit status.
int ProgramEntry(QApplication& app, const std::function<void(Form5&)>& shown = {});

} // namespace lw
