#include "platform/audio/sound_worker.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/audio/synth.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

// A browser build without threads renders a clip on the game's thread when it is first played
// (hurried), so neither the first frame nor a sound that is never heard waits for it.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define BLASTGRID_SOUND_THREAD 0
#else
#define BLASTGRID_SOUND_THREAD 1
#endif

namespace eng {

class SoundWorker::Job {
  public:
    Job(std::string t, std::string n) : text(std::move(t)), name(std::move(n)) {}
    const std::string text, name;
    // Written by the worker before `done` is set, read by others only after they see it set.
    std::shared_ptr<const AudioClip> clip;
    std::string error;
    std::atomic<bool> done{false};
    void renderNow() {
        try {
            clip = std::make_shared<const AudioClip>(synthesize(text, name));
        } catch (const std::exception& e) {
            error = e.what();
        }
        done.store(true, std::memory_order_release);
    }
};

#if BLASTGRID_SOUND_THREAD

SoundWorker::SoundWorker() : thread_([this] { run(); }) {}

SoundWorker::~SoundWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

#else

SoundWorker::SoundWorker() = default;
SoundWorker::~SoundWorker() = default;

#endif

SoundWorker::Ticket SoundWorker::render(std::string text, std::string name) {
    auto job = std::make_shared<Job>(std::move(text), std::move(name));
#if BLASTGRID_SOUND_THREAD
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
    }
    wake_.notify_one();
#endif
    return job;
}

void SoundWorker::start() {
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
    }
    wake_.notify_one();
}

void SoundWorker::hurry(const Ticket& ticket) {
#if BLASTGRID_SOUND_THREAD
    std::lock_guard lock(mutex_);
    const auto it = std::find(queue_.begin(), queue_.end(), ticket);
    if (it == queue_.end() || it == queue_.begin()) return;
    queue_.erase(it);
    queue_.push_front(ticket);
#else
    if (ticket && !ticket->done.load(std::memory_order_acquire)) ticket->renderNow();
#endif
}

std::shared_ptr<const AudioClip> SoundWorker::result(const Ticket& ticket) {
    return ticket && ticket->done.load(std::memory_order_acquire) ? ticket->clip : nullptr;
}

std::string SoundWorker::error(const Ticket& ticket) {
    return ticket && ticket->done.load(std::memory_order_acquire) ? ticket->error : std::string();
}

void SoundWorker::run() {
#if defined(__linux__)
    // On a busy machine the frames come first: the worker takes what the game's thread leaves.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    while (true) {
        Ticket job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || (started_ && !queue_.empty()); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job->renderNow();
    }
}

} // namespace eng
