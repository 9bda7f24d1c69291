#pragma once
// The player's signing key: one 32-byte seed per player name, kept in an
// owner-only file under the user's data folder and created on first use. The
// seed is the player's claim to the name; it is never printed and is wiped
// after use.

#include "common/result.h"
#include "main/key_file.h"
#include "main/launch_options.h"
#include "net/net_address.h"
#include "protocol/ed25519.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

inline constexpr std::string_view IDENTITY_FOLDER = "KelmoFPS";

// The environment values that decide where the key folder lies.
struct KeyPlaces {
    std::optional<std::string> appdata;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
};

KeyPlaces key_places_from_environment();

// "{APPDATA}/KelmoFPS". Without a usable APPDATA (unset or not valid UTF-8,
// as on every Linux desktop) the user's data folder stands in for it:
// $XDG_DATA_HOME when it is an absolute path, else "{HOME}/.local/share", so
// the keys do not depend on the folder the game starts from. The current
// folder is the last resort.
std::filesystem::path identity_folder(const KeyPlaces& places);

// "./KelmoFPS", where earlier builds kept the keys without a usable APPDATA,
// in that case; otherwise none.
std::optional<std::filesystem::path> earlier_identity_folder(const KeyPlaces& places);

// "identity-{}.key" with the name in lower case: names that differ only in
// case share one file.
std::string identity_file_name(std::string_view name);

// Reads the name's key file, or creates it when it does not exist yet
// ("[net] created identity {}"). A key that only the earlier folder holds is
// copied into the key folder and used; when both hold a key for the name and
// they differ, the key folder's is used and a line names both, since either
// may own the name on a server. An earlier folder that cannot be read, or is
// not a folder, holds no key. The key folder is made owner-only and a new
// file is written owner-only and published under its name only when no file
// is there yet: when several processes create one name's key at once, all of
// them use the one that was published first. A file of the wrong size is
// moved aside to the first free "{}.bad", "{}.bad.1", ... name, which a line
// on standard output names, so no key is ever overwritten; every other read or
// write failure is returned. A name that fails the player-name rule never
// becomes part of a path: it gets a fresh key that is kept nowhere, and the
// server refuses the name itself.
Result<SigningKey> load_or_create_identity(std::string_view name, const KeyPlaces& places,
                                           HardLinks links = HardLinks::AsTheFileSystemDoes);

// The key derived from the name alone (FNV-1a over the name, four rounds).
// Anyone who knows the name can derive it; touches no file.
SigningKey identity_from_name(std::string_view name);

// The key a connecting client signs in with: the name-derived one with
// --test-identity, allowed only towards a server on this machine and always
// announced by a warning line; otherwise the key file's.
Result<SigningKey> client_identity(const LaunchOptions& options, const NetAddress& server, const KeyPlaces& places);

}  // namespace ilvo
