#pragma once
// An operating-system file descriptor that closes itself however its owner's
// scope is left.

#include <utility>

namespace ilvo {

class FileDescriptor {
public:
    // Holds none.
    FileDescriptor() = default;
    // Takes `fd`; a negative one (a failed open) holds none.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    // Closes now, so that a failing close is seen: the close's result.
    int close();

private:
    int fd_ = -1;
};

}  // namespace ilvo
