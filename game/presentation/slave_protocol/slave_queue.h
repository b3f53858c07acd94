#pragma once
// One named message queue between the game and a slave process, over Boost.Interprocess. The
// master creates the queues (owner-only), the slave opens them. Errors come back as text for the
// caller to log: nothing of the engine is used, so the display slave program shares this too.
// Sends and receives never block unless they say how long they may wait.
#include <cstddef>
#include <memory>
#include <string>

class SLAVE_QUEUE {
public:
    enum RESULT {
        OK,
        FULL,       // a non-blocking or timed send found no room
        EMPTY,      // nothing to receive
        FAILED      // the error text says why
    };

    // Removes any queue of that name (a leftover of a run that died); false when there was none to
    // remove or it could not be removed.
    static bool remove(const std::string& name);
    // A new queue, readable and writable by this user only. Null on failure, with the reason.
    static std::unique_ptr<SLAVE_QUEUE> create(const std::string& name, std::size_t max_messages,
                                               std::size_t message_size, std::string* error);
    // An existing queue, which must carry messages of exactly message_size bytes. Null on failure.
    static std::unique_ptr<SLAVE_QUEUE> open(const std::string& name, std::size_t message_size, std::string* error);

    ~SLAVE_QUEUE();
    SLAVE_QUEUE(const SLAVE_QUEUE&) = delete;
    SLAVE_QUEUE& operator=(const SLAVE_QUEUE&) = delete;

    const std::string& name() const { return m_name; }
    std::size_t message_size() const { return m_message_size; }

    RESULT try_send(const void* data, std::size_t size, std::string* error);
    // Waits at most that long for room.
    RESULT timed_send(const void* data, std::size_t size, int milliseconds, std::string* error);
    // One message into the buffer (at least message_size bytes); its size in *received.
    RESULT try_receive(void* buffer, std::size_t capacity, std::size_t* received, std::string* error);
    RESULT timed_receive(void* buffer, std::size_t capacity, std::size_t* received, int milliseconds,
                         std::string* error);
    std::size_t pending_messages() const;

private:
    struct IMPL;
    SLAVE_QUEUE(std::unique_ptr<IMPL> impl, std::string name, std::size_t message_size);
    std::unique_ptr<IMPL> m_impl;
    std::string m_name;
    std::size_t m_message_size;
};
