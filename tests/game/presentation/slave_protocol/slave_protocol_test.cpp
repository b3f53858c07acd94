/*
 * Tests the slave protocol's helpers and its shared-memory queue. It covers which queue name
 * prefixes are accepted and how one is read from the environment, and the byte layout of a message
 * with the exact-size rule for reading it back. It also covers a queue's permissions, size checks,
 * capacity limit, order and removal. QueueNames and ScopedEnvironment keep each test's queue names
 * and environment changes from outliving it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slave_protocol/slave_queue.h"

namespace {

// Queue names of this test run only, removed again afterwards.
class QueueNames {
public:
    // Each name gets "qt", the process id and an underscore in front, so pid 4242 and "commands"
    // give "qt4242_commands" and concurrent test runs never share a queue; a leftover queue of
    // that name is removed before the name is handed out.
    std::string operator()(const std::string& what) {
        const std::string name = "qt" + std::to_string(::getpid()) + "_" + what;
        names.push_back(name);
        SLAVE_QUEUE::remove(name);
        return name;
    }
    // Removes every queue named through this object, whether or not the test created it or already
    // removed it.
    ~QueueNames() {
        for (const std::string& name : names) SLAVE_QUEUE::remove(name);
    }

private:
    std::vector<std::string> names;
};

class ScopedEnvironment {
public:
    // Saves the variable's current value, if there is one, before changing it; a null value unsets
    // the variable instead of setting it.
    ScopedEnvironment(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old, had = true;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was absent when this object was
    // built.
    ~ScopedEnvironment() {
        if (had) ::setenv(name, previous.c_str(), 1);
        else ::unsetenv(name);
    }

private:
    const char* name;
    std::string previous;
    bool had = false;
};

// The empty prefix is valid, 32 characters is the longest accepted, and a hyphen, slash, space,
// multibyte UTF-8 letter or embedded NUL each makes a prefix invalid.
TEST(SlaveProtocol, QueuePrefixesAreLettersDigitsAndUnderscoresUpToThirtyTwo) {
    const struct {
        std::string prefix;
        bool valid;
    } cases[] = {
        {"", true},
        {"t_9Az", true},
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {"a-b", false},
        {"a/b", false},
        {"../x", false},
        {"a b", false},
        {"caf\xc3\xa9", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slave_queue_prefix_is_valid(c.prefix), c.valid) << "'" << c.prefix << "'";
    }
    {
        // An unset variable yields an engaged optional holding an empty string, not an empty
        // optional.
        ScopedEnvironment unset(SLAVE_QUEUE_PREFIX_VARIABLE, nullptr);
        EXPECT_EQ(slave_queue_prefix_from_environment(), std::string());
    }
    {
        ScopedEnvironment good(SLAVE_QUEUE_PREFIX_VARIABLE, "run_7");
        EXPECT_EQ(slave_queue_prefix_from_environment(), std::string("run_7"));
        // The queue name is the prefix, the slave name and the suffix joined with nothing between
        // them.
        EXPECT_EQ(slave_queue_name(*slave_queue_prefix_from_environment(), SLAVE_NAME_BACKBOX,
                                   SLAVE_COMMAND_QUEUE_SUFFIX),
                  "run_7backbox_master_to_slave");
    }
    {
        ScopedEnvironment bad(SLAVE_QUEUE_PREFIX_VARIABLE, "../../etc");
        // An invalid prefix in the variable gives no value at all, which callers can tell apart
        // from an empty prefix.
        EXPECT_FALSE(slave_queue_prefix_from_environment().has_value());
    }
}

TEST(SlaveProtocol, MessagesStartZeroFilledAndAreReadOnlyAtTheirExactSize) {
    SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&message);
    // The first byte reads 12 for a LIGHT_LEVELS message, and every other byte, padding included,
    // must start as zero.
    EXPECT_EQ(bytes[0], 12);
    for (std::size_t i = 1; i < SLAVE_MESSAGE_SIZE; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;

    // The last flasher of the light levels is the message's last four bytes.
    message.payload.light_levels.flashers[7] = 1.0f;
    // 1.0f is 0x3F800000 in IEEE 754, so stored little-endian its two high bytes 0x80 and 0x3f are
    // the message's second-to-last and last bytes.
    EXPECT_EQ(bytes[SLAVE_MESSAGE_SIZE - 1], 0x3f);
    EXPECT_EQ(bytes[SLAVE_MESSAGE_SIZE - 2], 0x80);

    SLAVE_MESSAGE read{};
    // The wire copy has one spare byte so that reading with a size one larger still stays inside
    // the buffer; only the size argument decides acceptance.
    std::vector<unsigned char> wire(bytes, bytes + SLAVE_MESSAGE_SIZE);
    wire.push_back(0);
    EXPECT_TRUE(slave_message_from_bytes(wire.data(), SLAVE_MESSAGE_SIZE, &read));
    EXPECT_EQ(read.payload.light_levels.flashers[7], 1.0f);
    EXPECT_FALSE(slave_message_from_bytes(wire.data(), SLAVE_MESSAGE_SIZE - 1, &read));
    EXPECT_FALSE(slave_message_from_bytes(wire.data(), SLAVE_MESSAGE_SIZE + 1, &read));

    // 0 and 13 are accepted as known types, while 14 and -1 are not.
    EXPECT_TRUE(slave_message_type_is_known(0));
    EXPECT_TRUE(slave_message_type_is_known(13));
    EXPECT_FALSE(slave_message_type_is_known(14));
    EXPECT_FALSE(slave_message_type_is_known(-1));
}

TEST(SlaveQueue, IsOwnerOnlyAndCarriesMessagesUpToItsCapacity) {
    QueueNames names;
    const std::string name = names("commands");
    // Whatever the creator's umask, the queue is the owner's alone.
    const mode_t old_mask = ::umask(0);
    std::string error;
    std::unique_ptr<SLAVE_QUEUE> queue =
        SLAVE_QUEUE::create(name, SLAVE_COMMAND_QUEUE_CAPACITY, SLAVE_MESSAGE_SIZE, &error);
    ::umask(old_mask);
    ASSERT_NE(queue, nullptr) << error;
    struct stat info {};
    // On Linux a POSIX shared memory object appears under /dev/shm, so the queue's mode can be
    // read with stat.
    ASSERT_EQ(::stat(("/dev/shm/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second creation under the same name fails until the old queue is removed.
    EXPECT_EQ(SLAVE_QUEUE::create(name, SLAVE_COMMAND_QUEUE_CAPACITY, SLAVE_MESSAGE_SIZE, &error), nullptr);
    EXPECT_FALSE(error.empty());

    std::unique_ptr<SLAVE_QUEUE> reader = SLAVE_QUEUE::open(name, SLAVE_MESSAGE_SIZE, &error);
    ASSERT_NE(reader, nullptr) << error;
    // Opening with a message size different from the creator's fails, and the error text must
    // contain 392.
    EXPECT_EQ(SLAVE_QUEUE::open(name, DOT_MATRIX_DISPLAY_FRAME_SIZE, &error), nullptr);
    EXPECT_NE(error.find("392"), std::string::npos) << error;

    // Exactly the capacity fits; one more is refused, without waiting or after the wait.
    for (unsigned i = 0; i < SLAVE_COMMAND_QUEUE_CAPACITY; ++i) {
        SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::SCREEN_ROTATION);
        message.payload.rotation = static_cast<std::int32_t>(i);
        ASSERT_EQ(queue->try_send(&message, sizeof message, &error), SLAVE_QUEUE::OK) << i;
    }
    const SLAVE_MESSAGE extra = slave_message_make(SLAVE_MESSAGE_TYPE::END);
    EXPECT_EQ(queue->try_send(&extra, sizeof extra, &error), SLAVE_QUEUE::FULL);
    // The timed send waits 20 ms for room and still reports FULL, since nothing is read meanwhile.
    EXPECT_EQ(queue->timed_send(&extra, sizeof extra, 20, &error), SLAVE_QUEUE::FULL);
    EXPECT_EQ(queue->pending_messages(), SLAVE_COMMAND_QUEUE_CAPACITY);

    unsigned char buffer[SLAVE_MESSAGE_SIZE];
    std::size_t received = 0;
    for (unsigned i = 0; i < SLAVE_COMMAND_QUEUE_CAPACITY; ++i) {
        // Messages come out in the order sent, each one's rotation matching its index.
        ASSERT_EQ(reader->try_receive(buffer, sizeof buffer, &received, &error), SLAVE_QUEUE::OK);
        SLAVE_MESSAGE message{};
        ASSERT_TRUE(slave_message_from_bytes(buffer, received, &message));
        EXPECT_EQ(message.payload.rotation, static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(reader->try_receive(buffer, sizeof buffer, &received, &error), SLAVE_QUEUE::EMPTY);
    // With the queue drained, a 10 ms timed receive also reports EMPTY.
    EXPECT_EQ(reader->timed_receive(buffer, sizeof buffer, &received, 10, &error), SLAVE_QUEUE::EMPTY);

    // A short message arrives with its own size, for the receiver to refuse.
    ASSERT_EQ(queue->try_send(buffer, SLAVE_MESSAGE_SIZE - 1, &error), SLAVE_QUEUE::OK);
    ASSERT_EQ(reader->try_receive(buffer, sizeof buffer, &received, &error), SLAVE_QUEUE::OK);
    EXPECT_EQ(received, SLAVE_MESSAGE_SIZE - 1);
    // A long one does not fit the queue at all.
    unsigned char long_message[SLAVE_MESSAGE_SIZE + 1] = {};
    // A message one byte longer than the queue's message size is FAILED with an error, not FULL.
    EXPECT_EQ(queue->try_send(long_message, sizeof long_message, &error), SLAVE_QUEUE::FAILED);
    EXPECT_FALSE(error.empty());

    // remove reports whether a queue existed, so a second call is false; afterwards opening the
    // name fails.
    EXPECT_TRUE(SLAVE_QUEUE::remove(name));
    EXPECT_FALSE(SLAVE_QUEUE::remove(name));
    EXPECT_EQ(SLAVE_QUEUE::open(name, SLAVE_MESSAGE_SIZE, &error), nullptr);
}

}  // namespace
