/*
 * Reads a whole file in binary mode in 64 KiB chunks and turns errno into the operating system's
 * message when the open or a read fails. read_file_bytes puts the path in front of that message.
 */
#include "common/file_bytes.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace ilvo {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

Error os_error() { return Error{std::system_category().message(errno)}; }

}  // namespace

Result<std::string> read_file_bytes(std::string_view path) {
    Result<std::string> bytes = read_file_bytes_unnamed(path);
    if (!bytes) return Error{fmt::format("{}: {}", path, bytes.error())};
    return bytes;
}

Result<std::string> read_file_bytes_unnamed(std::string_view path) {
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(std::string(path).c_str(), "rb"));
    if (!file) return os_error();
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, count);
    }
    // fread returns 0 both at the end and on an error, and ferror tells the two apart, so an empty
    // file yields an empty string.
    if (std::ferror(file.get())) return os_error();
    return bytes;
}

}  // namespace ilvo
