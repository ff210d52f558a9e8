#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace platform {

// A piece of work started on a WorkService. Cancelling it, or dropping the
// handle, requests stop on the work's token and makes sure its completion
// never runs: the owner has moved on and nothing waits for the work to end.
class Job {
public:
    Job() = default;
    ~Job() { Cancel(); }
    Job(Job&&) noexcept = default;
    Job& operator=(Job&& other) noexcept;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void Cancel();
    // Started, and neither finished nor cancelled.
    bool Pending() const { return state_ && !state_->over; }

private:
    friend class WorkService;
    // Touched on the GUI thread only, but for the stop source.
    struct State {
        std::stop_source stop;
        bool over = false;
    };
    std::shared_ptr<State> state_;
};

// Runs work off the GUI thread and hands its result back on the GUI thread.
// The only way the program's code reaches other threads.
class WorkService {
public:
    virtual ~WorkService() = default;

    // Runs work(stop) away from the GUI thread, then done(result) on it,
    // unless the job was cancelled by then. Work that throws gives T{}.
    template <class T>
    Job Start(std::function<T(std::stop_token)> work, std::function<void(T)> done);

protected:
    struct Task {
        std::stop_token stop;
        std::function<void()> run;      // off the GUI thread
        std::function<void()> deliver;  // then on the GUI thread
    };
    virtual void Post(Task task) = 0;
};

template <class T>
Job WorkService::Start(std::function<T(std::stop_token)> work, std::function<void(T)> done) {
    Job job;
    job.state_ = std::make_shared<Job::State>();
    auto result = std::make_shared<std::optional<T>>();
    const std::stop_token stop = job.state_->stop.get_token();
    Task task{
        stop,
        [work = std::move(work), result, stop] {
            try {
                result->emplace(work(stop));
            } catch (...) { result->emplace(); }
        },
        [state = std::weak_ptr<Job::State>(job.state_), done = std::move(done), result] {
            const std::shared_ptr<Job::State> alive = state.lock();
            if (!alive || alive->over || !result->has_value()) return;
            alive->over = true;
            done(std::move(**result));
        },
    };
    Post(std::move(task));
    return job;
}

}  // namespace platform
