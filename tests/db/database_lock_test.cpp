#include "db/accounts.h"
#include "db/database.h"
#include "db_fixture.h"
#include "../support/outside_connection.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Runs `steps` in a child process, one each time the test asks, and hands
// back the one character each reports. After the last the child waits to
// be killed, holding what its steps opened.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::function<char()>> steps) {
        int orders[2];
        int reports[2];
        if (pipe(orders) != 0) return;
        if (pipe(reports) != 0) {
            close(orders[0]);
            close(orders[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(orders[1]);
            close(reports[0]);
            for (const std::function<char()>& step : steps) {
                char order = 0;
                if (read(orders[0], &order, 1) != 1) break;
                const char report = step();
                (void)!write(reports[1], &report, 1);
            }
            for (;;) pause();
        }
        close(orders[0]);
        close(reports[1]);
        orders_ = orders[1];
        reports_ = reports[0];
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (orders_ >= 0) close(orders_);
        if (reports_ >= 0) close(reports_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs the next step: its report, or 0 when the child is gone.
    char next() {
        const char order = 'n';
        char report = 0;
        if (pid_ <= 0 || write(orders_, &order, 1) != 1 || read(reports_, &report, 1) != 1) return 0;
        return report;
    }

private:
    pid_t pid_ = -1;
    int orders_ = -1;
    int reports_ = -1;
};

// A server with a row in its log, as the child's body: 'y' once it holds the file.
char serve(const std::string& path) {
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    if (!db || !create_account(*db, "ana", PublicKey{7}, 100).ok()) return 'n';
    static std::optional<Database> held;
    held.emplace(std::move(db).value());
    return 'y';
}

void expect_refused(const std::string& path, const std::string& what) {
    for (const DatabaseAccess access : {DatabaseAccess::sole_writer, DatabaseAccess::read_only}) {
        Result<Database> second = open_database(path, access);
        ASSERT_FALSE(second.ok()) << what;
        EXPECT_EQ(second.error(), DATABASE_IN_USE) << what;
    }
}

TEST(SoleWriter, KeepsOutEveryOtherOpenByAnyPathToTheFile) {
    struct Case {
        const char* what;
        // Another way to the file at `file`, or to the log its server writes
        // under the name it opened, made while the server holds it.
        std::function<fs::path(const fs::path& dir, const fs::path& file)> other_path;
    };
    const Case cases[] = {
        {"the same path", [](const fs::path&, const fs::path& file) { return file; }},
        {"a URI", [](const fs::path&, const fs::path& file) { return fs::path("file:" + file.string()); }},
        {"a relative path", [](const fs::path&, const fs::path& file) { return fs::relative(file); }},
        {"a hard link in another folder",
         [](const fs::path& dir, const fs::path& file) {
             fs::create_directories(dir / "other" / "data");
             fs::create_hard_link(file, dir / "other" / "data" / "server.db");
             return dir / "other" / "data" / "server.db";
         }},
        {"a symlink",
         [](const fs::path& dir, const fs::path& file) {
             fs::create_symlink(file, dir / "alias.db");
             return dir / "alias.db";
         }},
        {"the new name after a rename",
         [](const fs::path& dir, const fs::path& file) {
             fs::rename(file, dir / "renamed.db");
             return dir / "renamed.db";
         }},
        {"the old name after a rename, with nothing there",
         [](const fs::path& dir, const fs::path& file) {
             fs::rename(file, dir / "renamed.db");
             return file;
         }},
        {"the old name after a rename, with a backup put there",
         [](const fs::path& dir, const fs::path& file) {
             test::run_raw_sql((dir / "backup.db").string(), "CREATE TABLE kept (id INTEGER)");
             fs::rename(file, dir / "renamed.db");
             fs::copy_file(dir / "backup.db", file);
             return file;
         }},
    };
    for (const Case& c : cases) {
        {
            const TempDir dir;
            const fs::path file = dir.path() / "server.db";
            Result<Database> server = open_database(file.string(), DatabaseAccess::sole_writer);
            ASSERT_TRUE(server.ok()) << c.what << ": " << server.error();
            expect_refused(c.other_path(dir.path(), file).string(), std::string(c.what) + ", in one process");
            // The server's own writes still go through at once.
            EXPECT_TRUE(create_account(*server, "ana", PublicKey{7}, 100).ok()) << c.what;
        }
        {
            const TempDir dir;
            const fs::path file = dir.path() / "server.db";
            ChildProcess server({[&] { return serve(file.string()); }});
            ASSERT_EQ(server.next(), 'y') << c.what;
            expect_refused(c.other_path(dir.path(), file).string(), std::string(c.what) + ", in two processes");
        }
    }
}

TEST(SoleWriter, KeepsOutAnOpenThroughABindMount) {
    const TempDir dir;
    const fs::path real = dir.path() / "real";
    const fs::path bound = dir.path() / "bound";
    fs::create_directories(real);
    fs::create_directories(bound);
    // The server sees the folder through a bind mount of its own, in a
    // mount namespace that ends with it.
    ChildProcess server({[&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(real.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 's';
        }
        return serve((bound / "server.db").string());
    }});
    const char report = server.next();
    if (report == 's') GTEST_SKIP() << "this test may not make a bind mount here";
    ASSERT_EQ(report, 'y');
    expect_refused((real / "server.db").string(), "through the folder itself");
}

// Every file in `dir`, by name, with its digest.
std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = test::digest_of(entry.path());
    }
    return files;
}

std::string account_names(Database& db) {
    return test::query_text(
        db, "SELECT coalesce(group_concat(name, ','), '') FROM (SELECT name FROM accounts ORDER BY id)");
}

// An earlier copy of a world, with the account "bia".
void make_backup(const fs::path& backup) {
    Result<Database> earlier = open_database(backup.string(), DatabaseAccess::sole_writer);
    ASSERT_TRUE(earlier.ok()) << earlier.error();
    ASSERT_TRUE(create_account(*earlier, "bia", PublicKey{7}, 100).ok());
}

// A server's steps in a child process: it opens `file` into `held` ('r' when
// refused as in use), makes an account of each name, each acknowledged once
// its write went through, and stops cleanly.
std::vector<std::function<char()>> server_steps(const fs::path& file, std::optional<Database>& held,
                                                const std::vector<const char*>& names) {
    std::vector<std::function<char()>> steps{[&held, file] {
        Result<Database> db = open_database(file.string(), DatabaseAccess::sole_writer);
        if (!db.ok()) return db.error() == DATABASE_IN_USE ? 'r' : 'n';
        held.emplace(std::move(db).value());
        return 'y';
    }};
    for (const char* name : names) {
        steps.emplace_back(
            [&held, name] { return held && create_account(*held, name, PublicKey{7}, 100).ok() ? 'y' : 'n'; });
    }
    steps.emplace_back([&held] {
        held.reset();
        return 'y';
    });
    return steps;
}

// A server keeps writing its log under the name its file was opened by, after
// the file is renamed: a second server at that name, on nothing or on a
// backup put there, would take the log for its own.
TEST(SoleWriter, ARenamedServersWritesStayInItsFileWhenAnotherStartsAtTheOldName) {
    struct Case {
        const char* what;
        bool backup_at_old_name;
    };
    const Case cases[] = {
        {"nothing at the old name", false},
        {"a backup put at the old name", true},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const fs::path data = dir.path() / "data";
        const fs::path file = data / "server.db";
        const fs::path renamed = data / "old.db";
        const fs::path backup = dir.path() / "backup.db";
        ASSERT_NO_FATAL_FAILURE(make_backup(backup));
        std::optional<Database> held;
        ChildProcess server(server_steps(file, held, {"ana", "caio", "dora"}));
        ASSERT_EQ(server.next(), 'y') << c.what;
        ASSERT_EQ(server.next(), 'y') << c.what << ": before the rename";
        fs::rename(file, renamed);
        if (c.backup_at_old_name) fs::copy_file(backup, file);
        ASSERT_EQ(server.next(), 'y') << c.what << ": after the rename";

        const std::map<std::string, std::string> before = files_in(data);
        Result<Database> second = open_database(file.string(), DatabaseAccess::sole_writer);
        ASSERT_FALSE(second.ok()) << c.what;
        EXPECT_EQ(second.error(), DATABASE_IN_USE) << c.what;
        EXPECT_EQ(files_in(data), before) << c.what << ": the refused server touched a file";

        ASSERT_EQ(server.next(), 'y') << c.what << ": after the refusal";
        ASSERT_EQ(server.next(), 'y') << c.what << ": the clean stop";
        Result<Database> first_file = open_database(renamed.string(), DatabaseAccess::read_only);
        ASSERT_TRUE(first_file.ok()) << c.what << ": " << first_file.error();
        EXPECT_EQ(account_names(*first_file), "ana,caio,dora") << c.what;
        EXPECT_EQ(test::query_text(*first_file, "PRAGMA integrity_check"), "ok") << c.what;
        if (!c.backup_at_old_name) {
            EXPECT_FALSE(fs::exists(file)) << c.what;
            continue;
        }
        EXPECT_EQ(test::digest_of(file), test::digest_of(backup)) << c.what;
        Result<Database> restored = open_database(file.string(), DatabaseAccess::read_only);
        ASSERT_TRUE(restored.ok()) << c.what << ": " << restored.error();
        EXPECT_EQ(account_names(*restored), "bia") << c.what;
        EXPECT_EQ(test::query_text(*restored, "PRAGMA integrity_check"), "ok") << c.what;
    }
}

// A folder renamed under a running server takes its file, its log and its
// name's lock file along: a second server may start at the old path, on a
// new file or a backup put there. The first one's stop must leave the
// second's log alone, or a crash of the second loses every request it
// acknowledged since its last checkpoint.
TEST(SoleWriter, AServerAtTheOldPathOfAFolderRenamedUnderAnotherKeepsItsWritesThroughTheOthersStop) {
    struct Case {
        const char* what;
        bool backup_at_old_path;
    };
    const Case cases[] = {
        {"a new file at the old path", false},
        {"a backup put at the old path", true},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const fs::path file = dir.path() / "game" / "data" / "server.db";
        const fs::path moved = dir.path() / "game.old" / "data" / "server.db";
        const fs::path backup = dir.path() / "backup.db";
        ASSERT_NO_FATAL_FAILURE(make_backup(backup));
        std::optional<Database> first_held;
        std::optional<Database> second_held;
        ChildProcess first(server_steps(file, first_held, {"ana", "dora"}));
        std::optional<ChildProcess> second(std::in_place, server_steps(file, second_held, {"caio", "eva"}));
        ASSERT_EQ(first.next(), 'y') << c.what;
        ASSERT_EQ(first.next(), 'y') << c.what << ": ana";
        fs::rename(dir.path() / "game", dir.path() / "game.old");
        if (c.backup_at_old_path) {
            fs::create_directories(file.parent_path());
            fs::copy_file(backup, file);
        }
        ASSERT_EQ(second->next(), 'y') << c.what << ": the second server";
        ASSERT_EQ(second->next(), 'y') << c.what << ": caio";
        ASSERT_EQ(first.next(), 'y') << c.what << ": dora";
        ASSERT_EQ(first.next(), 'y') << c.what << ": the first server's clean stop";
        ASSERT_EQ(second->next(), 'y') << c.what << ": eva";
        // Killed, as by a crash or a power loss.
        second.reset();

        Result<Database> first_file = open_database(moved.string(), DatabaseAccess::read_only);
        ASSERT_TRUE(first_file.ok()) << c.what << ": " << first_file.error();
        EXPECT_EQ(account_names(*first_file), "ana,dora") << c.what;
        EXPECT_EQ(test::query_text(*first_file, "PRAGMA integrity_check"), "ok") << c.what;
        Result<Database> second_file = open_database(file.string(), DatabaseAccess::sole_writer);
        ASSERT_TRUE(second_file.ok()) << c.what << ": " << second_file.error();
        EXPECT_EQ(account_names(*second_file), c.backup_at_old_path ? "bia,caio,eva" : "caio,eva") << c.what;
        EXPECT_EQ(test::query_text(*second_file, "PRAGMA integrity_check"), "ok") << c.what;
    }
}

// Whether some connection holds a SQLite lock on the file, asked through
// `probe`, a descriptor of the file whose own lock would meet any other,
// this process's included.
bool sqlite_locks_held(int probe) {
    struct flock asked {};
    asked.l_type = F_WRLCK;
    asked.l_whence = SEEK_SET;
    return fcntl(probe, F_OFD_GETLK, &asked) == 0 && asked.l_type != F_UNLCK;
}

TEST(SoleWriter, ARefusedOpenLeavesTheServersSqliteLocksInPlace) {
    const TempDir dir;
    const fs::path file = dir.path() / "server.db";
    std::optional<Database> server(open_database(file.string(), DatabaseAccess::sole_writer).value());
    ASSERT_TRUE(create_account(*server, "ana", PublicKey{7}, 100).ok());
    // Opened only now and closed only after the server: closing it earlier
    // would itself drop the server's locks.
    const int probe = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    // Without its locks, another program's last connection would take the
    // log for its own, copy it and remove it under the running server.
    EXPECT_TRUE(sqlite_locks_held(probe)) << "before";
    fs::create_hard_link(file, dir.path() / "link.db");
    expect_refused((dir.path() / "link.db").string(), "a hard link");
    expect_refused(file.string(), "the same path");
    EXPECT_TRUE(sqlite_locks_held(probe)) << "after the refusals";
    EXPECT_TRUE(set_last_login(*server, 1, 200).ok());
    server.reset();
    close(probe);
}

TEST(SoleWriter, SharesTheFileWithReadersOnlyWhenNoServerHoldsIt) {
    const TempDir dir;
    const std::string file = (dir.path() / "server.db").string();
    ASSERT_TRUE(open_database(file, DatabaseAccess::sole_writer).ok());
    struct Case {
        const char* what;
        std::string first;
        DatabaseAccess first_access;
        std::string second;
        DatabaseAccess second_access;
        bool second_opens;
    };
    const Case cases[] = {
        {"two readers", file, DatabaseAccess::read_only, file, DatabaseAccess::read_only, true},
        {"a server beside a reader", file, DatabaseAccess::read_only, file, DatabaseAccess::sole_writer, false},
        {"a reader beside a server", file, DatabaseAccess::sole_writer, file, DatabaseAccess::read_only, false},
        {"two servers in memory", ":memory:", DatabaseAccess::sole_writer, ":memory:", DatabaseAccess::sole_writer,
         true},
    };
    for (const Case& c : cases) {
        Result<Database> first = open_database(c.first, c.first_access);
        ASSERT_TRUE(first.ok()) << c.what << ": " << first.error();
        Result<Database> second = open_database(c.second, c.second_access);
        ASSERT_EQ(second.ok(), c.second_opens) << c.what;
        if (!c.second_opens) {
            EXPECT_EQ(second.error(), DATABASE_IN_USE) << c.what;
        }
    }
    // Once the last reader lets go, a server gets in.
    EXPECT_TRUE(open_database(file, DatabaseAccess::sole_writer).ok());
}

TEST(SoleWriter, OtherProgramsStillReadBesideTheServer) {
    const TempDir dir;
    const std::string file = (dir.path() / "server.db").string();
    Result<Database> server = open_database(file, DatabaseAccess::sole_writer);
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_TRUE(create_account(*server, "ana", PublicKey{7}, 100).ok());
    test::OutsideConnection outside(file);
    EXPECT_EQ(outside.execute("SELECT COUNT(*) FROM accounts"), "");
}

TEST(SoleWriter, AFileLeftByAKilledServerOpensAgain) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    {
        ChildProcess server({[&] { return serve(path); }});
        ASSERT_EQ(server.next(), 'y');
        Result<Database> rival = open_database(path, DatabaseAccess::sole_writer);
        ASSERT_FALSE(rival.ok()) << "while the server lives";
        EXPECT_EQ(rival.error(), DATABASE_IN_USE);
    }
    Result<Database> next = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(test::count_rows(*next, "accounts"), 1);
}

TEST(SoleWriter, IsNotMisledByWhatLiesBesideTheFile) {
    const TempDir dir;
    const fs::path file = dir.path() / "server.db";
    // A symlink where the lock file goes: following it could create or lock a
    // file anywhere, so neither a server nor a reader goes on.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "server.db-lock");
    const std::string lock_file = fs::canonical(dir.path()).string() + "/server.db-lock";
    for (const DatabaseAccess access : {DatabaseAccess::sole_writer, DatabaseAccess::read_only}) {
        Result<Database> db = open_database(file.string(), access);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error(), fmt::format("cannot lock {}: {}", lock_file, std::generic_category().message(ELOOP)));
        EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
        EXPECT_FALSE(fs::exists(file));
    }
}

// The user the read-only case runs as: the test's own, or nobody when the
// test runs as the superuser, whom the modes never stop.
struct User {
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<User> user_bound_by_modes() {
    if (geteuid() != 0) return User{geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    return User{nobody->pw_uid, nobody->pw_gid};
}

// Runs the rest of this process as `user`.
bool become(const User& user) {
    if (geteuid() == user.uid) return true;
    return setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0;
}

// A folder for the case that `user` can reach: the temporary folder, unless
// it is private to the test's own user (as Debian's libpam-tmpdir makes it),
// then a folder every user shares.
std::optional<fs::path> folder_reachable_by(const User& user) {
    for (const fs::path& folder : {fs::temp_directory_path(), fs::path("/tmp"), fs::path("/var/tmp")}) {
        ChildProcess probe({[&] { return become(user) && access(folder.c_str(), X_OK) == 0 ? 'y' : 'n'; }});
        if (probe.next() == 'y') return folder;
    }
    return std::nullopt;
}

TEST(ReadOnlyDatabase, ReadsAFileItMayNotWriteAndStillKeepsAServerOut) {
    const std::optional<User> user = user_bound_by_modes();
    ASSERT_TRUE(user.has_value()) << "no user \"nobody\" to run the case as";
    const std::optional<fs::path> shared = folder_reachable_by(*user);
    ASSERT_TRUE(shared.has_value()) << "no temporary folder that the case's user can reach";
    const TempDir dir(*shared);
    const fs::path file = dir.path() / "server.db";
    ASSERT_TRUE(open_database(file.string(), DatabaseAccess::sole_writer).ok());
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, read_only);
    // As another user's server may have left it.
    fs::permissions(dir.path() / "server.db-lock", read_only);
    // The folder stays the user's, as SQLite needs for the log's index.
    ASSERT_EQ(chown(dir.path().c_str(), user->uid, user->gid), 0);

    ChildProcess reader({[&] {
        if (!become(*user)) return 'u';
        if (access(file.c_str(), W_OK) == 0) return 'w';
        Result<Database> db = open_database(file.string(), DatabaseAccess::read_only);
        if (!db.ok()) return 'o';
        if (test::count_rows(*db, "accounts") != 0) return 'c';
        ChildProcess server({[&] {
            Result<Database> writer = open_database(file.string(), DatabaseAccess::sole_writer);
            return writer.ok() ? 'y' : writer.error() == DATABASE_IN_USE ? 'r' : 'n';
        }});
        return server.next();
    }});
    EXPECT_EQ(reader.next(), 'r') << "u: could not become the user, w: the user may write the file, o: the reader "
                                     "did not open, c: the reader miscounted, y: a server opened beside the reader, "
                                     "n: a server failed for another reason";
}

TEST(ReadOnlyDatabase, NeverWrites) {
    struct Case {
        const char* what;
        const char* prepare;  // raw SQL for the file first, or none for no file
        const char* statement;
        const char* error;
    };
    const Case cases[] = {
        {"a missing file", nullptr, nullptr, "unable to open database file"},
        {"an insert", "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT);",
         "INSERT INTO accounts (name) VALUES ('ana')", "attempt to write a readonly database"},
        {"an older layout", "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT);", "SELECT 1", nullptr},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const std::string path = (dir.path() / "data" / "server.db").string();
        if (c.prepare != nullptr) {
            fs::create_directories(dir.path() / "data");
            test::run_raw_sql(path, c.prepare);
        }
        Result<Database> reader = open_database(path, DatabaseAccess::read_only);
        if (c.prepare == nullptr) {
            ASSERT_FALSE(reader.ok()) << c.what;
            EXPECT_EQ(reader.error(), c.error) << c.what;
            EXPECT_FALSE(fs::exists(dir.path() / "data")) << c.what;
            continue;
        }
        ASSERT_TRUE(reader.ok()) << c.what << ": " << reader.error();
        const Status ran = reader->execute(c.statement);
        EXPECT_EQ(ran.ok() ? "" : ran.error(), c.error != nullptr ? c.error : "") << c.what;
        // Neither brought up to date nor switched to the log.
        EXPECT_EQ(test::query_integer(*reader, "PRAGMA user_version"), 0) << c.what;
        EXPECT_EQ(test::count_rows(*reader, "sqlite_master"), 1) << c.what;
        EXPECT_EQ(test::query_text(*reader, "PRAGMA journal_mode"), "delete") << c.what;
    }
}

}  // namespace
}  // namespace ilvo
