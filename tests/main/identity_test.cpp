/*
 * Tests the player's signing-key files. One group covers where the key folder lies: APPDATA, else
 * XDG_DATA_HOME, else HOME's .local/share, else the start folder. Another covers how a name
 * becomes a lower-cased file name, how a new 32-byte seed is stored owner-only, how a wrong-sized
 * file is moved to a free .bad name, and how links, unreadable entries and concurrent processes
 * are handled. Each fixture passes load_or_create_identity a KeyPlaces built on a fresh temporary
 * folder and captures console lines, so tests compare exact messages. KeyFilesTest repeats the
 * file steps with and without hard links, and the last tests cover the name-derived key and where
 * client_identity allows it.
 */
#include "main/identity.h"

#include "common/console.h"

#include "../support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so a key file compares byte for byte with a seed.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The 32 seed bytes as a string, comparable with file_bytes of a key file.
std::string seed_bytes(const SigningKey& key) { return std::string(key.seed().begin(), key.seed().end()); }

// Keeps only the permission bits, so 0600 and 0700 compare without the file-type bits. A failed
// stat fails the test and returns 0 from the zeroed struct.
unsigned permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Directory order is unspecified, so names are sorted. A test can then compare a folder's whole
// content and catch any leftover extra file.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Two lower-case hex digits per byte, to compare with the known seeds and public keys written as
// text.
std::string hex(const std::array<std::uint8_t, 32>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += fmt::format("{:02x}", byte);
    return text;
}

// Every test gets its own temporary folder, used as APPDATA, and a console capture that the tests
// clear and inspect.
class IdentityTest : public ::testing::Test {
protected:
    test::TempDir appdata;
    ConsoleCapture console;

    fs::path folder() const { return appdata.path() / "KelmoFPS"; }
    Result<SigningKey> load(std::string_view name) const { return load_or_create_identity(name, places()); }
    // Only APPDATA is given, so the key folder is the game folder inside the temporary folder, and
    // XDG_DATA_HOME and HOME never matter.
    KeyPlaces places() const { return KeyPlaces{appdata.path().string(), std::nullopt, std::nullopt}; }
};

// The key files' own steps, on a file system with hard links and on one
// without them.
class KeyFilesTest : public IdentityTest, public ::testing::WithParamInterface<HardLinks> {
protected:
    // Passes the current parameter's hard-link mode, so each KeyFilesTest case runs once per mode.
    Result<SigningKey> load(std::string_view name) const { return load_or_create_identity(name, places(), GetParam()); }
};

// The instance names carry the mode, so a failure shows which file-system behaviour broke.
INSTANTIATE_TEST_SUITE_P(Links, KeyFilesTest, ::testing::Values(HardLinks::AsTheFileSystemDoes, HardLinks::None),
                         [](const ::testing::TestParamInfo<HardLinks>& info) {
                             return info.param == HardLinks::None ? std::string("WithoutHardLinks")
                                                                  : std::string("WithHardLinks");
                         });

TEST_P(KeyFilesTest, FirstRunCreatesAnOwnerOnlyKeyFileAndLaterRunsReuseIt) {
    const Result<SigningKey> first = load("Ana");
    ASSERT_TRUE(first.ok()) << first.error();
    // The file name is the given name lower-cased.
    const fs::path path = folder() / "identity-ana.key";
    EXPECT_EQ(console.texts(Stream::out), std::vector<std::string>{"[net] created identity " + path.string()});
    EXPECT_EQ(file_bytes(path), seed_bytes(*first));
    EXPECT_EQ(permissions(folder()), 0700u);
    EXPECT_EQ(permissions(path), 0600u);
    // Only the key file is left: nothing written under another name during creation remains.
    EXPECT_EQ(entries(folder()), std::vector<std::string>{"identity-ana.key"});  // no temporary file left

    console.clear();
    // The second load must print nothing, which shows the stored file was read rather than a new
    // key made.
    const Result<SigningKey> again = load("ana");  // the same file for any letter case
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again->public_key(), first->public_key());
    EXPECT_TRUE(console.lines().empty());
}

// Lower-casing also reaches letters outside ASCII, and the file keeps them as they are, not
// escaped.
TEST_F(IdentityTest, FileNameUsesTheFullLowerCase) {
    EXPECT_EQ(identity_file_name("ÄNNA"), "identity-änna.key");
    EXPECT_EQ(identity_file_name("ΟΔΟΣ"), "identity-οδος.key");
    ASSERT_TRUE(load("Äle").ok());
    EXPECT_TRUE(fs::exists(folder() / "identity-äle.key"));
}

// Several missing levels above the key folder are made. Only the key folder itself is checked for
// owner-only 0700.
TEST_F(IdentityTest, MissingParentsOfTheFolderAreCreated) {
    const fs::path deep = appdata.path() / "a" / "b";
    ASSERT_TRUE(load_or_create_identity("ana", KeyPlaces{deep.string(), std::nullopt, std::nullopt}).ok());
    EXPECT_TRUE(fs::exists(deep / "KelmoFPS" / "identity-ana.key"));
    EXPECT_EQ(permissions(deep / "KelmoFPS"), 0700u);
}

// Each damaged file keeps its bytes under a name of its own, never over an
// earlier one.
TEST_P(KeyFilesTest, WrongSizeFileIsMovedAsideToAFreeNameBeforeANewKey) {
    struct Case {
        const char* what;
        std::string old_bytes;
        const char* aside;
    };
    // The rounds run in order on one folder, and each leaves a .bad file behind. The next damaged
    // file therefore takes the next free name: .bad, then .bad.1, then .bad.2.
    const Case cases[] = {
        {"empty", "", "identity-bia.key.bad"},
        {"truncated to 31 bytes", std::string(31, 'k'), "identity-bia.key.bad.1"},
        {"grown to 33 bytes", std::string(33, 'g'), "identity-bia.key.bad.2"},
    };
    const fs::path path = folder() / "identity-bia.key";
    for (const Case& c : cases) {
        // Replaces the good key the previous round made with this round's damaged bytes.
        appdata.write("KelmoFPS/identity-bia.key", c.old_bytes);
        console.clear();

        const Result<SigningKey> key = load("bia");
        ASSERT_TRUE(key.ok()) << c.what << ": " << key.error();
        // The moved-aside file holds exactly the damaged bytes, even when there are none.
        EXPECT_EQ(file_bytes(folder() / c.aside), c.old_bytes) << c.what;
        EXPECT_EQ(file_bytes(path), seed_bytes(*key)) << c.what;
        EXPECT_EQ(permissions(path), 0600u) << c.what;
        // The move is reported on standard output before the creation line, and standard error
        // stays empty.
        EXPECT_EQ(console.texts(Stream::out),
                  (std::vector<std::string>{"[net] identity " + path.string() + " was not a key; its bytes are kept in " +
                                                (folder() / c.aside).string(),
                                            "[net] created identity " + path.string()}))
            << c.what;
        EXPECT_TRUE(console.texts(Stream::err).empty()) << c.what;
    }
    // The first, empty file still sits at .bad after the later rounds, so no later move wrote over
    // it.
    EXPECT_EQ(file_bytes(folder() / "identity-bia.key.bad"), "");
    EXPECT_EQ(entries(folder()), (std::vector<std::string>{"identity-bia.key", "identity-bia.key.bad",
                                                           "identity-bia.key.bad.1", "identity-bia.key.bad.2"}));
}

// Processes started together for one new name: every one must end with the
// key that is stored, whichever published first.
TEST_P(KeyFilesTest, ProcessesCreatingOneKeyAtOnceAllUseTheStoredOne) {
    // Eight processes on each of ten fresh names give many chances for two creators to race when
    // publishing a key.
    constexpr int PROCESSES = 8;
    constexpr int ROUNDS = 10;
    for (int round = 0; round < ROUNDS; ++round) {
        const std::string name = fmt::format("corrida{}", round);
        // start lets the parent release all children at once. results carries one fixed-size
        // report per child.
        int start[2];
        int results[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(results), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < PROCESSES; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Each child closes its own write end of start. Otherwise that copy would keep the
                // pipe open, and the child's read would never see end of file.
                close(start[1]);
                char go = 0;
                (void)!read(start[0], &go, 1);  // returns at the parent's close: all start at once
                const Result<SigningKey> key = load(name);
                // Byte 0 is 1 when the load succeeded, and bytes 1 to 32 hold the public key it
                // got.
                std::array<std::uint8_t, 33> report{};
                report[0] = key.ok() ? 1 : 0;
                if (key.ok()) std::copy(key->public_key().begin(), key->public_key().end(), report.begin() + 1);
                (void)!write(results[1], report.data(), report.size());
                // _exit ends the child without running the parent's test framework teardown or
                // destructors.
                _exit(0);
            }
            children.push_back(child);
        }
        // Closing both ends of start releases the children. Closing the write end of results lets
        // the loop below see end of file once every child has exited.
        close(start[0]);
        close(start[1]);
        close(results[1]);
        std::vector<std::array<std::uint8_t, 33>> reports;
        std::array<std::uint8_t, 33> report{};
        // A short read would end the loop early, and the count check below would then fail.
        while (read(results[0], report.data(), report.size()) == static_cast<ssize_t>(report.size())) {
            reports.push_back(report);
        }
        close(results[0]);
        for (const pid_t child : children) waitpid(child, nullptr, 0);

        // Whichever key ends up stored, every process must report that key's public key.
        const fs::path path = folder() / identity_file_name(name);
        const std::string stored = file_bytes(path);
        ASSERT_EQ(stored.size(), 32u) << name;
        Ed25519Seed seed{};
        std::copy(stored.begin(), stored.end(), seed.begin());
        // The stored seed is turned into its public key so it can be compared with each child's
        // report.
        const Ed25519PublicKey stored_key = SigningKey(seed).public_key();
        ASSERT_EQ(reports.size(), static_cast<std::size_t>(PROCESSES)) << name;
        for (const auto& got : reports) {
            ASSERT_EQ(got[0], 1) << name;
            EXPECT_TRUE(std::equal(stored_key.begin(), stored_key.end(), got.begin() + 1)) << name;
        }
    }
    // Each round's name leaves exactly one file, so the count equals the number of rounds.
    EXPECT_EQ(entries(folder()).size(), static_cast<std::size_t>(ROUNDS)) << "no temporary file left";
}

// Between this process's read of a damaged file and its move, another one
// may set that file aside and publish a whole key: the key keeps its name.
TEST_P(KeyFilesTest, SettingAsideLeavesAKeyPublishedAfterTheRead) {
    const fs::path path = folder() / "identity-dina.key";
    appdata.write("KelmoFPS/identity-dina.key", "damaged");
    WipedBytes<32> seed;
    // read_key_file returns the opened file together with its state, and set_aside later receives
    // that file, not only the path.
    const Result<KeyFileRead> read = read_key_file(path, seed);
    ASSERT_TRUE(read.ok()) << read.error();
    // Seven bytes instead of 32 read as WrongSize.
    ASSERT_EQ(read->state, KeyFileState::WrongSize);

    // The other process, moving the damaged file (so its inode stays taken) and publishing.
    fs::rename(path, folder() / "identity-dina.key.bad");
    const std::string published(32, 'p');
    appdata.write("KelmoFPS/identity-dina.key", published);

    // set_aside gets the file read before the swap. Afterwards the path must keep the published
    // key and .bad the damaged bytes, with no third name created.
    const Status moved = set_aside(path, read->file, GetParam());
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(file_bytes(path), published);
    EXPECT_EQ(file_bytes(folder() / "identity-dina.key.bad"), "damaged");
    EXPECT_EQ(entries(folder()), (std::vector<std::string>{"identity-dina.key", "identity-dina.key.bad"}));
    // A set-aside that moved nothing prints nothing.
    EXPECT_TRUE(console.lines().empty());
}

// Unlike a wrong-sized file, an entry that cannot be read stops the load and is neither moved
// aside nor replaced.
TEST_F(IdentityTest, UnreadableKeyFileIsFatalAndKept) {
    // A folder where the file should be: opening works, reading fails.
    fs::create_directories(folder() / "identity-caio.key" / "inside");
    const Result<SigningKey> key = load("caio");
    ASSERT_FALSE(key.ok());
    // The error is the path followed by the system's message for the failed read.
    EXPECT_EQ(key.error(), (folder() / "identity-caio.key").string() + ": Is a directory");
    EXPECT_TRUE(fs::exists(folder() / "identity-caio.key" / "inside"));
    EXPECT_EQ(entries(folder()), std::vector<std::string>{"identity-caio.key"});
    EXPECT_TRUE(console.lines().empty());
}

// A link in the key file's place is read through; a link to no file stops the
// start with its own path, and no key is written where it points.
TEST_P(KeyFilesTest, SymbolicLinkAtTheKeyPath) {
    struct Case {
        const char* what;
        const char* target;  // relative to the key folder
        bool target_is_a_key;
    };
    // Targets are relative links resolved from the key folder. The last one points into a folder
    // that does not exist.
    const Case cases[] = {
        {"a link to a whole key", "elsewhere/key", true},
        {"a link to no file", "elsewhere/missing", false},
        {"a link into no folder", "nowhere/missing", false},
    };
    const std::string seed(32, 's');
    for (const Case& c : cases) {
        // Each case uses a fresh temporary folder, since every case puts its own link at the same
        // key path.
        const test::TempDir linked;
        const KeyPlaces at{linked.path().string(), std::nullopt, std::nullopt};
        const fs::path keys = linked.path() / "KelmoFPS";
        fs::create_directories(keys / "elsewhere");
        if (c.target_is_a_key) linked.write(std::string("KelmoFPS/") + c.target, seed);
        const fs::path path = keys / "identity-eva.key";
        // The link exists before the load, so the key path is already taken by a link.
        fs::create_symlink(c.target, path);
        console.clear();

        const Result<SigningKey> key = load_or_create_identity("eva", at, GetParam());
        if (c.target_is_a_key) {
            ASSERT_TRUE(key.ok()) << c.what << ": " << key.error();
            EXPECT_EQ(seed_bytes(*key), seed) << c.what;
        } else {
            ASSERT_FALSE(key.ok()) << c.what;
            // A dangling link is an error that names the link's own path. It is not a reason to
            // create a key.
            EXPECT_EQ(key.error(), path.string() + ": No such file or directory") << c.what;
            EXPECT_FALSE(fs::exists(keys / c.target)) << c.what << ": nothing written through the link";
        }
        // In every case the link stays in place with its target unchanged.
        EXPECT_TRUE(fs::is_symlink(path)) << c.what;
        EXPECT_EQ(fs::read_symlink(path), c.target) << c.what;
        EXPECT_EQ(entries(keys), (std::vector<std::string>{"elsewhere", "identity-eva.key"})) << c.what;
        EXPECT_TRUE(console.lines().empty()) << c.what;
    }
}

// A plain file stands where the key folder's parent must be, so making the folder fails. The error
// names that file.
TEST_F(IdentityTest, FolderThatCannotBeMadeIsFatal) {
    const std::string not_a_folder = appdata.write("plain-file", "x");
    const Result<SigningKey> key = load_or_create_identity("ana", KeyPlaces{not_a_folder, std::nullopt, std::nullopt});
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(key.error(), not_a_folder + ": Not a directory");
}

// Path pieces, a name too short or too long, a control byte and invalid UTF-8 are all tried. Two
// loads of the same name must give different keys, so nothing was stored.
TEST_F(IdentityTest, NameOutsideThePlayerNameRuleTouchesNoFile) {
    const char* names[] = {"../../evil",        "a/b/c",    "..",     "ana.key", "ab", "",
                           "abcdefghijklmnopq", "nu\x01ll", "bad\xff"};
    for (const char* name : names) {
        const Result<SigningKey> first = load(name);
        const Result<SigningKey> second = load(name);
        ASSERT_TRUE(first.ok() && second.ok()) << name;
        EXPECT_NE(first->public_key(), second->public_key()) << name << ": a fresh key each time";
    }
    // Not even the key folder is made for such names.
    EXPECT_TRUE(entries(appdata.path()).empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST(IdentityFolder, AppdataElseTheUsersDataFolder) {
    struct Case {
        const char* what;
        KeyPlaces places;
        fs::path folder;
        std::optional<fs::path> earlier;
    };
    // An empty optional means the variable is not set. An empty string is a set but empty
    // variable, and it falls through to HOME as well.
    const std::optional<std::string> unset;
    // Each case gives APPDATA, XDG_DATA_HOME and HOME. APPDATA wins when it is valid UTF-8.
    // Otherwise XDG_DATA_HOME is used when absolute and not empty, then HOME's .local/share, then
    // the start folder. The start folder is offered as an earlier place only when neither APPDATA
    // nor the start folder itself was chosen.
    const Case cases[] = {
        {"APPDATA", {"/home/joão/appdata", "/xdg", "/home/joão"}, "/home/joão/appdata/KelmoFPS", std::nullopt},
        {"APPDATA unset: XDG_DATA_HOME", {unset, "/xdg/data", "/home/ana"}, "/xdg/data/KelmoFPS", "./KelmoFPS"},
        {"APPDATA not UTF-8", {std::string("/home/jo\xe3o"), "/xdg", "/h"}, "/xdg/KelmoFPS", "./KelmoFPS"},
        {"XDG_DATA_HOME unset: HOME", {unset, unset, "/home/ana"}, "/home/ana/.local/share/KelmoFPS", "./KelmoFPS"},
        {"XDG_DATA_HOME relative", {unset, "data", "/home/ana"}, "/home/ana/.local/share/KelmoFPS", "./KelmoFPS"},
        {"XDG_DATA_HOME empty", {unset, "", "/home/ana"}, "/home/ana/.local/share/KelmoFPS", "./KelmoFPS"},
        {"nothing usable", {unset, unset, unset}, "./KelmoFPS", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identity_folder(c.places), c.folder) << c.what;
        EXPECT_EQ(earlier_identity_folder(c.places), c.earlier) << c.what;
    }
}

// Without APPDATA the keys lie in the user's data folder, whatever folder
// the game starts from; a key that an earlier build left in the starting
// folder is still the player's, and moves along.
TEST(IdentityFolder, UnsetAppdataUsesTheDataFolderAndKeepsAnEarlierKey) {
    // work holds a key from an earlier build, elsewhere holds nothing, and data is the user's data
    // folder.
    const test::TempDir work;
    const test::TempDir elsewhere;
    const test::TempDir data;
    const KeyPlaces places{std::nullopt, data.path().string(), std::nullopt};
    const std::string earlier_seed(32, 'e');
    work.write("KelmoFPS/identity-ana.key", earlier_seed);
    // The current folder is shared by the whole process, so it is restored before any assertion
    // can end the test.
    const fs::path previous = fs::current_path();
    ConsoleCapture console;

    fs::current_path(work.path());
    // The earlier key is copied into the data folder and used. A name without an earlier key gets
    // a new key in the data folder only.
    const Result<SigningKey> ana = load_or_create_identity("Ana", places);
    const Result<SigningKey> bia = load_or_create_identity("bia", places);
    fs::current_path(elsewhere.path());
    // From another start folder the data folder's copy is found, so the name keeps the same key.
    const Result<SigningKey> ana_elsewhere = load_or_create_identity("ana", places);
    fs::current_path(previous);

    ASSERT_TRUE(ana.ok() && bia.ok() && ana_elsewhere.ok());
    EXPECT_EQ(seed_bytes(*ana), earlier_seed);
    EXPECT_EQ(seed_bytes(*ana_elsewhere), earlier_seed);
    const fs::path folder = data.path() / "KelmoFPS";
    EXPECT_EQ(file_bytes(folder / "identity-ana.key"), earlier_seed);
    EXPECT_EQ(file_bytes(folder / "identity-bia.key"), seed_bytes(*bia));
    EXPECT_EQ(file_bytes(work.path() / "KelmoFPS" / "identity-ana.key"), earlier_seed) << "left where it was";
    EXPECT_FALSE(fs::exists(work.path() / "KelmoFPS" / "identity-bia.key"));
    EXPECT_FALSE(fs::exists(elsewhere.path() / "KelmoFPS"));
    // The copy message quotes the earlier path in the relative form it was found in.
    EXPECT_EQ(console.texts(Stream::out),
              (std::vector<std::string>{
                  "[net] copied identity ./KelmoFPS/identity-ana.key to " + (folder / "identity-ana.key").string(),
                  "[net] created identity " + (folder / "identity-bia.key").string()}));
}

// Runs `body` with the start folder `work`, then goes back.
template <class Body>
void in_folder(const fs::path& work, Body body) {
    const fs::path previous = fs::current_path();
    fs::current_path(work);
    body();
    fs::current_path(previous);
}

// Anything may be called KelmoFPS in the folder the game starts from: what
// cannot be read as an earlier key folder holds no key, whether or not the
// data folder has one.
TEST(IdentityFolder, AStartFolderEntryThatCannotBeReadHoldsNoKey) {
    struct Case {
        const char* what;
        // make builds whatever sits under the game folder's name in the start folder.
        void (*make)(const test::TempDir& work);
    };
    const Case cases[] = {
        {"a plain file", [](const test::TempDir& work) { work.write("KelmoFPS", "notes"); }},
        {"a folder whose key is a folder",
         [](const test::TempDir& work) { fs::create_directories(work.path() / "KelmoFPS/identity-ana.key/inside"); }},
    };
    const std::string data_seed(32, 'd');
    for (const Case& c : cases) {
        // Each entry is tried with and without a key already in the data folder.
        for (const bool data_key : {false, true}) {
            const test::TempDir work;
            const test::TempDir data;
            c.make(work);
            if (data_key) data.write("KelmoFPS/identity-ana.key", data_seed);
            const fs::path path = data.path() / "KelmoFPS" / "identity-ana.key";
            ConsoleCapture console;
            std::optional<Result<SigningKey>> key;
            in_folder(work.path(), [&] {
                key = load_or_create_identity("ana", KeyPlaces{std::nullopt, data.path().string(), std::nullopt});
            });
            // Neither entry stops the start: the data folder is used as if nothing earlier
            // existed.
            ASSERT_TRUE(key->ok()) << c.what << ", data key " << data_key << ": " << key->error();
            EXPECT_EQ(file_bytes(path), seed_bytes(**key)) << c.what;
            if (data_key) {
                EXPECT_EQ(seed_bytes(**key), data_seed) << c.what;
                // A key already in the data folder is used without a message.
                EXPECT_TRUE(console.lines().empty()) << c.what;
            } else {
                EXPECT_EQ(console.texts(Stream::out),
                          std::vector<std::string>{"[net] created identity " + path.string()})
                    << c.what;
            }
        }
    }
}

// Either folder's key may own the name on a server: the data folder's is
// used, and a line names both files when they differ.
TEST(IdentityFolder, KeysOfBothFoldersThatDifferAreBothNamed) {
    struct Case {
        const char* what;
        std::string earlier;
        bool named;
    };
    // A different whole key is named. The same key is not named, and neither is a wrong-sized
    // earlier file.
    const Case cases[] = {
        {"another key", std::string(32, 'e'), true},
        {"the same key", std::string(32, 'd'), false},
        {"a damaged earlier key", "short", false},
    };
    const std::string data_seed(32, 'd');
    for (const Case& c : cases) {
        const test::TempDir work;
        const test::TempDir data;
        work.write("KelmoFPS/identity-ana.key", c.earlier);
        data.write("KelmoFPS/identity-ana.key", data_seed);
        ConsoleCapture console;
        std::optional<Result<SigningKey>> key;
        in_folder(work.path(), [&] {
            // The mixed-case name maps to the same lower-case file in both folders.
            key = load_or_create_identity("Ana", KeyPlaces{std::nullopt, data.path().string(), std::nullopt});
        });
        ASSERT_TRUE(key->ok()) << c.what << ": " << key->error();
        EXPECT_EQ(seed_bytes(**key), data_seed) << c.what;
        const std::vector<std::string> named{
            "[net] using identity " + (data.path() / "KelmoFPS" / "identity-ana.key").string() +
            ", not ./KelmoFPS/identity-ana.key, which holds another key for this name"};
        EXPECT_EQ(console.texts(Stream::out), c.named ? named : std::vector<std::string>{}) << c.what;
        // The earlier file is never changed, whatever it held.
        EXPECT_EQ(file_bytes(work.path() / "KelmoFPS" / "identity-ana.key"), c.earlier) << c.what << ": left as it was";
    }
}

TEST(NameDerivedIdentity, KnownSeedsAndPublicKeys) {
    struct Case {
        const char* name;
        const char* seed;
        const char* public_key;
    };
    // Fixed seeds and public keys pin the derivation. The mixed-case row shows identity_from_name
    // uses the name as given, unlike the key file name.
    const Case cases[] = {
        {"ana", "7f8957b58343b996f2ebfa80e37d1235aa4a5fd3410614f34565f7cfb3592bc6",
         "7a1aa087404b857d6408d9d366cccb553f6d6a96cb7a667c311b1fbb8da87c53"},
        {"Ana", "9fbce5cb8a046614b225b8614d96dff80a6693300dc741b7c5f82c905c8e2f00",
         "b6776b361328276ab7bcd2db15883aa0b47809a226291922c6fca15979c08ab3"},  // not lower-cased
        {"José", "254d7b3a4f1aa49772a5d154edf84123246d2dd76fcd6847e5f3701e5d0c4810",
         "2ba04e4c0a4b83aca8759ce68f135250526bc1ec760a0d72185a59b8360b1cbc"},
    };
    for (const Case& c : cases) {
        const SigningKey key = identity_from_name(c.name);
        EXPECT_EQ(hex(key.seed()), c.seed) << c.name;
        EXPECT_EQ(hex(key.public_key()), c.public_key) << c.name;
    }
}

class ClientIdentityTest : public IdentityTest {
protected:
    // Launch options with one fixed name and the test-identity flag as given.
    LaunchOptions options(bool test_identity) const {
        LaunchOptions o;
        o.name = "Dora";
        o.test_identity = test_identity;
        return o;
    }
};

TEST_F(ClientIdentityTest, TestIdentityOnlyTowardsThisMachine) {
    struct Case {
        const char* what;
        NetAddress server;
        bool allowed;
    };
    // Both loopback addresses allow the test identity, whatever the port. The private and public
    // addresses are refused.
    const Case cases[] = {
        {"the embedded server", {{127, 0, 0, 1}, 27020}, true},
        {"another loopback address", {{127, 0, 1, 2}, 4000}, true},
        {"a LAN server", {{192, 168, 0, 10}, 27020}, false},
        {"a public server", {{93, 184, 216, 34}, 27020}, false},
    };
    for (const Case& c : cases) {
        console.clear();
        // The allowed key comes from the name alone, so no key file is read or written.
        const Result<SigningKey> key = client_identity(options(true), c.server, places());
        ASSERT_EQ(key.ok(), c.allowed) << c.what;
        if (c.allowed) {
            EXPECT_EQ(key->public_key(), identity_from_name("Dora").public_key()) << c.what;
            EXPECT_EQ(console.texts(Stream::out),
                      std::vector<std::string>{"[net] warning: --test-identity signs \"Dora\" in with a key derived "
                                               "from the name; anyone who knows the name can take this account"})
                << c.what;
        } else {
            // A refusal names both the flag and the server address.
            EXPECT_NE(key.error().find("--test-identity"), std::string::npos) << c.what;
            EXPECT_NE(key.error().find(to_string(c.server)), std::string::npos) << c.what;
            EXPECT_TRUE(console.lines().empty()) << c.what;
        }
    }
    EXPECT_TRUE(entries(appdata.path()).empty());  // no key file read or written
}

// Without the flag the key file is used even for a private address, and a missing file is created.
TEST_F(ClientIdentityTest, WithoutTestIdentityTheKeyFileIsUsed) {
    const Result<SigningKey> key = client_identity(options(false), {{10, 0, 0, 1}, 27020}, places());
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(file_bytes(folder() / "identity-dora.key"), seed_bytes(*key));
    EXPECT_TRUE(console.texts(Stream::err).empty());
}

}  // namespace
}  // namespace ilvo
