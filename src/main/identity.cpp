#include "main/identity.h"

#include "common/console.h"
#include "common/environment.h"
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
// disk and links it in under the key's name, which never replaces a file:
// a crash leaves either no key file or a whole one, and of two processes
// creating one key only the first publishes. False when a key file was
// there already.
Result<bool> publish_key_file(const fs::path& path, const Ed25519Seed& seed) {
    std::string temp = path.native() + ".XXXXXX";
    FileDescriptor file(::mkstemp(temp.data()));  // created 0600
    if (file.get() < 0) return os_error(path.parent_path(), errno);
    Status written = write_all(file.get(), seed.data(), seed.size(), temp);
    if (written && ::fsync(file.get()) != 0) written = os_error(temp, errno);
    if (file.close() != 0 && written) written = os_error(temp, errno);
    if (!written) {
        ::unlink(temp.c_str());
        return std::move(written).take_error();
    }
    const int link_error = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temp.c_str());
    if (link_error == EEXIST) return false;
    if (link_error != 0) return os_error(path, link_error);
    // Makes the link itself durable; a folder that cannot be synced still holds the file.
    FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return true;
}

constexpr int MAX_SET_ASIDE = 1000;

// Moves a key file of the wrong size to the first free "{path}.bad",
// "{path}.bad.1", ... name, never over an earlier one, and says where: its
// bytes may still be worth something to their owner. Done as well when
// another process moved the file first.
Status set_aside(const fs::path& path) {
    for (int n = 0; n < MAX_SET_ASIDE; ++n) {
        const fs::path aside = path.native() + (n == 0 ? std::string(".bad") : fmt::format(".bad.{}", n));
        if (::link(path.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            if (errno == ENOENT) return {};
            return os_error(path, errno);
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_error(path, errno);
        console_err(fmt::format("[net] identity {} was not a key; its bytes are kept in {}", path_text(path),
                                path_text(aside)));
        return {};
    }
    return Error{fmt::format("{}: no free name to keep the damaged key file under", path_text(path))};
}

// The key of the earlier folder, when it holds a whole one.
Result<std::optional<SigningKey>> earlier_key(const std::optional<fs::path>& folder, std::string_view name) {
    if (!folder) return std::optional<SigningKey>();
    WipedBytes<32> seed;
    Result<KeyFileState> state = read_key_file(*folder / identity_file_name(name), seed);
    if (!state) return std::move(state).take_error();
    if (*state != KeyFileState::Found) return std::optional<SigningKey>();
    return std::optional<SigningKey>(SigningKey(seed.bytes));
}

// Another process may publish or set aside the same file between the steps,
// so each round reads again what the last one left; a few rounds settle it.
constexpr int MAX_KEY_ROUNDS = 8;

Result<SigningKey> load_or_publish(const fs::path& path, std::string_view name,
                                   const std::optional<fs::path>& earlier_folder) {
    for (int round = 0; round < MAX_KEY_ROUNDS; ++round) {
        WipedBytes<32> seed;
        Result<KeyFileState> state = read_key_file(path, seed);
        if (!state) return std::move(state).take_error();
        if (*state == KeyFileState::Found) return SigningKey(seed.bytes);
        if (*state == KeyFileState::WrongSize) {
            if (Status moved = set_aside(path); !moved) return std::move(moved).take_error();
            continue;
        }
        Result<std::optional<SigningKey>> earlier = earlier_key(earlier_folder, name);
        if (!earlier) return std::move(earlier).take_error();
        const SigningKey key = *earlier ? **earlier : random_identity();
        Result<bool> published = publish_key_file(path, key.seed());
        if (!published) return std::move(published).take_error();
        if (!*published) continue;  // another process was first: its key is the one
        if (*earlier) {
            console_out(fmt::format("[net] copied identity {} to {}", path_text(*earlier_folder / path.filename()),
                                    path_text(path)));
        } else {
            console_out(fmt::format("[net] created identity {}", path_text(path)));
        }
        return key;
    }
    return Error{fmt::format("{}: the key file kept changing while it was read", path_text(path))};
}

// A set variable that is valid UTF-8 and, where the place must not depend on
// the current folder, an absolute path.
std::optional<fs::path> usable_folder(const std::optional<std::string>& value, bool absolute) {
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    if (absolute && !fs::path(*value).is_absolute()) return std::nullopt;
    return fs::path(*value);
}

}  // namespace

KeyPlaces key_places_from_environment() {
    return KeyPlaces{environment_value("APPDATA"), environment_value("XDG_DATA_HOME"), environment_value("HOME")};
}

fs::path identity_folder(const KeyPlaces& places) {
    if (const std::optional<fs::path> appdata = usable_folder(places.appdata, false)) {
        return *appdata / IDENTITY_FOLDER;
    }
    if (const std::optional<fs::path> data_home = usable_folder(places.xdg_data_home, true)) {
        return *data_home / IDENTITY_FOLDER;
    }
    if (const std::optional<fs::path> home = usable_folder(places.home, true)) {
        return *home / ".local" / "share" / IDENTITY_FOLDER;
    }
    return fs::path(".") / IDENTITY_FOLDER;
}

std::optional<fs::path> earlier_identity_folder(const KeyPlaces& places) {
    if (usable_folder(places.appdata, false)) return std::nullopt;
    const fs::path earlier = fs::path(".") / IDENTITY_FOLDER;
    if (earlier == identity_folder(places)) return std::nullopt;
    return earlier;
}

std::string identity_file_name(std::string_view name) { return fmt::format("identity-{}.key", lower_case_name(name)); }

Result<SigningKey> load_or_create_identity(std::string_view name, const KeyPlaces& places) {
    if (!validate_player_name(name)) return random_identity();

    const fs::path folder = identity_folder(places);
    Status folder_made = make_key_folder(folder);
    if (!folder_made) return std::move(folder_made).take_error();

    return load_or_publish(folder / identity_file_name(name), name, earlier_identity_folder(places));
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

Result<SigningKey> client_identity(const LaunchOptions& options, const NetAddress& server, const KeyPlaces& places) {
    if (!options.test_identity) return load_or_create_identity(options.name, places);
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
