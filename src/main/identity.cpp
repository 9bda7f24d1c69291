#include "main/identity.h"

#include "common/console.h"
#include "common/environment.h"
#include "common/hash.h"
#include "common/utf8_text.h"
#include "main/key_file.h"
#include "main/server_address.h"
#include "protocol/player_name.h"

#include <fmt/format.h>
#include <sodium.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace ilvo {
namespace {

namespace fs = std::filesystem;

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

// The key of the earlier folder, when it holds a whole one. The start folder
// is the player's own and anything may be called KelmoFPS there: what is not
// a readable folder with a whole key in it holds none.
std::optional<SigningKey> earlier_key(const std::optional<fs::path>& folder, std::string_view name) {
    if (!folder) return std::nullopt;
    WipedBytes<32> seed;
    const Result<KeyFileRead> read = read_key_file(*folder / identity_file_name(name), seed);
    if (!read || read->state != KeyFileState::Found) return std::nullopt;
    return SigningKey(seed.bytes);
}

// Either key may own the name on a server: the one not used is named.
void name_other_key(const fs::path& path, const SigningKey& key, const std::optional<fs::path>& earlier_folder,
                    std::string_view name) {
    const std::optional<SigningKey> earlier = earlier_key(earlier_folder, name);
    if (!earlier || earlier->public_key() == key.public_key()) return;
    console_out(fmt::format("[net] using identity {}, not {}, which holds another key for this name", path_text(path),
                            path_text(*earlier_folder / path.filename())));
}

// Another process may publish or set aside the same file between the steps,
// so each round reads again what the last one left; a few rounds settle it.
constexpr int MAX_KEY_ROUNDS = 8;

Result<SigningKey> load_or_publish(const fs::path& path, std::string_view name,
                                   const std::optional<fs::path>& earlier_folder, HardLinks links) {
    for (int round = 0; round < MAX_KEY_ROUNDS; ++round) {
        WipedBytes<32> seed;
        Result<KeyFileRead> read = read_key_file(path, seed);
        if (!read) return std::move(read).take_error();
        if (read->state == KeyFileState::Found) {
            const SigningKey key(seed.bytes);
            name_other_key(path, key, earlier_folder, name);
            return key;
        }
        if (read->state == KeyFileState::WrongSize) {
            if (Status moved = set_aside(path, read->file, links); !moved) return std::move(moved).take_error();
            continue;
        }
        const std::optional<SigningKey> earlier = earlier_key(earlier_folder, name);
        const SigningKey key = earlier ? *earlier : random_identity();
        Result<bool> published = publish_key_file(path, key.seed(), links);
        if (!published) return std::move(published).take_error();
        if (!*published) continue;  // another process was first: its key is the one
        if (earlier) {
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

Result<SigningKey> load_or_create_identity(std::string_view name, const KeyPlaces& places, HardLinks links) {
    if (!validate_player_name(name)) return random_identity();

    const fs::path folder = identity_folder(places);
    Status folder_made = make_key_folder(folder);
    if (!folder_made) return std::move(folder_made).take_error();

    return load_or_publish(folder / identity_file_name(name), name, earlier_identity_folder(places), links);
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
    console_out(
        fmt::format("[net] warning: --test-identity signs \"{}\" in with a key derived from the name; anyone who knows "
                    "the name can take this account",
                    options.name));
    return identity_from_name(options.name);
}

}  // namespace ilvo
