#include "main_window/picture_preparer.h"

#include <algorithm>
#include <utility>

namespace main_window {

// The new preparations start once the list is in place: a completion that
// comes at once (work done on the spot) finds its entry, and may want anew,
// which then starts what it keeps and ends this call.
void PicturePreparer::Want(const std::vector<Request>& wanted) {
    std::vector<std::unique_ptr<Wanted>> kept;
    for (const Request& request : wanted) {
        const auto same = std::find_if(wanted_.begin(), wanted_.end(), [&](const std::unique_ptr<Wanted>& w) {
            return w && w->request.path == request.path && w->request.shown == request.shown && Current(*w);
        });
        if (same != wanted_.end()) {
            kept.push_back(std::move(*same));
            continue;
        }
        kept.push_back(std::make_unique<Wanted>());
        kept.back()->request = request;
        kept.back()->stamp = platform::StampOf(request.shown.hostPath);
    }
    wanted_ = std::move(kept);  // what is left behind is abandoned
    const int generation = ++generation_;
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
        Wanted* preparing = wanted_[i].get();
        if (preparing->started) continue;
        preparing->started = true;
        platform::Job job =
            StartLoadingShownPicture(work_, preparing->request.shown, [this, preparing](ShownPicture shown) {
                preparing->done = true;
                preparing->shown = std::move(shown);
                if (onReady) onReady(preparing->request.path);
            });
        if (generation_ != generation) return;  // wanted anew meanwhile: the entry may be gone
        preparing->job = std::move(job);
    }
}

const PicturePreparer::Wanted* PicturePreparer::Find(const QString& path) const {
    for (const auto& wanted : wanted_) {
        if (wanted->request.path == path) return wanted.get();
    }
    return nullptr;
}

bool PicturePreparer::Current(const Wanted& wanted) const {
    return platform::StampOf(wanted.request.shown.hostPath) == wanted.stamp;
}

bool PicturePreparer::Holds(const QString& path) const {
    const Wanted* wanted = Find(path);
    return wanted != nullptr && Current(*wanted);
}

bool PicturePreparer::Preparing(const QString& path) const {
    const Wanted* wanted = Find(path);
    return wanted != nullptr && !wanted->done;
}

bool PicturePreparer::Ready(const QString& path) const {
    const Wanted* wanted = Find(path);
    return wanted != nullptr && wanted->done && !wanted->shown.Failed() && Current(*wanted);
}

ShownPicture PicturePreparer::Take(const QString& path) {
    const auto found = std::find_if(wanted_.begin(), wanted_.end(),
                                    [&](const std::unique_ptr<Wanted>& w) { return w->request.path == path; });
    if (found == wanted_.end()) return {};
    const std::unique_ptr<Wanted> taken = std::move(*found);
    wanted_.erase(found);
    return taken->done ? std::move(taken->shown) : ShownPicture{};
}

}  // namespace main_window
