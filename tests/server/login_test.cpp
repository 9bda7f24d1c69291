/*
 * Drives the server's login path end to end. A client sends a request with a name and a public
 * key, receives a challenge on the next tick and answers with a signed proof. It is then given a
 * slot, a plot and the join messages, or it gets a refusal text and is disconnected half a second
 * later. The tests use the LoginTest fixture's real sessions for well-behaved clients and raw
 * clients for forged bytes. They check the console lines, the stored account rows and the
 * pending_logins and logged_in maps, and cover leaving, restarts, offline training, admission
 * limits and concurrent logins.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <unordered_map>

#include "../support/db_triggers.h"
#include "db/accounts.h"
#include "items/inventory_text.h"
#include "login_fixture.h"
#include "net/admission.h"
#include "protocol/fields.h"
#include "server/connections/join.h"
#include "server/connections/logins.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::key_of;
using test::refusals_in;
using test::server_lines;
using test::tags_of;
using test::TEST_NOW;

using Login = test::LoginTest;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A failed lookup counts as a test failure and yields nullopt, so a caller's ASSERT on has_value
// stops the test instead of reading an empty record.
std::optional<AccountRecord> stored_account(Database& db, std::string_view name) {
    Result<std::optional<AccountRecord>> found = find_account(db, name);
    EXPECT_TRUE(found.ok()) << found.error();
    return found.ok() ? *found : std::nullopt;
}

// Keeps the messages whose tag byte matches Record::TAG and decodes them. Empty messages are
// skipped before message[0] is read, and a message that fails to decode is dropped without notice.
template <class Record>
std::vector<Record> decoded(const std::vector<Message>& messages) {
    std::vector<Record> records;
    for (const Message& message : messages) {
        if (message.empty() || message[0] != tag_byte(Record::TAG)) continue;
        if (std::optional<Record> record = decode_tagged<Record>(message)) records.push_back(*record);
    }
    return records;
}

// The join messages lead what a joiner receives after its challenge; what
// the later steps of the tick send follows them.
TEST_F(Login, ANewNameGetsAnAccountAndTheJoinMessagesInOrder) {
    ServerConfig config = this->config();
    // With one bot, the bot takes slot 0 and Ana lands in slot 1, so the bot's plot precedes hers.
    config.bots = 1;
    Server& server = start(config);
    // The bot's startup output is cleared so that only the login's console lines are compared.
    console_.clear();
    const auto ana = session(1, "Ana", key_of(1));
    ASSERT_TRUE(settle(*ana));
    ASSERT_EQ(ana->state().phase, SessionPhase::InGame);

    // Only this prefix is compared, since later steps of the same tick may append more. The
    // leading 5 is the challenge tag, as MessagesThatDoNotFitTheStageAreIgnored also checks.
    const std::vector<int> expected{5, 1, 8, 22, 33, 9, 34, 16, 16, 12, 2};
    const std::vector<int> tags = tags_of(ana->received());
    ASSERT_GE(tags.size(), expected.size());
    EXPECT_EQ(std::vector<int>(tags.begin(), tags.begin() + static_cast<long>(expected.size())), expected);

    // The bot holds slot 0; its plot is announced before the joiner's own.
    EXPECT_EQ(ana->state().own.slot, std::optional<std::uint16_t>(1));
    const std::vector<PlotOwner> owners = decoded<PlotOwner>(ana->received());
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[0].owner, std::optional<std::uint16_t>(0));
    EXPECT_EQ(owners[1].owner, std::optional<std::uint16_t>(1));
    const std::uint16_t plot = owners[1].plot;
    // The server's own plot table must agree with the PlotOwner message sent to the client.
    EXPECT_EQ(server.world.plot_slots[plot], PlotSlot::player(1));
    const std::vector<Notice> notices = decoded<Notice>(ana->received());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, fmt::format("Seu lote foi carregado na vaga {}", plot + 1));
    const std::vector<PlayerInfo> infos = decoded<PlayerInfo>(ana->received());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].name, "bot000");
    EXPECT_EQ(infos[0].bot, 1);

    // The spawn is a free spot near the plot's centre.
    const PlotCorner& corner = server.world.plot_corners[plot];
    const MoveState& pose = server.players.slots[1].pose;
    // A margin of 20 around corner+20 accepts any spawn from the corner up to 40 units past it on
    // each axis.
    EXPECT_NEAR(pose.x, corner.x + 20.0f, 20.0f);
    EXPECT_NEAR(pose.z, corner.z + 20.0f, 20.0f);
    EXPECT_EQ(ana->state().own.current, pose);

    EXPECT_EQ(server.players.logged_in, (std::unordered_map<ClientId, std::uint16_t>{{1, 1}}));
    EXPECT_EQ(server.players.names[1], "Ana");
    EXPECT_EQ(server.players.slots[1].account, std::optional<std::int64_t>(1));
    EXPECT_TRUE(server.players.pending_logins.empty());
    EXPECT_EQ(server_lines(out()),
              (std::vector<std::string>{"[server] new account 'Ana' (#1)", "[server] Ana joined as #1 from None"}));
    // The lookup uses "ana" while the account was stored as "Ana", so finding it shows that name
    // lookups ignore letter case.
    const std::optional<AccountRecord> account = stored_account(server.world.db, "ana");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->name, "Ana");
    EXPECT_EQ(account->public_key, key_of(1).public_key());
}

TEST_F(Login, ANameBelongsToTheFirstKeyInAnyLetterCase) {
    Server& server = start();
    const auto first = session(1, "Élan", key_of(1));
    ASSERT_TRUE(settle(*first));
    ASSERT_EQ(first->state().phase, SessionPhase::InGame);
    // Leaving and ticking saves the account and frees the name from logged_in, so each case below
    // meets only the stored claim on the name.
    first->state().connection->disconnect();
    tick();
    console_.clear();

    struct Case {
        const char* what;
        const char* name;
        std::uint8_t key;
        std::optional<std::string> refusal;  // none: logs in
    };
    const Case cases[] = {
        {"another key, the stored case", "Élan", 2, std::string(NAME_OWNED_BY_OTHER_KEY)},
        {"another key, a non-ASCII case change", "élan", 2, std::string(NAME_OWNED_BY_OTHER_KEY)},
        {"the key, all capitals", "ÉLAN", 1, std::nullopt},
    };
    // Pre-increment makes the first case use id 11, clear of the first session's id 1.
    ClientId id = 10;
    for (const Case& c : cases) {
        const auto client = session(++id, c.name, key_of(c.key));
        ASSERT_TRUE(settle(*client)) << c.what;
        if (c.refusal) {
            EXPECT_EQ(client->state().refusal, *c.refusal) << c.what;
            continue;
        }
        ASSERT_EQ(client->state().phase, SessionPhase::InGame) << c.what;
        // Shown under the stored name, logged into the one account.
        const std::uint16_t slot = server.players.logged_in.at(id);
        // Whatever case the client typed, the player appears under the name as first stored.
        EXPECT_EQ(server.players.names[slot], "Élan") << c.what;
        EXPECT_EQ(server.players.slots[slot].account, std::optional<std::int64_t>(1)) << c.what;
    }
    // A case variant must never create a second account.
    EXPECT_FALSE(contains(out(), "[server] new account 'élan' (#2)"));
    // Only the last case logs in, so exactly one client is in the game.
    EXPECT_EQ(server.players.logged_in.size(), 1u);
}

// What comes back at the next visit: inventory, skills and the training
// choice, but not the position, which is a fresh spawn on a fresh plot.
TEST_F(Login, ARestartBringsInventoryAndSkillsBackAtAFreshSpawn) {
    ItemSlots inventory;
    SkillSet skills;
    {
        Server& server = start();
        const auto ana = session(1, "Ana", key_of(1));
        ASSERT_TRUE(settle(*ana));
        PlayerSlot& slot = server.players.slots[server.players.logged_in.at(1)];
        // These inventory, skill and pose values are set in the live slot and copied out below, so
        // the restarted server can be compared with what was saved on leaving.
        slot.inventory[3] = ItemStack{.item = 0, .qty = 42, .uses = 0, .quality = 70};
        slot.skills.skills[2] = SkillProgress{TEST_NOW - 10, 125.5f, 130.0f};
        slot.skills.training = SkillId::olaria;
        slot.pose = MoveState{700.0f, 31.7f, -700.0f, 30.0f};
        inventory = slot.inventory;
        skills = slot.skills;
        ana->state().connection->disconnect();
        tick();
        // Ana held slot 0 with no bots, so an empty slot 0 shows the departure was processed
        // before the server stops.
        EXPECT_FALSE(server.players.slots[0].occupied());
        stop_server(server);
    }
    // The second start opens the accounts stored by the first, which is what lets the same key log
    // in to the same account.
    server_.reset();
    Server& server = start();
    const auto ana = session(1, "ana", key_of(1));
    ASSERT_TRUE(settle(*ana));
    ASSERT_EQ(ana->state().phase, SessionPhase::InGame);
    const PlayerSlot& slot = server.players.slots[server.players.logged_in.at(1)];
    EXPECT_EQ(slot.inventory, inventory);
    EXPECT_EQ(slot.skills, skills);
    EXPECT_EQ(ana->state().inventory, inventory);
    EXPECT_EQ(ana->state().training, std::optional<SkillId>(SkillId::olaria));
    const std::optional<std::uint16_t> plot = find_occupant_slot(server.world.plot_slots, PlotSlot::player(1));
    ASSERT_TRUE(plot.has_value());
    const PlotCorner& corner = server.world.plot_corners[*plot];
    // The stored position is kept in the database, as checked below, but it is not used for the
    // spawn.
    EXPECT_NEAR(slot.pose.x, corner.x + 20.0f, 20.0f) << "a spawn on the plot, not the stored position";
    EXPECT_NEAR(slot.pose.z, corner.z + 20.0f, 20.0f);
    const std::optional<AccountRecord> stored = stored_account(server.world.db, "ana");
    ASSERT_TRUE(stored && stored->position);
    EXPECT_EQ(stored->position->x, 700.0f);
}

TEST_F(Login, OfflineTrainingPaysUpToEightHoursAtSixtyXpAnHour) {
    struct Case {
        const char* what;
        const char* name;
        std::int64_t away;  // seconds between logout and login
        float xp;
        std::optional<std::string> notice;
    };
    // Offline time pays 60 XP an hour up to eight hours. For example, 36000 s is 10 h and is
    // capped to 480 XP, 5400 s is 1.5 h and pays 90 XP, and 30 s pays 0.5 XP, under the one-XP
    // notice threshold. A negative gap pays nothing.
    const Case cases[] = {
        {"ten hours: capped at eight", "dez_horas", 36000, 480.0f, "Treino offline: +480 XP em Alvenaria (8.0 h)"},
        {"ninety minutes", "noventa", 5400, 90.0f, "Treino offline: +90 XP em Alvenaria (1.5 h)"},
        {"thirty seconds: about half an XP, no notice", "trinta", 30, 0.5f, std::nullopt},
        {"the clock went backwards: nothing", "recuo", -600, 0.0f, std::nullopt},
    };
    Server& server = start();
    ClientId id = 0;
    for (const Case& c : cases) {
        // The clock is reset for every case so that each logout happens at TEST_NOW and the gap
        // equals c.away.
        clock_->unix_ = TEST_NOW;
        // Each case has a name of its own, so every case starts with a fresh account. Sharing a
        // key across names is allowed.
        const auto first = session(++id, c.name, key_of(1));
        ASSERT_TRUE(settle(*first)) << c.what;
        // The training choice is set while the player is in the game so that the disconnect saves
        // it.
        server.players.slots[server.players.logged_in.at(id)].skills.training = SkillId::alvenaria;
        first->state().connection->disconnect();
        tick();

        clock_->unix_ = TEST_NOW + c.away;
        const auto again = session(++id, c.name, key_of(1));
        ASSERT_TRUE(settle(*again)) << c.what;
        const SkillProgress& trained = server.players.slots[server.players.logged_in.at(id)]
                                           .skills.skills[static_cast<std::size_t>(SkillId::alvenaria)];
        EXPECT_NEAR(trained.xp, c.xp, 0.01f) << c.what;
        std::vector<std::string> notices;
        for (const Notice& notice : decoded<Notice>(again->received())) {
            if (notice.text.starts_with("Treino offline")) notices.push_back(notice.text);
        }
        EXPECT_EQ(notices, c.notice ? std::vector<std::string>{*c.notice} : std::vector<std::string>{}) << c.what;
        // last_used moves to the login time only when XP was paid, so the cases without a gain
        // skip this check.
        if (c.xp > 0.0f) {
            EXPECT_EQ(trained.last_used, TEST_NOW + c.away) << c.what;
        }
        // The second visit also leaves, so the next case begins with no player in the game.
        again->state().connection->disconnect();
        tick();
    }
}

TEST_F(Login, LeavingSavesFreesThePlotAndTellsEveryone) {
    Server& server = start();
    const auto ana = session(1, "Ana", key_of(1));
    const auto bia = session(2, "Bia", key_of(2));
    const auto cid = session(3, "Cid", key_of(3));
    for (test::TestSession* client : {ana.get(), bia.get(), cid.get()}) ASSERT_TRUE(settle(*client));
    // Everything of the joins read.
    for (test::TestSession* client : {ana.get(), bia.get(), cid.get()}) ASSERT_TRUE(client->frame().ok());
    const std::uint16_t ana_slot = server.players.logged_in.at(1);
    // Plots are owned by account id, not by slot, so the lookup goes through Ana's account.
    const std::optional<std::uint16_t> plot =
        find_occupant_slot(server.world.plot_slots, PlotSlot::player(*server.players.slots[ana_slot].account));
    ASSERT_TRUE(plot.has_value());
    // Bia has Ana's plot loaded, Cid has not.
    server.players.slots[server.players.logged_in.at(2)].known_plots.insert(*plot);
    server.players.slots[server.players.logged_in.at(3)].known_plots.erase(*plot);
    // A distinctive stack is placed in the inventory to show that leaving writes the inventory to
    // the database.
    server.players.slots[ana_slot].inventory[0] = ItemStack{.item = 1, .qty = 5, .uses = 0, .quality = 40};
    const std::size_t bia_before = bia->received().size();
    const std::size_t cid_before = cid->received().size();
    console_.clear();

    // The clock is moved forward so that the saved last_logout is distinguishable from the join
    // time.
    clock_->unix_ = TEST_NOW + 100;
    ana->state().connection->disconnect();
    tick();
    // Both remaining players read what the departure tick sent before their messages are sliced.
    ASSERT_TRUE(bia->frame().ok());
    ASSERT_TRUE(cid->frame().ok());

    // Returns only the messages received after index before, which leaves out everything from the
    // joins.
    const auto since = [](const test::TestSession& session, std::size_t before) {
        return std::vector<Message>(session.received().begin() + static_cast<long>(before), session.received().end());
    };
    const Message owner_none = encode_plot_owner(*plot, std::nullopt);
    const Message unloaded = encode_tagged(PlotUnloaded{*plot});
    const Message left = encode_tagged(PlayerLeft{ana_slot});
    // Bia, who had the plot loaded, gets the owner cleared, the plot unloaded and the player gone,
    // in that order. Cid never loaded the plot, so PlotUnloaded is left out for him.
    EXPECT_EQ(since(*bia, bia_before), (std::vector<Message>{owner_none, unloaded, left}));
    EXPECT_EQ(since(*cid, cid_before), (std::vector<Message>{owner_none, left}));
    // Sending PlotUnloaded also removes the plot from Bia's known_plots, so a later load would be
    // sent again.
    EXPECT_FALSE(server.players.slots[server.players.logged_in.at(2)].known_plots.contains(*plot));

    // Ana held slot 0 here, hence "#0", and the reason comes from the client-side disconnect.
    EXPECT_EQ(server_lines(out()), std::vector<std::string>{"[server] Ana (#0) left: DisconnectedByClient"});
    EXPECT_EQ(server.world.plot_slots[*plot].kind, PlotSlotKind::vacant);
    EXPECT_FALSE(server.players.slots[ana_slot].occupied());
    EXPECT_EQ(server.players.names[ana_slot], "Ana") << "the name stays until the slot is used again";
    EXPECT_FALSE(server.players.logged_in.contains(1));
    const std::optional<AccountRecord> stored = stored_account(server.world.db, "Ana");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->last_logout, std::optional<std::int64_t>(TEST_NOW + 100));
    // The inventory is stored as text and is decoded with the item table to compare the slot.
    EXPECT_EQ(decode_inventory_text(stored->inventory, server.world.item_table, PLAYER_INVENTORY_SLOTS)[0],
              (ItemStack{.item = 1, .qty = 5, .uses = 0, .quality = 40}));
}

TEST_F(Login, AFailedSaveOnLeavingIsPrintedAndTheDepartureGoesOn) {
    Server& server = start();
    FakeClient& ana = joined_client(1, "Ana");
    ASSERT_EQ(server.players.logged_in.at(1), 0);
    // Updates to the accounts table now fail, so the save on disconnect cannot succeed.
    test::refuse_writes(server.world.db, "accounts", "UPDATE", "1");
    console_.clear();
    ana.disconnect();
    tick();
    // The failure goes to the error stream, and the checks below show that the slot and the
    // logged_in entry are released regardless.
    EXPECT_EQ(err(), std::vector<std::string>{"[db] save on disconnect: refused by test"});
    EXPECT_TRUE(server.players.logged_in.empty());
    EXPECT_FALSE(server.players.slots[0].occupied());
}

// Every refusal of a request or a proof: its text to the client, its line on
// the console, and the disconnection half a second later.
TEST_F(Login, RequestsAndProofsThatFailAreRefusedWithTheirText) {
    using Steps = std::function<void(Login&, FakeClient&)>;
    const SigningKey key = key_of(7);
    // Sends only a request, so the refusal must come from checking the request itself.
    const auto request_with = [](std::string name, Ed25519PublicKey public_key) -> Steps {
        return [=](Login&, FakeClient& client) { send(client, encode_login_request(name, public_key)); };
    };
    // Runs a valid request as Rui, which ticks once to get the challenge, and then sends a proof
    // built from that challenge. The proof is therefore judged on the case's own tick.
    const auto proof_with = [key](std::function<Message(const LoginChallengeBytes&)> make_proof) -> Steps {
        return [=](Login& test, FakeClient& client) {
            const std::optional<LoginChallengeBytes> challenge = test.request(client, "Rui", key.public_key());
            ASSERT_TRUE(challenge.has_value());
            send(client, make_proof(*challenge));
        };
    };
    // This key is not all zero. Its case expects it to be refused as a small-order key, a check
    // separate from the all-zero one.
    Ed25519PublicKey identity_point{};
    identity_point[0] = 1;
    struct Case {
        const char* what;
        Steps steps;
        std::string refusal;
    };
    const Case cases[] = {
        {"the tag alone", [](Login&, FakeClient& c) { send(c, Message{4}); }, std::string(LOGIN_REQUEST_INVALID)},
        {"a name count of 5 with 3 bytes",
         [](Login&, FakeClient& c) {
             // The name's count claims 5 bytes but only 3 follow, so the reader must fail rather
             // than read past the end.
             send(c, Message{4, 5, 'a', 'b', 'c'});
         },
         std::string(LOGIN_REQUEST_INVALID)},
        {"a key cut short",
         [key](Login&, FakeClient& c) {
             Message request = encode_login_request("Rui", key.public_key());
             // Dropping the last byte leaves the key one byte short of its full length.
             request.pop_back();
             send(c, request);
         },
         std::string(LOGIN_REQUEST_INVALID)},
        {"two characters", request_with("ab", key.public_key()), std::string(NAME_INVALID)},
        {"seventeen characters", request_with("abcdefghijklmnopq", key.public_key()), std::string(NAME_INVALID)},
        {"a space", request_with("ana b", key.public_key()), std::string(NAME_INVALID)},
        {"a byte that is no UTF-8", request_with("ab\xff", key.public_key()), std::string(NAME_INVALID)},
        {"an all-zero key", request_with("Rui", Ed25519PublicKey{}), std::string(IDENTITY_KEY_INVALID)},
        {"a small-order key", request_with("Rui", identity_point), std::string(IDENTITY_KEY_INVALID)},
        {"a logged-in name in other letters", request_with("ANA", key_of(1).public_key()),
         std::string(ALREADY_CONNECTED)},
        {"a stored name with another key", request_with("bia", key.public_key()), std::string(NAME_OWNED_BY_OTHER_KEY)},
        {"a proof of 64 bytes", proof_with([](const LoginChallengeBytes&) { return Message(64, 6); }),
         std::string(SIGNATURE_INVALID)},
        {"a proof signed by another key", proof_with([](const LoginChallengeBytes& challenge) {
             return encode_login_proof(key_of(8), challenge, "Rui");
         }),
         std::string(SIGNATURE_INVALID)},
        {"a proof for another challenge", proof_with([key](const LoginChallengeBytes&) {
             // The proof is signed over a challenge other than the one the server sent.
             return encode_login_proof(key, LoginChallengeBytes{}, "Rui");
         }),
         std::string(SIGNATURE_INVALID)},
        {"a proof over another name",
         proof_with([key](const LoginChallengeBytes& challenge) { return encode_login_proof(key, challenge, "Rua"); }),
         std::string(SIGNATURE_INVALID)},
    };
    Server& server = start();
    const auto ana = session(1, "Ana", key_of(1));
    ASSERT_TRUE(settle(*ana));
    // The account is created directly in the database, without a login, so "bia" is taken but
    // nobody is in the game.
    ASSERT_TRUE(create_account(server.world.db, "Bia", key_of(2).public_key(), TEST_NOW).ok());

    ClientId id = 100;
    for (const Case& c : cases) {
        // Every raw client uses this one address, so the refusal line always names it.
        FakeClient& client = raw_client(++id, NetAddress{{10, 0, 0, 7}, 5000});
        c.steps(*this, client);
        // The console is cleared after the steps so that only the refusal line of this case's tick
        // is compared.
        console_.clear();
        tick();
        EXPECT_EQ(refusals_in(take(client)), std::vector<std::string>{c.refusal}) << c.what;
        EXPECT_EQ(out(), std::vector<std::string>{"[server] login refused for Some(10.0.0.7:5000): " + c.refusal})
            << c.what;
        // Still connected just short of half a second, gone once it has passed.
        ticks(29);
        EXPECT_TRUE(client.is_connected()) << c.what;
        ticks(2);
        // The client's network must be updated before it sees the server's disconnect.
        ASSERT_TRUE(client.update(Duration{}).ok());
        EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer}) << c.what;
        // A refused login is removed from pending_logins once the connection is dropped.
        EXPECT_FALSE(server.players.pending_logins.contains(id)) << c.what;
    }
    // None of the refused clients got in, so Ana remains the only player.
    EXPECT_EQ(server.players.logged_in.size(), 1u);
}

TEST_F(Login, AFailedAccountLookupIsRefusedWithTheDatabaseText) {
    Server& server = start();
    // Dropping the table makes the account lookup fail, and the refusal passes on the database's
    // own error text.
    ASSERT_TRUE(server.world.db.execute("DROP TABLE accounts").ok());
    FakeClient& client = raw_client(1);
    send(client, encode_login_request("Rui", key_of(1).public_key()));
    tick();
    EXPECT_EQ(refusals_in(take(client)), std::vector<std::string>{"Erro no banco de dados: no such table: accounts"});
}

TEST_F(Login, MessagesThatDoNotFitTheStageAreIgnored) {
    Server& server = start();
    const SigningKey key = key_of(1);
    FakeClient& client = raw_client(1);

    // A proof before any request, an empty message, an unknown tag: nothing.
    send(client, encode_login_proof(key, LoginChallengeBytes{}, "Ana"));
    send(client, Message{});
    // A message whose tag the server does not know is also discarded silently.
    send(client, Message{13, 0, 0, 0, 0, 0});
    tick();
    EXPECT_TRUE(take(client).empty());

    // Two requests in one tick: only the first is answered.
    send(client, encode_login_request("Ana", key.public_key()));
    send(client, encode_login_request("Bia", key.public_key()));
    tick();
    const std::vector<Message> replies = take(client);
    // Only the first request gets a challenge, so exactly one reply with tag 5 arrives.
    ASSERT_EQ(tags_of(replies), std::vector<int>{5});
    const LoginChallengeBytes challenge = *decode_login_challenge(replies[0]);

    // A second request after the challenge is skipped.
    send(client, encode_login_request("Bia", key.public_key()));
    tick();
    EXPECT_TRUE(take(client).empty());
    // The pending login keeps the first name, and the later request for Bia has no effect on it.
    EXPECT_EQ(server.players.pending_logins.at(1).name, "Ana");

    send(client, encode_login_proof(key, challenge, "Ana"));
    tick();
    // Ana holds slot 0 because no bots are configured.
    EXPECT_EQ(server.players.logged_in, (std::unordered_map<ClientId, std::uint16_t>{{1, 0}}));
    EXPECT_EQ(server.players.names[0], "Ana");
}

TEST_F(Login, ARefusedClientIsNotListenedTo) {
    Server& server = start();
    const SigningKey key = key_of(1);
    FakeClient& client = raw_client(1);
    // "ab" is too short, so this request is refused.
    send(client, encode_login_request("ab", key.public_key()));
    tick();
    ASSERT_EQ(refusals_in(take(client)).size(), 1u);
    send(client, encode_login_request("Ana", key.public_key()));
    tick();
    // Once refused, the client is ignored, and its login never leaves awaiting_request, even for a
    // valid second request.
    EXPECT_TRUE(take(client).empty());
    EXPECT_EQ(server.players.pending_logins.at(1).stage, LoginStage::awaiting_request);
}

TEST_F(Login, AStalledLoginTimesOutAndAProofInThatTickIsNotLookedAt) {
    Server& server = start();
    const SigningKey key = key_of(1);
    FakeClient& client = raw_client(1);
    tick();  // the connection is reported
    const std::optional<LoginChallengeBytes> challenge = request(client, "Ana", key.public_key());
    ASSERT_TRUE(challenge.has_value());

    // Exactly 20 s after the connection: not yet.
    clock_->advance(seconds(20) - 2 * TICK_DURATION);
    tick();
    EXPECT_TRUE(take(client).empty());
    console_.clear();
    // The proof arrives in the first tick past 20 s, and the timeout is applied before the proof
    // would be read.
    send(client, encode_login_proof(key, *challenge, "Ana"));
    tick();
    EXPECT_EQ(refusals_in(take(client)), std::vector<std::string>{std::string(LOGIN_TIMED_OUT)});
    // A raw client created without an address is logged as None.
    EXPECT_EQ(out(), std::vector<std::string>{"[server] login refused for None: Tempo de login esgotado"});
    EXPECT_TRUE(server.players.logged_in.empty());
}

TEST_F(Login, WhenBotsHoldEverySlotAValidLoginIsDisconnectedSilently) {
    ServerConfig config = this->config();
    config.max_players = 2;
    // Two bots fill both player slots, so a valid login finds no slot.
    config.bots = 2;
    Server& server = start(config);
    console_.clear();
    FakeClient& client = raw_client(1);
    send_login(client, "Ana", key_of(1));
    tick();
    // No refusal text is sent. The client is simply disconnected in the same tick.
    EXPECT_TRUE(refusals_in(take(client)).empty());
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    // The account is created before the slot check, so the new-account line still appears.
    EXPECT_EQ(out(), std::vector<std::string>{"[server] new account 'Ana' (#1)"});
    // The name is taken all the same.
    const std::optional<AccountRecord> stored = stored_account(server.world.db, "ana");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->public_key, key_of(1).public_key());
    EXPECT_TRUE(server.players.pending_logins.empty());
}

TEST_F(Login, WithNoFreePlotTheServerIsFull) {
    Server& server = start();
    // Every plot is given to a bot owner, so the joiner finds no free plot.
    for (PlotSlot& plot : server.world.plot_slots) plot = PlotSlot::for_bot(500);
    FakeClient& client = raw_client(1);
    send_login(client, "Ana", key_of(1));
    console_.clear();
    tick();
    EXPECT_EQ(refusals_in(take(client)), std::vector<std::string>{std::string(SERVER_FULL)});
    EXPECT_EQ(out(), std::vector<std::string>{"[server] new account 'Ana' (#1)"}) << "no refusal line";
    EXPECT_TRUE(server.players.logged_in.empty());
    EXPECT_FALSE(server.players.slots[0].occupied());
    // 31 ticks take the client past the half-second disconnection delay seen in the refusal test.
    ticks(31);
    ASSERT_TRUE(client.update(Duration{}).ok());
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
}

TEST_F(Login, AnAccountThatCannotBeCreatedEndsTheConnectionWithoutARefusal) {
    Server& server = start();
    // Account inserts now fail, so the new name cannot be stored.
    test::refuse_writes(server.world.db, "accounts", "INSERT", "1");
    FakeClient& client = raw_client(1);
    send_login(client, "Ana", key_of(1));
    console_.clear();
    tick();
    EXPECT_EQ(err(), std::vector<std::string>{"[db] create account: refused by test"});
    // The failed creation sends no message and leaves the client connected for this tick. The
    // disconnect arrives on the next one.
    EXPECT_TRUE(take(client).empty());
    EXPECT_TRUE(client.is_connected());
    tick();
    ASSERT_TRUE(client.update(Duration{}).ok());
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    // Standard output stays empty, since the failure went only to the error stream.
    EXPECT_TRUE(out().empty());
}

// Logins under way are held to a few per address and to a share of the
// free slots: a connection over either waits for its turn instead of being
// dropped, and a finished login lets the next one start. When the share is
// full, a newcomer from an address that holds none, or two fewer than the
// address holding the most, takes the place of that address's oldest login,
// which the console tells.
TEST_F(Login, ConnectionsOverTheLimitsWaitTheirTurnAndNewcomersTakeTheOldestPlaces) {
    ServerConfig config = this->config();
    config.max_players = 8;
    Server& server = start(config);
    // Eight slots give a share of six logins under way, and each address may hold at most four of
    // them.
    ASSERT_EQ(untrusted_share(8), 6u);
    ASSERT_EQ(MAX_UNTRUSTED_PER_ADDRESS, 4u);
    console_.clear();

    struct Arrival {
        const char* what;
        HostAddress host;
        bool in;
    };
    const HostAddress a{10, 0, 0, 1};
    const HostAddress b{10, 0, 0, 2};
    const HostAddress c{10, 0, 0, 3};
    // A fills four places and its fifth waits. B's first two bring the total to six, the full
    // share. B's third holds two, two fewer than A's four, so it takes A's oldest place and both
    // addresses hold three. B's fourth then waits, and C, holding none, replaces A's second.
    const Arrival arrivals[] = {
        {"A's first", a, true},
        {"A's second", a, true},
        {"A's third", a, true},
        {"A's fourth", a, true},
        {"A's fifth waits: its address has its most under way", a, false},
        {"B's first", b, true},
        {"B's second fills the share", b, true},
        {"B's third, two fewer than A, in the place of A's first", b, true},
        {"B's fourth waits: one fewer than A would only swap places", b, false},
        {"C's first, none, in the place of A's second, the oldest of the two holding three", c, true},
    };
    ClientId id = 0;
    for (const Arrival& arrival : arrivals) {
        // Each from a port of its own: the address counts, not the port.
        ++id;
        const NetAddress address{arrival.host, static_cast<std::uint16_t>(5000 + id)};
        clients_.push_back(std::make_unique<FakeClient>(network(), id, "raw", address));
        FakeClient& client = *clients_.back();
        ASSERT_TRUE(client.update(Duration{}).ok());
        tick();
        EXPECT_EQ(client.is_connected(), arrival.in) << arrival.what;
        EXPECT_EQ(server.players.pending_logins.contains(id), arrival.in) << arrival.what;
        // A connection over the limits is held rather than dropped, so it has no disconnect reason
        // yet.
        EXPECT_FALSE(client.disconnect_reason()) << arrival.what;
    }
    // A's first and second are the two logins that were replaced, and both are disconnected by the
    // server.
    for (const ClientId displaced : {1u, 2u}) {
        FakeClient& client = *clients_[displaced - 1];
        ASSERT_TRUE(client.update(Duration{}).ok());
        EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer}) << displaced;
        EXPECT_FALSE(server.players.pending_logins.contains(displaced)) << displaced;
    }
    // The second drop waits for the next line, a few seconds on.
    EXPECT_EQ(out(),
              std::vector<std::string>{"[net] dropped 1 connection from 10.0.0.1: too many at once from one address"});

    // A's third finishes its login: A's fifth starts, B's fourth still waits.
    send_login(*clients_[2], "Ana", key_of(3));
    tick();
    ASSERT_EQ(server.players.logged_in.size(), 1u);
    EXPECT_TRUE(clients_[4]->is_connected());
    // A's fifth becomes a pending login only on the following tick.
    tick();
    EXPECT_TRUE(server.players.pending_logins.contains(5));
    // B's fourth, at index 8, is still held: not connected, but not dropped either.
    EXPECT_FALSE(clients_[8]->is_connected());
    EXPECT_FALSE(clients_[8]->disconnect_reason());
}

// Two connections prove one name in the same tick: the first to be taken
// gets in, the other is refused as it would be at its request.
TEST_F(Login, TwoSimultaneousLoginsOfOneAccountLetExactlyOneIn) {
    struct Case {
        const char* what;
        bool stored;  // the account exists before
        std::uint8_t second_key;
        std::string refusal;
    };
    // When both keys match, the second proof finds the account already in the game. With two keys
    // on a new name, the first login created the account, so the second key no longer owns the
    // name.
    const Case cases[] = {
        {"a stored account, the same key twice", true, 1, std::string(ALREADY_CONNECTED)},
        {"a new name, the same key twice", false, 1, std::string(ALREADY_CONNECTED)},
        {"a new name, two keys", false, 2, std::string(NAME_OWNED_BY_OTHER_KEY)},
    };
    for (const Case& c : cases) {
        // Each case gets a database of its own, so no account carries over from one case to the
        // next.
        const test::TempDir dir;
        ServerConfig config = this->config();
        config.db_path = (dir.path() / "server.db").string();
        Server& server = start(config);
        if (c.stored) {
            ASSERT_TRUE(create_account(server.world.db, "Ana", key_of(1).public_key(), TEST_NOW).ok());
        }
        FakeClient& first = raw_client(1);
        FakeClient& second = raw_client(2);
        const SigningKey first_key = key_of(1);
        const SigningKey second_key = key_of(c.second_key);
        send(first, encode_login_request("Ana", first_key.public_key()));
        // The second client uses the same name in lowercase, so both logins aim at one account.
        send(second, encode_login_request("ana", second_key.public_key()));
        tick();
        const std::optional<LoginChallengeBytes> first_challenge = decode_login_challenge(take(first).at(0));
        const std::optional<LoginChallengeBytes> second_challenge = decode_login_challenge(take(second).at(0));
        ASSERT_TRUE(first_challenge && second_challenge) << c.what;
        send(first, encode_login_proof(first_key, *first_challenge, "Ana"));
        send(second, encode_login_proof(second_key, *second_challenge, "ana"));
        tick();
        // Client 1's proof is taken first, so it gets slot 0 and slot 1 stays empty.
        EXPECT_EQ(server.players.logged_in, (std::unordered_map<ClientId, std::uint16_t>{{1, 0}})) << c.what;
        EXPECT_EQ(refusals_in(take(second)), std::vector<std::string>{c.refusal}) << c.what;
        EXPECT_FALSE(server.players.slots[1].occupied()) << c.what;
        // Clients are cleared before the server is reset, so none of them outlive the network of
        // its case.
        clients_.clear();
        server_.reset();
    }
}

// A login challenged while the same account was in the game joins with what
// that visit saved, not with the row read at its challenge.
TEST_F(Login, TheAccountIsReadAgainWhenTheLoginIsAccepted) {
    Server& server = start();
    const SigningKey key = key_of(1);
    FakeClient& early = raw_client(1);
    FakeClient& late = raw_client(2);
    send(early, encode_login_request("Ana", key.public_key()));
    // Both logins are challenged while the account is not yet in the game, so both read the same
    // row at their challenge.
    send(late, encode_login_request("Ana", key.public_key()));
    tick();
    const std::optional<LoginChallengeBytes> early_challenge = decode_login_challenge(take(early).at(0));
    const std::optional<LoginChallengeBytes> late_challenge = decode_login_challenge(take(late).at(0));
    ASSERT_TRUE(early_challenge && late_challenge);
    send(early, encode_login_proof(key, *early_challenge, "Ana"));
    tick();
    // The early visit changes the inventory and then leaves, and its save on disconnect writes the
    // new stack.
    server.players.slots[server.players.logged_in.at(1)].inventory[0] =
        ItemStack{.item = 2, .qty = 9, .uses = 0, .quality = 50};
    early.disconnect();
    tick();

    send(late, encode_login_proof(key, *late_challenge, "Ana"));
    tick();
    ASSERT_TRUE(server.players.logged_in.contains(2));
    // The late login shows the stack saved by the early visit, so the account was read again when
    // the proof was accepted.
    EXPECT_EQ(server.players.slots[server.players.logged_in.at(2)].inventory[0],
              (ItemStack{.item = 2, .qty = 9, .uses = 0, .quality = 50}));
}

TEST_F(Login, TheTestKitTopsUpTheMaterialsOfEveryLogin) {
    ServerConfig config = this->config();
    config.test_kit = true;
    Server& server = start(config);
    const auto ana = session(1, "Ana", key_of(1));
    ASSERT_TRUE(settle(*ana));
    const ItemTable& items = server.world.item_table;
    std::map<std::string, std::uint32_t> held;
    // The quantities are summed per item id over every stack, since a material may be spread over
    // several slots.
    for (const std::optional<ItemStack>& stack : server.players.slots[0].inventory) {
        if (stack) held[items.items[stack->item].id] += stack->qty;
    }
    EXPECT_EQ(held,
              (std::map<std::string, std::uint32_t>{
                  {"pedra", 150}, {"tijolo_recuperado", 200}, {"madeira", 150}, {"argila", 100}, {"entulho", 60}}));
}

}  // namespace
}  // namespace ilvo
