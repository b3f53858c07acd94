#include "game/presentation/sheet_loader.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/ccReadBuffer.h"
#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCThreadPriority.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/CCTextureCache.h"

using namespace q2d;

namespace {

// Read ahead of the uploads, at most (one sheet is read even when it alone is larger). Reading
// from the page cache outruns the uploads, so more only raises the peak memory: what waits read
// is held beside the driver's copies of the sheets already up.
constexpr std::size_t k_read_ahead_bytes = std::size_t(16) << 20;

// A sheet larger than the texture loader's strip is not held whole: the worker only brings it into
// the page cache, and the upload reads it a strip at a time, so the peak holds no second copy of a
// large picture beside the driver's.
constexpr long k_read_whole_bytes = long(CC_PVR_STRIP_BYTES);

enum class SHEET_STATE { WAITING, READING, READ, TAKEN };

struct SHEET {
    std::string path;  // full path: the texture cache's key
    SHEET_STATE state = SHEET_STATE::WAITING;
    bool read_failed = false;
    bool in_strips = false;  // large: read by the upload, from the page cache
    ccReadBuffer<unsigned char> bytes;
    std::vector<std::pair<SHEET_WAITER*, int>> waiters;  // main thread only
};

// The whole file into `bytes`; a large one is read through a small buffer into the page cache
// only (`in_strips` set, `bytes` empty).
bool read_file(const std::string& path, ccReadBuffer<unsigned char>& bytes, bool* in_strips) {
    *in_strips = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok && size > k_read_whole_bytes) {
        *in_strips = true;
        std::vector<unsigned char> strip(std::size_t(1) << 16);
        while (std::fread(strip.data(), 1, strip.size(), file) == strip.size()) {
        }
        std::fclose(file);
        return true;
    }
    if (ok) {
        bytes.resize(std::size_t(size));
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

class LOADER {
public:
    ~LOADER() { stop(); }

    int defer_depth = 0;

    std::shared_ptr<SHEET> find(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& sheet : sheets) {
            if (sheet->path == path) return sheet;
        }
        return nullptr;
    }

    std::shared_ptr<SHEET> add(const std::string& path) {
        auto sheet = std::make_shared<SHEET>();
        sheet->path = path;
        {
            std::lock_guard<std::mutex> lock(mutex);
            sheets.push_back(sheet);
            if (!worker.joinable()) {
                quitting = false;
                worker = std::thread([this] { run(); });
            }
        }
        changed.notify_all();
        return sheet;
    }

    // Out of the queue for the main thread: read by the worker (its bytes), or to be read by the
    // caller (no bytes, state TAKEN from WAITING).
    bool take(const std::shared_ptr<SHEET>& sheet) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return sheet->state != SHEET_STATE::READING; });
        const bool was_read = sheet->state == SHEET_STATE::READ;
        if (was_read) bytes_ahead -= sheet->bytes.size();
        sheet->state = SHEET_STATE::TAKEN;
        for (auto it = sheets.begin(); it != sheets.end(); ++it) {
            if (*it == sheet) {
                sheets.erase(it);
                break;
            }
        }
        lock.unlock();
        changed.notify_all();
        return was_read;
    }

    // The oldest sheet the worker has read, out of the queue; null when none is ready.
    std::shared_ptr<SHEET> take_ready() {
        std::shared_ptr<SHEET> ready;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = sheets.begin(); it != sheets.end(); ++it) {
                if ((*it)->state != SHEET_STATE::READ) continue;
                ready = *it;
                ready->state = SHEET_STATE::TAKEN;
                bytes_ahead -= ready->bytes.size();
                sheets.erase(it);
                break;
            }
        }
        if (ready != nullptr) changed.notify_all();
        return ready;
    }

    int pending() {
        std::lock_guard<std::mutex> lock(mutex);
        return int(sheets.size());
    }

    std::vector<std::shared_ptr<SHEET>> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return {sheets.begin(), sheets.end()};
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quitting = true;
            sheets.clear();
            bytes_ahead = 0;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }

private:
    void run() {
        // The loading frames upload what it read: they come first.
        q2d::platform::runCurrentThreadInBackground();
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            std::shared_ptr<SHEET> next;
            changed.wait(lock, [&] {
                if (quitting) return true;
                if (bytes_ahead >= k_read_ahead_bytes) return false;
                for (auto& sheet : sheets) {
                    if (sheet->state == SHEET_STATE::WAITING) {
                        next = sheet;
                        return true;
                    }
                }
                return false;
            });
            if (quitting) return;
            next->state = SHEET_STATE::READING;
            const std::string path = next->path;
            lock.unlock();
            ccReadBuffer<unsigned char> bytes;
            bool in_strips = false;
            const bool ok = read_file(path, bytes, &in_strips);
            lock.lock();
            next->bytes = std::move(bytes);
            next->read_failed = !ok;
            next->in_strips = in_strips;
            next->state = SHEET_STATE::READ;
            // A sheet dropped meanwhile (stop) is no longer counted.
            for (auto& sheet : sheets) {
                if (sheet == next) bytes_ahead += next->bytes.size();
            }
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<SHEET>> sheets;
    std::size_t bytes_ahead = 0;
    bool quitting = false;
    std::thread worker;
};

LOADER& loader() {
    static LOADER instance;
    return instance;
}

// The texture of a sheet the worker read, in the cache under its path; null (logged) when it
// could not be read or made.
CCTexture2D* upload(SHEET& sheet) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->textureForKey(sheet.path.c_str());
    if (texture == nullptr && !sheet.read_failed && sheet.in_strips) {
        texture = cache->addImage(sheet.path.c_str());
    } else if (texture == nullptr && !sheet.read_failed) {
        auto* made = new CCTexture2D();
        if (made->initWithPVRData(sheet.bytes.data(), long(sheet.bytes.size()))) {
            cache->addTexture(sheet.path.c_str(), made);
            texture = made;
        }
        made->release();
    }
    if (texture == nullptr) CCLog("Sheets: \"%s\" could not be loaded", sheet.path.c_str());
    ccReadBuffer<unsigned char>().swap(sheet.bytes);
    return texture;
}

void deliver(SHEET& sheet, CCTexture2D* texture) {
    std::vector<std::pair<SHEET_WAITER*, int>> waiters;
    waiters.swap(sheet.waiters);
    for (auto& [waiter, slot] : waiters) waiter->sheet_arrived(slot, texture);
}

}  // namespace

SHEET_LOADER_DEFER_SCOPE::SHEET_LOADER_DEFER_SCOPE() { ++loader().defer_depth; }
SHEET_LOADER_DEFER_SCOPE::~SHEET_LOADER_DEFER_SCOPE() { --loader().defer_depth; }

bool sheet_loader_deferring() { return loader().defer_depth > 0; }

CCTexture2D* sheet_loader_sheet(const std::string& file, SHEET_WAITER* waiter, int slot) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file.c_str());
    if (path.empty()) {
        if (sheet_loader_deferring()) CCLog("Sheets: no file \"%s\"", file.c_str());
        return nullptr;
    }
    if (CCTexture2D* cached = cache->textureForKey(path.c_str())) return cached;
    LOADER& queue = loader();
    std::shared_ptr<SHEET> sheet = queue.find(path);
    if (sheet_loader_deferring() && waiter != nullptr) {
        if (sheet == nullptr) sheet = queue.add(path);
        sheet->waiters.emplace_back(waiter, slot);
        return nullptr;
    }
    if (sheet == nullptr) return cache->addImage(path.c_str());
    // Wanted now while it waits: what the worker read is used, or it is read here, once.
    CCTexture2D* texture = queue.take(sheet) ? upload(*sheet) : cache->addImage(path.c_str());
    deliver(*sheet, texture);
    return texture;
}

void sheet_loader_prefetch(const std::string& file) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file.c_str());
    if (path.empty() || CCTextureCache::sharedTextureCache()->textureForKey(path.c_str()) != nullptr) return;
    if (loader().find(path) == nullptr) loader().add(path);
}

void sheet_loader_forget(SHEET_WAITER* waiter) {
    for (auto& sheet : loader().all()) {
        auto& list = sheet->waiters;
        for (auto it = list.begin(); it != list.end();) {
            it = it->first == waiter ? list.erase(it) : it + 1;
        }
    }
}

int sheet_loader_step(double budget_seconds) {
    LOADER& queue = loader();
    const auto start = std::chrono::steady_clock::now();
    while (std::shared_ptr<SHEET> sheet = queue.take_ready()) {
        deliver(*sheet, upload(*sheet));
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budget_seconds) break;
    }
    return queue.pending();
}

void sheet_loader_finish() {
    LOADER& queue = loader();
    for (auto sheets = queue.all(); !sheets.empty(); sheets = queue.all()) {
        SHEET& sheet = *sheets.front();
        CCTexture2D* texture = queue.take(sheets.front())
                                   ? upload(sheet)
                                   : CCTextureCache::sharedTextureCache()->addImage(sheet.path.c_str());
        deliver(sheet, texture);
    }
}

void sheet_loader_stop() { loader().stop(); }

int sheet_loader_pending() { return loader().pending(); }
