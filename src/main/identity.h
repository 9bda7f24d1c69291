#pragma once
// The player's signing key: one 32-byte seed per player name, kept in an
// owner-only file under APPDATA and created on first use. The seed is the
// player's claim to the name; it is never printed and is wiped after use.

#include "common/result.h"
#include "main/launch_options.h"
#include "net/net_address.h"
#include "protocol/ed25519.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

inline constexpr std::string_view IDENTITY_FOLDER = "KelmoFPS";

// "{appdata}/KelmoFPS"; the current directory stands in for an APPDATA that
// is unset or not valid UTF-8.
std::filesystem::path identity_folder(const std::optional<std::string>& appdata);

// "identity-{}.key" with the name in lower case: names that differ only in
// case share one file.
std::string identity_file_name(std::string_view name);

// Reads the name's key file, or creates it when it does not exist yet
// ("[net] created identity {}"). The folder is made owner-only and a new file
// is written owner-only through a temporary file renamed into place. A file
// of the wrong size is moved aside to "{}.bad" first, so no key is ever
// overwritten; every other read or write failure is returned. A name that
// fails the player-name rule never becomes part of a path: it gets a fresh
// key that is kept nowhere, and the server refuses the name itself.
Result<SigningKey> load_or_create_identity(std::string_view name, const std::optional<std::string>& appdata);

// The key derived from the name alone (FNV-1a over the name, four rounds).
// Anyone who knows the name can derive it; touches no file.
SigningKey identity_from_name(std::string_view name);

// The key a connecting client signs in with: the name-derived one with
// --test-identity, allowed only towards a server on this machine and always
// announced by a warning line; otherwise the key file's.
Result<SigningKey> client_identity(const LaunchOptions& options, const NetAddress& server,
                                   const std::optional<std::string>& appdata);

}  // namespace ilvo
