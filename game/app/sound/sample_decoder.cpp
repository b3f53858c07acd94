#include "game/app/sound/sample_decoder.h"

#include <utility>

#include "engine/platform/CCThreadPriority.h"

enum class SAMPLE_JOB_STATE { WAITING, DECODING, DONE, TAKEN };

struct SAMPLE_DECODER::JOB {
    std::string path;
    SAMPLE_JOB_STATE state = SAMPLE_JOB_STATE::WAITING;
    WAV_SAMPLE wav;
    bool ok = false;
};

SAMPLE_DECODER::~SAMPLE_DECODER() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quitting = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

std::shared_ptr<SAMPLE_DECODER::JOB> SAMPLE_DECODER::add(const std::string& path) {
    auto job = std::make_shared<JOB>();
    job->path = path;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiting.push_back(job);
    if (!m_running) {
        // The last worker ran out of work and is ending, if it has not ended.
        lock.unlock();
        if (m_worker.joinable()) m_worker.join();
        lock.lock();
        m_running = true;
        m_worker = std::thread([this] { run(); });
    }
    return job;
}

void SAMPLE_DECODER::run() {
    // Decoding ahead must not slow the frames: a sound wanted at once is decoded by its caller.
    q2d::platform::runCurrentThreadInBackground();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quitting && !m_waiting.empty()) {
        std::shared_ptr<JOB> job = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (job->state != SAMPLE_JOB_STATE::WAITING) continue;  // taken by the caller
        job->state = SAMPLE_JOB_STATE::DECODING;
        lock.unlock();
        WAV_SAMPLE wav;
        const bool ok = wav_load_file(job->path.c_str(), wav);
        lock.lock();
        job->wav = std::move(wav);
        job->ok = ok;
        job->state = SAMPLE_JOB_STATE::DONE;
        m_changed.notify_all();
    }
    m_running = false;
}

bool SAMPLE_DECODER::take(const std::shared_ptr<JOB>& job, WAV_SAMPLE& out) {
    out = WAV_SAMPLE{};
    if (job == nullptr) return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return job->state != SAMPLE_JOB_STATE::DECODING; });
    const SAMPLE_JOB_STATE was = job->state;
    job->state = SAMPLE_JOB_STATE::TAKEN;
    if (was == SAMPLE_JOB_STATE::DONE) {
        out = std::move(job->wav);
        return job->ok;
    }
    if (was != SAMPLE_JOB_STATE::WAITING) return false;
    // Not reached yet: decoded here; the worker skips it.
    lock.unlock();
    return wav_load_file(job->path.c_str(), out);
}
