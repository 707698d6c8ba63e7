#pragma once

#include <QString>
#include <optional>

// The library folder: "Newsdrop" in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), with the subfolders "Caches", "Images" and "Data".

namespace model {

// None when neither $XDG_DATA_HOME nor $HOME is an absolute path.
[[nodiscard]] std::optional<QString> findLibraryFolder();

// The library folder; creates nothing. Without a usable home the program cannot keep
// its library: prints the reason to standard error and exits with a failure status.
[[nodiscard]] QString libraryFolderURL();

// Creates the library folder and its subfolders where missing.
void createLibraryFolders();
void createLibraryFolders(const QString& libraryFolder);

// Creates `path` with its missing parents unless something (even a plain file) is
// there already. A failure is printed, not passed on.
void createFolderIfNeeded(const QString& path);

} // namespace model
