#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace gradix {

// The few system calls the V4L2 backend makes, so that tests can put a scripted device
// behind them. Failures answer -1 (or a null pointer) with errno set, as the calls do.
class V4l2Io {
public:
    virtual ~V4l2Io() = default;
    // The video device nodes, "/dev/video0" first.
    virtual QStringList DeviceNodes() = 0;
    virtual int Open(const QString &node) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long request, void *arg) = 0;
    virtual void *Mmap(size_t length, int fd, int64_t offset) = 0;
    virtual int Munmap(void *address, size_t length) = 0;
    // Waits until a frame can be dequeued: 1 ready, 0 timed out, -1 failed (errno).
    virtual int WaitForFrame(int fd, int timeoutMs) = 0;
};

// The real calls, through libv4l2 with its format emulation off: the backend converts
// pixels itself, so it sees the formats the device really sends.
class LibV4l2Io : public V4l2Io {
public:
    QStringList DeviceNodes() override;
    int Open(const QString &node) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void *arg) override;
    void *Mmap(size_t length, int fd, int64_t offset) override;
    int Munmap(void *address, size_t length) override;
    int WaitForFrame(int fd, int timeoutMs) override;
};

} // namespace gradix
