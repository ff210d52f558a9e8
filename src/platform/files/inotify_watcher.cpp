#include "platform/files/inotify_watcher.h"

#include "platform/files/folder_reader.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::optional<FolderChange::Kind> KindOf(std::uint32_t mask) {
    if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) return FolderChange::Kind::Added;
    if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0) return FolderChange::Kind::Removed;
    if ((mask & IN_CLOSE_WRITE) != 0) return FolderChange::Kind::Rewritten;
    return std::nullopt;
}

bool IsPlainFile(const QString& hostFolder, const QString& name) {
    struct stat info {};
    return stat(QFile::encodeName(hostFolder + u'/' + name).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Without inotify (a host that has none, or no descriptors left) nothing is
// ever reported, and the lists change only when the user refreshes them.
InotifyWatcher::InotifyWatcher(std::chrono::milliseconds gather) : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    gather_.setSingleShot(true);
    gather_.setInterval(gather);
    QObject::connect(&gather_, &QTimer::timeout, [this] { Deliver(); });
    if (!inotify_.valid()) return;
    readable_ = std::make_unique<QSocketNotifier>(inotify_.get(), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
}

InotifyWatcher::~InotifyWatcher() = default;

void InotifyWatcher::Watch(const QString& hostFolder) {
    if (hostFolder == folder_ || !inotify_.valid()) return;
    if (watch_ >= 0) inotify_rm_watch(inotify_.get(), watch_);
    folder_ = hostFolder;
    watch_ = hostFolder.isEmpty() ? -1 : inotify_add_watch(inotify_.get(), QFile::encodeName(hostFolder), kWatched);
    pending_.clear();  // they were the folder left
    gather_.stop();
}

void InotifyWatcher::ReadEvents() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    const bool quiet = pending_.empty();
    for (;;) {
        const ssize_t length = read(inotify_.get(), buffer.data(), buffer.size());
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                pending_.push_back({FolderChange::Kind::Lost, {}});
                continue;
            }
            if (event->wd != watch_ || watch_ < 0) continue;  // a folder left
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                pending_.push_back({FolderChange::Kind::Lost, {}});
                continue;
            }
            if ((event->mask & IN_ISDIR) != 0 || event->len == 0) continue;
            const std::optional<FolderChange::Kind> kind = KindOf(event->mask);
            std::optional<QString> name = CarriedName(event->name);
            if (kind && name) pending_.push_back({*kind, std::move(*name)});
        }
    }
    if (quiet && !pending_.empty()) gather_.start();
}

// A name added is looked at only now, once: what is no plain file by then
// (a folder, a link to one, or a file already gone again) is not reported added.
void InotifyWatcher::Deliver() {
    std::vector<FolderChange> batch = std::move(pending_);
    pending_.clear();
    const auto notPlain = [this](const FolderChange& change) {
        return change.kind == FolderChange::Kind::Added && !IsPlainFile(folder_, change.name);
    };
    batch.erase(std::remove_if(batch.begin(), batch.end(), notPlain), batch.end());
    if (!batch.empty() && changed) changed(batch);
}

}  // namespace platform
