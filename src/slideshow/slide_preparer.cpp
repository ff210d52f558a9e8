#include "slideshow/slide_preparer.h"

#include "main_window/fit.h"
#include "platform/core/error.h"
#include "platform/core/twips.h"
#include "platform/loader/picture_loader.h"

#include <QFileInfo>

#include <cmath>

namespace slideshow {

QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio) {
    const main_window::Fit fit =
        main_window::FitToBox(static_cast<float>(naturalTwips.width()), static_cast<float>(naturalTwips.height()),
                              static_cast<float>(boxTwips.width()), static_cast<float>(boxTwips.height()));
    // The control lies on whole pixels, and the picture is drawn at the device's density.
    auto device = [&](float twips) {
        return static_cast<int>(std::lround(std::lround(platform::TwipsToPixels(twips)) * devicePixelRatio));
    };
    return {device(fit.width), device(fit.height)};
}

platform::PicturePtr PrepareSlide(const QString& hostPath, QSizeF boxTwips, qreal devicePixelRatio) {
    platform::PicturePtr picture = platform::LoadPicture(hostPath);
    const QSize pixels = ShownPixels(picture->naturalTwips(), boxTwips, devicePixelRatio);
    if (!pixels.isEmpty()) picture->render(pixels, {});
    return picture;
}

SlidePreparer::SlidePreparer(Mode mode) : mode_(mode) {
    if (mode_ == Mode::Background) worker_ = std::thread([this] { work(); });
}

SlidePreparer::~SlidePreparer() {
    if (!worker_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void SlidePreparer::Prepare(const Request& request) {
    std::unique_lock lock(mutex_);
    const std::uint64_t id = nextId_++;
    wanted_ = Wanted{id, request.path, request.hostPath, StampOf(request.hostPath), false, nullptr};
    if (mode_ == Mode::Inline) {
        lock.unlock();
        platform::PicturePtr picture = Attempt(request);
        lock.lock();
        wanted_->done = true;
        wanted_->picture = std::move(picture);
        return;
    }
    queued_.emplace(id, request);
    changed_.notify_all();
}

platform::PicturePtr SlidePreparer::Take(const QString& path) {
    std::unique_lock lock(mutex_);
    if (!wanted_ || wanted_->path != path) {
        wanted_.reset();
        return nullptr;
    }
    changed_.wait(lock, [this] { return wanted_->done; });
    const Wanted taken = std::move(*wanted_);
    wanted_.reset();
    lock.unlock();
    // A file written since it was asked for is loaded afresh; a deleted one fails as usual.
    return taken.stamp.exists && StampOf(taken.hostPath) == taken.stamp ? taken.picture : nullptr;
}

void SlidePreparer::Drop() {
    const std::lock_guard lock(mutex_);
    wanted_.reset();
    queued_.reset();
}

SlidePreparer::FileStamp SlidePreparer::StampOf(const QString& hostPath) {
    const QFileInfo info(hostPath);
    if (!info.isFile()) return {};
    return {true, info.size(), info.lastModified()};
}

platform::PicturePtr SlidePreparer::Attempt(const Request& request) {
    try {
        return PrepareSlide(request.hostPath, request.boxTwips, request.devicePixelRatio);
    } catch (const std::exception&) {
        return nullptr;  // the tick loads it itself and meets the failure there
    }
}

void SlidePreparer::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || queued_.has_value(); });
        if (stopping_) return;
        const auto [id, request] = std::move(*queued_);
        queued_.reset();
        lock.unlock();
        platform::PicturePtr picture = Attempt(request);
        lock.lock();
        if (wanted_ && wanted_->id == id) {
            wanted_->done = true;
            wanted_->picture = std::move(picture);
            changed_.notify_all();
        }
    }
}

}  // namespace slideshow
