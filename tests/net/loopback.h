#pragma once
// Helpers for tests on 127.0.0.1: bounded polling, a bare ENet peer that
// speaks only what a test tells it to, and a UDP relay that loses datagrams.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "../support/polling.h"
#include "net/enet_host.h"
#include "net/net_settings.h"
#include "net/packet_blocks.h"

namespace ilvo::test {

inline constexpr NetAddress LOOPBACK{{127, 0, 0, 1}, 0};

// A plain ENet host with one peer, connected to `server` or waiting to be
// connected to, recording what happens to it.
class RawEnetPeer {
public:
    static RawEnetPeer connect_to(const NetAddress& server, const NetAddress& local = LOOPBACK) {
        RawEnetPeer raw(local);
        const ENetAddress address = to_enet(server);
        raw.peer_ = enet_host_connect(raw.host_.get(), &address, ENET_CHANNELS, 0);
        return raw;
    }
    static RawEnetPeer listen() { return RawEnetPeer(LOOPBACK); }

    NetAddress address() const { return from_enet(host_->address); }

    void service() {
        ENetEvent event;
        while (enet_host_service(host_.get(), &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    peer_ = event.peer;
                    connected = true;
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    received.emplace_back(
                        event.channelID,
                        std::vector<std::uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength));
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT: disconnect_data = event.data; break;
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
    }

    void send(std::uint8_t channel, std::span<const std::uint8_t> bytes) {
        enet_peer_send(peer_, channel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_.get());
    }

    // Everything sent has been acknowledged.
    bool all_acknowledged() const {
        return enet_list_empty(&peer_->outgoingCommands) && enet_list_empty(&peer_->sentReliableCommands);
    }

    ENetPeer& peer() { return *peer_; }

    bool connected = false;
    std::optional<std::uint32_t> disconnect_data;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> received;

private:
    explicit RawEnetPeer(const NetAddress& local) : host_(std::move(*create_enet_host(local, 1))) {}

    EnetHostPtr host_;
    ENetPeer* peer_ = nullptr;
};

// Bare peers that connect to `server` from a few addresses and never say a
// word, each connected again as soon as the server ends it.
class SilentFlood {
public:
    SilentFlood(const NetAddress& server, const std::vector<HostAddress>& hosts, std::size_t per_host)
        : server_(server) {
        for (const HostAddress& host : hosts) {
            for (std::size_t i = 0; i < per_host; ++i) peers_.push_back(RawEnetPeer::connect_to(server_, {host, 0}));
        }
    }

    // Services every peer and renews those the server has ended.
    void service() {
        for (RawEnetPeer& peer : peers_) {
            peer.service();
            if (!peer.disconnect_data) continue;
            const HostAddress host = peer.address().ip;
            peer = RawEnetPeer::connect_to(server_, {host, 0});
            ++renewed;
        }
    }

    std::size_t connected() const {
        return static_cast<std::size_t>(
            std::count_if(peers_.begin(), peers_.end(), [](const RawEnetPeer& peer) { return peer.connected; }));
    }

    std::size_t renewed = 0;

private:
    NetAddress server_;
    std::vector<RawEnetPeer> peers_;
};

// Two bare ENet hosts connected over loopback before each test, `sender` to
// `receiver`, and the blocks that unreliable packets from `sender` use.
class ConnectedRawPeers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(poll_until([&] { service(); }, [&] { return sender.connected && receiver.connected; }));
    }

    void service() {
        sender.service();
        receiver.service();
    }

    // Before the hosts, which give back the blocks of what they still hold.
    PacketBlocks blocks;
    RawEnetPeer receiver = RawEnetPeer::listen();
    RawEnetPeer sender = RawEnetPeer::connect_to(receiver.address());
};

// A UDP relay between one client and `server`: the client talks to the
// relay's address. After drop_one_in(n), every n-th datagram each way is lost.
class LossyRelay {
public:
    explicit LossyRelay(const NetAddress& server) : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
        sockaddr_in local = to_sockaddr(LOOPBACK);
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
        server_ = to_sockaddr(server);
    }
    ~LossyRelay() { ::close(socket_); }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    NetAddress address() const { return {LOOPBACK.ip, port_}; }
    void drop_one_in(int n) { drop_one_in_ = n; }

    // Forwards every datagram waiting on the relay.
    void pump() {
        std::uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t size = 0;
        while ((size = ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length)) >=
               0) {
            const bool from_server =
                from.sin_port == server_.sin_port && from.sin_addr.s_addr == server_.sin_addr.s_addr;
            if (!from_server) client_ = from;
            length = sizeof from;
            long& counted = from_server ? counted_from_server_ : counted_from_client_;
            if (drop_one_in_ > 0 && ++counted % drop_one_in_ == 0) continue;
            const sockaddr_in& to = from_server ? client_ : server_;
            ::sendto(socket_, buffer, static_cast<std::size_t>(size), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
        }
    }

private:
    static sockaddr_in to_sockaddr(const NetAddress& address) {
        sockaddr_in result{};
        result.sin_family = AF_INET;
        result.sin_port = htons(address.port);
        std::memcpy(&result.sin_addr.s_addr, address.ip.data(), 4);
        return result;
    }

    int socket_;
    std::uint16_t port_ = 0;
    sockaddr_in server_{};
    sockaddr_in client_{};
    int drop_one_in_ = 0;
    long counted_from_server_ = 0;
    long counted_from_client_ = 0;
};

}  // namespace ilvo::test
