#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// One window per session. The first start owns the program's name on the
// session bus and answers the freedesktop Application interface there; a
// later start hands its path to it and ends. Without a bus each start keeps
// its own window.
class SingleInstance {
public:
    // `name` is the bus name ("example.quorvane.preview"); the object lies at
    // its path form ("/example/quorvane/preview").
    SingleInstance(QDBusConnection bus, QString name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when a running start took the path (a file:// address, or none to
    // only come forward) and this one should end; otherwise this start now
    // answers for the session, when it can.
    bool HandOff(const std::optional<QString>& address);

    // What a later start asks for: a file:// address to open, or "" to come
    // forward. Runs from the event loop, after the request has been answered.
    std::function<void(const QString& address)> onOpen;

private:
    class Object;
    QDBusConnection bus_;
    QString name_;
    std::unique_ptr<Object> object_;
};

// Whether the session announces a bus: an address (DBUS_SESSION_BUS_ADDRESS)
// or a socket of the user's named "bus" in the runtime folder
// (XDG_RUNTIME_DIR), the places libdbus looks before it forks a launcher to
// look for one on the display.
bool SessionAnnouncesBus(const QString& address, const QString& runtimeFolder);

// The session bus when the session announces one, else a connection that is
// not connected. Without a bus each start keeps its own window; asking
// libdbus for one then would cost a start a fork and milliseconds, and could
// leave a bus daemon of its own running after the program.
QDBusConnection SessionBus();

// A path given on the command line as the file:// address the interface takes
// (an address stays as it is; a relative path is taken from the current folder).
QString AddressOf(const QString& path);

}  // namespace platform
