// Where the program and the game live, and the one way every game or program file is found:
// Windows-style paths ("\cmn\fifa.fat") resolved case-insensitively under those folders.
#pragma once

#include <QString>

namespace lw {

// ProgramFolder: the folder of the loomwright executable, or the one given with
// --program-folder. Set once by main (and by tests); no trailing slash.
void setProgramFolder(const QString& folder);
QString programFolder();
// The game folder: the parent folder of the program folder.
QString gameFolder();

// Resolves a Windows-style path ("\\cmn\\fifa.db") under `base`. Backslashes and slashes both
// separate folders; leading separators are ignored. Each component that exists is matched without
// regard to case (an exact match wins); from the first component that does not exist on, the
// spelling is kept as given, so new files are created with that spelling. Gives an absolute path.
QString resolvePath(const QString& base, const QString& windowsPath);

// resolvePath under the program folder and the game folder.
QString programPath(const QString& windowsPath);
QString gamePath(const QString& windowsPath);

// A program to start: a bare name ("nardex", no separator) is the copy in the program folder;
// any other path is resolved under the program folder unless it is absolute.
QString programFile(const QString& name);

} // namespace lw
