#include "main/identity.h"

#include "common/console.h"
#include "common/hash.h"
#include "common/utf8_text.h"
#include "main/server_address.h"
#include "protocol/player_name.h"

#include <fmt/format.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace ilvo {
namespace {

namespace fs = std::filesystem;

// Secret bytes that are wiped however the scope is left.
template <std::size_t N>
struct WipedBytes {
    std::array<std::uint8_t, N> bytes{};
    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

std::string path_text(const fs::path& path) { return lossy_utf8(path.native()); }

Error os_error(const fs::path& path, int code) {
    return Error{fmt::format("{}: {}", path_text(path), std::error_code(code, std::system_category()).message())};
}

// Closes the descriptor however the scope is left.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now, so that a failing close is seen.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

SigningKey random_identity() {
    WipedBytes<32> seed;
    randombytes_buf(seed.bytes.data(), seed.bytes.size());
    return SigningKey(seed.bytes);
}

// Missing parents are created as usual; the key folder itself owner-only.
Status make_key_folder(const fs::path& folder) {
    if (folder.has_parent_path()) {
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        if (error) return Error{fmt::format("{}: {}", path_text(folder.parent_path()), error.message())};
    }
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return os_error(folder, errno);
    return {};
}

enum class KeyFileState { Missing, WrongSize, Found };

// Reads at most one byte past a seed, so any size but 32 shows as wrong.
Result<KeyFileState> read_key_file(const fs::path& path, WipedBytes<32>& seed) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return KeyFileState::Missing;
        return os_error(path, errno);
    }
    WipedBytes<33> buffer;
    std::size_t size = 0;
    while (size < buffer.bytes.size()) {
        const ssize_t got = ::read(file.get(), buffer.bytes.data() + size, buffer.bytes.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return os_error(path, errno);
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size != seed.bytes.size()) return KeyFileState::WrongSize;
    std::copy_n(buffer.bytes.begin(), seed.bytes.size(), seed.bytes.begin());
    return KeyFileState::Found;
}

Status write_all(int fd, const std::uint8_t* data, std::size_t size, const fs::path& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return os_error(path, errno);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// Writes an owner-only temporary file beside the key file, flushes it to the
// disk and renames it into place: a crash leaves either no key file or a
// whole one, never an empty one.
Status write_key_file(const fs::path& path, const Ed25519Seed& seed) {
    std::string temp = path.native() + ".XXXXXX";
    FileDescriptor file(::mkstemp(temp.data()));  // created 0600
    if (file.get() < 0) return os_error(path.parent_path(), errno);
    Status written = write_all(file.get(), seed.data(), seed.size(), temp);
    if (written && ::fsync(file.get()) != 0) written = os_error(temp, errno);
    if (file.close() != 0 && written) written = os_error(temp, errno);
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = os_error(path, errno);
    if (!written) {
        ::unlink(temp.c_str());
        return written;
    }
    // Makes the rename itself durable; a folder that cannot be synced still holds the file.
    FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return {};
}

Result<SigningKey> create_key_file(const fs::path& path) {
    SigningKey key = random_identity();
    Status written = write_key_file(path, key.seed());
    if (!written) return std::move(written).take_error();
    console_out(fmt::format("[net] created identity {}", path_text(path)));
    return key;
}

}  // namespace

fs::path identity_folder(const std::optional<std::string>& appdata) {
    const bool usable = appdata && is_valid_utf8(*appdata);
    return fs::path(usable ? *appdata : std::string(".")) / IDENTITY_FOLDER;
}

std::string identity_file_name(std::string_view name) { return fmt::format("identity-{}.key", lower_case_name(name)); }

Result<SigningKey> load_or_create_identity(std::string_view name, const std::optional<std::string>& appdata) {
    if (!validate_player_name(name)) return random_identity();

    const fs::path folder = identity_folder(appdata);
    Status folder_made = make_key_folder(folder);
    if (!folder_made) return std::move(folder_made).take_error();

    const fs::path path = folder / identity_file_name(name);
    WipedBytes<32> seed;
    Result<KeyFileState> state = read_key_file(path, seed);
    if (!state) return std::move(state).take_error();
    if (*state == KeyFileState::Found) return SigningKey(seed.bytes);
    if (*state == KeyFileState::WrongSize) {
        // Moved aside, not overwritten: it may still be worth something to its owner.
        const fs::path aside = path.native() + ".bad";
        if (::rename(path.c_str(), aside.c_str()) != 0) return os_error(path, errno);
    }
    return create_key_file(path);
}

SigningKey identity_from_name(std::string_view name) {
    WipedBytes<32> seed;
    std::uint64_t hash = FNV1A_OFFSET;
    for (std::uint8_t round = 0; round < 4; ++round) {
        hash = fnv1a(name.data(), name.size(), hash);
        hash = fnv1a(&round, 1, hash);
        for (std::size_t i = 0; i < 8; ++i) seed.bytes[round * 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    }
    return SigningKey(seed.bytes);
}

Result<SigningKey> client_identity(const LaunchOptions& options, const NetAddress& server,
                                   const std::optional<std::string>& appdata) {
    if (!options.test_identity) return load_or_create_identity(options.name, appdata);
    // Anyone can derive this key, so it may only sign in to a server that
    // nobody else reaches through this client.
    if (!is_loopback(server)) {
        return Error{fmt::format(
            "--test-identity derives the key from the player name and is refused for {}: use it only with a "
            "server on this machine (--host, or --connect to a loopback address)",
            to_string(server))};
    }
    console_err(
        fmt::format("[net] warning: --test-identity signs \"{}\" in with a key derived from the name; anyone who knows "
                    "the name can take this account",
                    options.name));
    return identity_from_name(options.name);
}

}  // namespace ilvo
