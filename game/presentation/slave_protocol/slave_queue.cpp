/*
 * Keeps every Boost.Interprocess type out of the header: IMPL holds the queue, and SLAVE_QUEUE
 * reaches it only through m_impl. create and open build an IMPL and hand it, with the name and
 * message size, to the private constructor; each other call forwards to the queue. Every call
 * catches the library's exceptions and turns them into FAILED, false, zero or null, writing the
 * text to the caller's error string when one is given, so no exception leaves these methods.
 */
#include "game/presentation/slave_protocol/slave_queue.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/permissions.hpp>

namespace ipc = boost::interprocess;

// The template constructor forwards a mode tag and its arguments to the queue's constructor, so
// create and open share this one type.
struct SLAVE_QUEUE::IMPL {
    template <typename MODE, typename... ARGS>
    IMPL(MODE mode, ARGS&&... args) : queue(mode, std::forward<ARGS>(args)...) {}
    ipc::message_queue queue;
};

namespace {

// Read and write for the owning user, nothing for group or others.
constexpr unsigned kOwnerOnly = 0600;

// A negative wait counts as zero: the deadline is now, so a timed call ends at once when it cannot
// proceed.
boost::posix_time::ptime deadline_after(int milliseconds) {
    // The queue's timed calls take an absolute time on the universal clock.
    return boost::posix_time::microsec_clock::universal_time() +
           boost::posix_time::milliseconds(milliseconds < 0 ? 0 : milliseconds);
}

// A null error pointer means the caller does not want the text.
void set_error(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

}  // namespace

SLAVE_QUEUE::SLAVE_QUEUE(std::unique_ptr<IMPL> impl, std::string name, std::size_t message_size)
    : m_impl(std::move(impl)), m_name(std::move(name)), m_message_size(message_size) {}

SLAVE_QUEUE::~SLAVE_QUEUE() = default;

// Swallows the exception as well, so the call can be made before every create without a guard.
bool SLAVE_QUEUE::remove(const std::string& name) {
    try {
        return ipc::message_queue::remove(name.c_str());
    } catch (const std::exception&) {
        return false;
    }
}

// create_only fails when a queue of that name exists already, so a leftover must be removed first.
std::unique_ptr<SLAVE_QUEUE> SLAVE_QUEUE::create(const std::string& name, std::size_t max_messages,
                                                 std::size_t message_size, std::string* error) {
    try {
        ipc::permissions owner_only(kOwnerOnly);
        auto impl = std::make_unique<IMPL>(ipc::create_only, name.c_str(), max_messages, message_size, owner_only);
        return std::unique_ptr<SLAVE_QUEUE>(new SLAVE_QUEUE(std::move(impl), name, message_size));
    } catch (const std::exception& exception) {
        set_error(error, exception.what());
        return nullptr;
    }
}

// The size check uses the queue's own largest message size, read after opening.
std::unique_ptr<SLAVE_QUEUE> SLAVE_QUEUE::open(const std::string& name, std::size_t message_size, std::string* error) {
    try {
        auto impl = std::make_unique<IMPL>(ipc::open_only, name.c_str());
        // A queue of another shape is not ours (and its messages would not fit the buffers).
        if (impl->queue.get_max_msg_size() != message_size) {
            set_error(error, "the queue carries messages of " + std::to_string(impl->queue.get_max_msg_size()) +
                                 " bytes, expecting " + std::to_string(message_size));
            return nullptr;
        }
        return std::unique_ptr<SLAVE_QUEUE>(new SLAVE_QUEUE(std::move(impl), name, message_size));
    } catch (const std::exception& exception) {
        set_error(error, exception.what());
        return nullptr;
    }
}

// Every message goes at priority 0, so equal priorities keep the order of sending.
SLAVE_QUEUE::RESULT SLAVE_QUEUE::try_send(const void* data, std::size_t size, std::string* error) {
    try {
        return m_impl->queue.try_send(data, size, 0) ? OK : FULL;
    } catch (const std::exception& exception) {
        set_error(error, exception.what());
        return FAILED;
    }
}

SLAVE_QUEUE::RESULT SLAVE_QUEUE::timed_send(const void* data, std::size_t size, int milliseconds, std::string* error) {
    try {
        return m_impl->queue.timed_send(data, size, 0, deadline_after(milliseconds)) ? OK : FULL;
    } catch (const std::exception& exception) {
        set_error(error, exception.what());
        return FAILED;
    }
}

// A message is taken whole or not at all; size and priority are local, so the caller may pass null
// for received.
SLAVE_QUEUE::RESULT SLAVE_QUEUE::try_receive(void* buffer, std::size_t capacity, std::size_t* received,
                                             std::string* error) {
    try {
        ipc::message_queue::size_type size = 0;
        unsigned int priority = 0;
        if (!m_impl->queue.try_receive(buffer, capacity, size, priority)) return EMPTY;
        if (received != nullptr) *received = size;
        return OK;
    } catch (const std::exception& exception) {
        set_error(error, exception.what());
        return FAILED;
    }
}

SLAVE_QUEUE::RESULT SLAVE_QUEUE::timed_receive(void* buffer, std::size_t capacity, std::size_t* received,
                                               int milliseconds, std::string* error) {
    try {
        ipc::message_queue::size_type size = 0;
        unsigned int priority = 0;
        if (!m_impl->queue.timed_receive(buffer, capacity, size, priority, deadline_after(milliseconds))) return EMPTY;
        if (received != nullptr) *received = size;
        return OK;
    } catch (const std::exception& exception) {
        set_error(error, exception.what());
        return FAILED;
    }
}

// Zero also stands for a failed query, which cannot be told apart from an empty queue.
std::size_t SLAVE_QUEUE::pending_messages() const {
    try {
        return m_impl->queue.get_num_msg();
    } catch (const std::exception&) {
        return 0;
    }
}
