/*
 * Tells whether a path is a directory, creating missing parents too on request; file system errors
 * give false, not an exception.
 */
#include "runner/app/directory_check_interim.h"

#include <filesystem>

namespace portiva {

bool checkDirectoryQuietly(const std::string& path, bool create) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return true;
    if (!create) return false;
    return std::filesystem::create_directories(path, error) &&
           std::filesystem::is_directory(path, error);
}

}  // namespace portiva
