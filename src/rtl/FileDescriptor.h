// An open file descriptor that closes itself.
#pragma once

#include <unistd.h>

namespace brevan {

// Holds one descriptor, or -1 for none, and closes it on destruction; copying is deleted so that
// two owners never close the same descriptor.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
    ~TFileDescriptor() { Reset(); }
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
        if (this != &other) {
            // The self-check keeps a self-move from closing its own descriptor; Reset runs before
            // taking the other's descriptor so the old one is not leaked.
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

}  // namespace brevan
