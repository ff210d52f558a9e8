#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace browse {

// Word of a change that any number of listeners hear, in the order they
// subscribed. A listener stays subscribed while its Subscription lives; one
// that subscribes or leaves while the word goes round takes effect for the
// next word.
template <class... Args>
class Notice {
    using Listener = std::function<void(const Args&...)>;
    using Listeners = std::map<int, Listener>;

public:
    class [[nodiscard]] Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Listeners> listeners, int id) : listeners_(std::move(listeners)), id_(id) {}
        ~Subscription() { Leave(); }
        Subscription(Subscription&& other) noexcept
            : listeners_(std::move(other.listeners_)), id_(std::exchange(other.id_, -1)) {}
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                Leave();
                listeners_ = std::move(other.listeners_);
                id_ = std::exchange(other.id_, -1);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void Leave() {
            if (const auto listeners = listeners_.lock()) listeners->erase(id_);
            listeners_.reset();
        }

    private:
        std::weak_ptr<Listeners> listeners_;
        int id_ = -1;
    };

    Subscription Subscribe(Listener listener) {
        const int id = next_++;
        listeners_->emplace(id, std::move(listener));
        return Subscription(listeners_, id);
    }

    void Notify(const Args&... args) const {
        const Listeners now = *listeners_;  // a listener may subscribe or leave meanwhile
        for (const auto& [id, listener] : now) {
            if (listeners_->count(id) != 0) listener(args...);
        }
    }

private:
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    int next_ = 0;
};

}  // namespace browse
