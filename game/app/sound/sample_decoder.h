#pragma once
// WAV files decoded on a worker thread in the order they were asked for, so that start-up does
// not wait for the sound effects. One wanted before the worker reached it is decoded by the caller
// then, and not again; one the worker is decoding is waited for.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "game/app/sound/wav_loader.h"

class SAMPLE_DECODER {
public:
    struct JOB;

    SAMPLE_DECODER() = default;
    // Waits for the file being decoded, if any; the others are dropped.
    ~SAMPLE_DECODER();
    SAMPLE_DECODER(const SAMPLE_DECODER&) = delete;
    SAMPLE_DECODER& operator=(const SAMPLE_DECODER&) = delete;

    // Queues the file (a full path; it is only read on the worker).
    std::shared_ptr<JOB> add(const std::string& path);
    // The decoded file into `out`; false (and `out` empty) when it is missing or refused (logged by
    // the WAV reader). Each job is taken once.
    bool take(const std::shared_ptr<JOB>& job, WAV_SAMPLE& out);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<JOB>> m_waiting;
    std::thread m_worker;
    bool m_running = false;
    bool m_quitting = false;
};
