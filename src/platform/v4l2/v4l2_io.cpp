#include "v4l2/v4l2_io.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <libv4l2.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace gradix {

QStringList LibV4l2Io::DeviceNodes()
{
    static const QRegularExpression videoNode(QStringLiteral("^video(\\d+)$"));
    QList<int> numbers;
    for (const QString &name : QDir(QStringLiteral("/dev")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = videoNode.match(name);
        if (m.hasMatch()) numbers << m.captured(1).toInt();
    }
    std::sort(numbers.begin(), numbers.end());
    QStringList nodes;
    for (int n : numbers) nodes << QStringLiteral("/dev/video%1").arg(n);
    return nodes;
}

int LibV4l2Io::Open(const QString &node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (v4l2_fd_open(fd, V4L2_DISABLE_CONVERSION) < 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int LibV4l2Io::Close(int fd) { return v4l2_close(fd); }

int LibV4l2Io::Ioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do r = v4l2_ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

void *LibV4l2Io::Mmap(size_t length, int fd, int64_t offset)
{
    void *p = v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    return p == MAP_FAILED ? nullptr : p;
}

int LibV4l2Io::Munmap(void *address, size_t length) { return v4l2_munmap(address, length); }

int LibV4l2Io::WaitForFrame(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r > 0 && !(p.revents & POLLIN) && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        // A device that was unplugged hangs up; one that stopped streaming reports an error.
        errno = (p.revents & POLLHUP) ? ENODEV : EIO;
        return -1;
    }
    return r;
}

} // namespace gradix
