#pragma once
// The files that hold identity keys. Several processes may handle one name's
// file at once, so no step ever replaces a file: a new key is published under
// its name only when none is there, and a damaged file is moved aside only
// when the file moved is the one that was read.

#include "common/file_identity.h"
#include "common/result.h"
#include "protocol/ed25519.h"

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ilvo {

// A path as the console shows it, in UTF-8 with invalid bytes replaced.
std::string path_text(const std::filesystem::path& path);

// "{path}: {the system's text for the error number}".
Error os_error(const std::filesystem::path& path, int code);

// Secret bytes that are wiped however the scope is left.
template <std::size_t N>
struct WipedBytes {
    std::array<std::uint8_t, N> bytes{};
    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

enum class KeyFileState { Missing, WrongSize, Found };

struct KeyFileRead {
    KeyFileState state = KeyFileState::Missing;
    FileIdentity file;  // of the file read; nothing when Missing
};

// Reads a seed into `seed`, and at most one byte past it, so that any size
// but 32 shows as WrongSize. A missing file is Missing; any other failure to
// open or read it is an error, a symbolic link to no file included.
Result<KeyFileRead> read_key_file(const std::filesystem::path& path, WipedBytes<32>& seed);

// Whether the key folder's file system makes hard links. Where it refuses
// them, a rename that never replaces stands in; `None` has every link
// refused as such a file system does (tests).
enum class HardLinks { AsTheFileSystemDoes, None };

// Gives `from` the name `to` and drops its old name, unless `to` exists:
// false then, and `from` is left as it was.
Result<bool> move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                    HardLinks links);

// Writes an owner-only temporary file beside `path`, flushes it to the disk
// and moves it to `path` without replacing: a crash leaves either no key file
// or a whole one, and of two processes creating one key only the first
// publishes. False when a key file was there already.
Result<bool> publish_key_file(const std::filesystem::path& path, const Ed25519Seed& seed, HardLinks links);

// Moves the damaged file that was read as `read` from `path` to the first
// free "{path}.bad", "{path}.bad.1", ... name and says where on standard
// output: its bytes may still be worth something to their owner. When `path`
// names another file by then (one that another process published after the
// read), that file keeps its name. Done as well when the file is gone.
Status set_aside(const std::filesystem::path& path, const FileIdentity& read, HardLinks links);

}  // namespace ilvo
