#pragma once
// Renders sound descriptions into clips on a thread of its own, so that neither the start-up nor
// a frame ever waits for the synthesizer. Jobs run in the order they were asked for, except that
// a job someone is waiting to hear goes to the front.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/device.h"

namespace eng {

class SoundWorker {
  public:
    class Job;
    using Ticket = std::shared_ptr<Job>;

    SoundWorker();
    // Drops what is still queued and waits for the clip in hand.
    ~SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;

    // Queues the rendering of `text` (already checked by planClip) as the clip `name`.
    Ticket render(std::string text, std::string name);
    // Nothing is rendered before this is called: the caller lets the worker go once its first
    // frame is on screen, so that start-up has the machine to itself.
    void start();
    // Moves a queued job to the front.
    void hurry(const Ticket& ticket);
    // The finished clip, or null while the job is queued or running.
    static std::shared_ptr<const AudioClip> result(const Ticket& ticket);
    // Why a finished job has no clip ("" while it runs or when it succeeded).
    static std::string error(const Ticket& ticket);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Ticket> queue_;
    bool started_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace eng
