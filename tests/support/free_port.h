#pragma once
// A UDP port for a server a test starts, kept for that test alone until its
// process ends.
//
// A port the system hands out for port 0 and then frees is no one's: the next
// socket bound to port 0 (every ENet client here) or a test running beside this
// one may be given it before the server binds it. So the port comes from just
// below the system's ephemeral range, which no port-0 bind draws from, and a
// lock file per port, held by this process until it ends, keeps the tests that
// run side by side apart.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_descriptor.h"

namespace ilvo::test {

namespace free_port_detail {

// The ports tests take: the 8192 below the ephemeral range's start.
struct PortRange {
    int first = 0;
    int count = 0;
};

inline PortRange test_ports() {
    int ephemeral_low = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral_low;
    const int first = std::max(1024, ephemeral_low - 8192);
    return {first, ephemeral_low - first};
}

inline bool udp_port_is_free(int port) {
    const FileDescriptor probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return probe.get() >= 0 && ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// This process's claims; their locks go when it ends.
inline std::vector<FileDescriptor>& held_claims() {
    static std::vector<FileDescriptor> claims;
    return claims;
}

}  // namespace free_port_detail

inline std::uint16_t free_udp_port() {
    using namespace free_port_detail;
    const std::filesystem::path claims =
        std::filesystem::temp_directory_path() / ("ilvo-test-ports-" + std::to_string(::getuid()));
    ::mkdir(claims.c_str(), 0700);
    const PortRange range = test_ports();
    const int start = static_cast<int>(::getpid() % range.count);
    for (int i = 0; i < range.count; ++i) {
        const int port = range.first + (start + i) % range.count;
        const std::string claim = (claims / std::to_string(port)).string();
        FileDescriptor lock(::open(claim.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (!udp_port_is_free(port)) continue;
        held_claims().push_back(std::move(lock));
        return static_cast<std::uint16_t>(port);
    }
    ADD_FAILURE() << "no UDP port free in " << range.first << "-" << range.first + range.count - 1;
    return 0;
}

}  // namespace ilvo::test
