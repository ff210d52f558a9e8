#include "platform/desktop/single_instance.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");
// A running start that does not answer within this is taken for hung.
constexpr int kAnswerMs = 10'000;

QString ObjectPath(const QString& name) { return u'/' + QString(name).replace(u'.', u'/'); }

QStringList Strings(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return list;
    }
    return value.toStringList();
}

// The platform data a start passes on, so that the window it raises may take the focus.
QVariantMap PlatformData() {
    QVariantMap data;
    for (const auto& [variable, key] : {std::pair{"DESKTOP_STARTUP_ID", "desktop-startup-id"},
                                        std::pair{"XDG_ACTIVATION_TOKEN", "activation-token"}}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) data.insert(QString::fromLatin1(key), value);
    }
    return data;
}

}  // namespace

// The interface's object: Activate, Open (the first address), ActivateAction (none are offered).
class SingleInstance::Object : public QDBusVirtualObject {
public:
    explicit Object(SingleInstance& owner) : owner_(owner) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface) return false;
        const QString member = message.member();
        if (member == u"Open" || member == u"Activate") {
            const QStringList addresses = member == u"Open" && !message.arguments().isEmpty()
                                              ? Strings(message.arguments().first())
                                              : QStringList();
            const QString address = addresses.isEmpty() ? QString() : addresses.first();
            SingleInstance* owner = &owner_;
            QTimer::singleShot(0, [owner, address] {
                if (owner->onOpen) owner->onOpen(address);
            });
            connection.send(message.createReply());
            return true;
        }
        if (member == u"ActivateAction") {
            connection.send(message.createErrorReply(QDBusError::NotSupported, QStringLiteral("No actions")));
            return true;
        }
        return false;
    }

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Application\">"
            "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
            "<method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
            "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
            "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
            "</interface>");
    }

private:
    SingleInstance& owner_;
};

SingleInstance::SingleInstance(QDBusConnection bus, QString name) : bus_(std::move(bus)), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (!object_) return;
    bus_.unregisterObject(ObjectPath(name_));
    bus_.unregisterService(name_);
}

bool SingleInstance::HandOff(const std::optional<QString>& address) {
    if (!bus_.isConnected() || bus_.interface() == nullptr) return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = bus_.interface()->registerService(
        name_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (owned.isValid() && owned.value() == QDBusConnectionInterface::ServiceRegistered) {
        object_ = std::make_unique<Object>(*this);
        if (!bus_.registerVirtualObject(ObjectPath(name_), object_.get())) object_.reset();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(name_, ObjectPath(name_), kInterface,
                                                       address ? QStringLiteral("Open") : QStringLiteral("Activate"));
    if (address) {
        call << QStringList{*address} << PlatformData();
    } else {
        call << PlatformData();
    }
    // The running start may be this very process (in the tests): its answer
    // needs the event loop to go on.
    return bus_.call(call, QDBus::BlockWithGui, kAnswerMs).type() == QDBusMessage::ReplyMessage;
}

bool SessionAnnouncesBus(const QString& address, const QString& runtimeFolder) {
    if (!address.isEmpty()) return true;
    if (runtimeFolder.isEmpty()) return false;
    struct stat bus {};
    return stat(QFile::encodeName(runtimeFolder + QStringLiteral("/bus")).constData(), &bus) == 0 &&
           S_ISSOCK(bus.st_mode) && bus.st_uid == getuid();
}

QDBusConnection SessionBus() {
    if (!SessionAnnouncesBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR")))
        return QDBusConnection(QString());
    return QDBusConnection::sessionBus();
}

QString AddressOf(const QString& path) {
    if (path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) return path;
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)).toString(QUrl::FullyEncoded);
}

}  // namespace platform
