#pragma once
#include "scan/scanner_port.h"

#include <QByteArray>
#include <QVariant>
#include <memory>

namespace gradix {

class SaneLibrary;

// The scanner port over libsane. The library is initialised at the first call of a backend
// (loading every configured SANE backend takes a moment, so not at start-up) and stays so
// while that backend or one of its sessions exists; sane_init reads the configuration,
// SANE_CONFIG_DIR included, at that moment. Calls that touch the library's global state
// are made one at a time.
class SaneBackend : public ScannerBackend {
public:
    SaneBackend();
    ~SaneBackend() override;

    QList<ScannerDevice> listDevices(ScanStatus *status = nullptr) override;
    std::unique_ptr<ScannerSession> open(const QString &deviceName, ScanStatus *status) override;

private:
    std::shared_ptr<SaneLibrary> library();

    std::shared_ptr<SaneLibrary> m_library;
};

// One open SANE device.
class SaneSession : public ScannerSession {
public:
    SaneSession(std::shared_ptr<SaneLibrary> library, void *handle, QString name);
    ~SaneSession() override;

    QString deviceName() const override { return m_name; }
    ScanOptionChoices choices() override;
    ScanStatus apply(const ScanOptions &options) override;
    ScanStatus startFrame(FrameParameters &parameters) override;
    ScanStatus read(unsigned char *buffer, int capacity, int &length) override;
    void cancel() override;

    // Any option by its SANE name: a bool, an int (also for fixed-point options, as a
    // double), or a string. Invalid when there is no such settable option.
    ScanStatus setOption(const QByteArray &name, const QVariant &value);
    QVariant option(const QByteArray &name);
    // The descriptor that becomes readable when the device has data, or -1 when the
    // device offers none.
    int selectFd();

private:
    int findOption(const QByteArray &name) const;

    std::shared_ptr<SaneLibrary> m_library;
    void *m_handle;
    QString m_name;
};

} // namespace gradix
