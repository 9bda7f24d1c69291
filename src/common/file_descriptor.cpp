/*
 * Owns one descriptor, with -1 meaning none; close resets it to -1, so the destructor and move
 * assignment never close it twice.
 */
#include "common/file_descriptor.h"

#include <unistd.h>

namespace ilvo {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() { close(); }

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
}

}  // namespace ilvo
