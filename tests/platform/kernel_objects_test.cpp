/*
 * Exercises named events, mutexes and file mappings shared between this process and helper
 * children started by startChild, which create, hold, set or write an object by name on command.
 * Each test first builds a TestEnvironment that supplies a temp folder, environment overrides and
 * an object namespace. A child signals readiness by touching a file that waitForFile polls for, so
 * the parent acts only once the child's object exists. The tests cover when an object exists and
 * when it is gone, what create reports through its existed flag, abandoned mutexes, zero-filled
 * new mappings and isolation between namespaces.
 */
#include "platform/kernel_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "platform/errors.h"
#include "tests/platform/child_process.h"

namespace fs = std::filesystem;
using platform::Event;
using platform::FileMapping;
using platform::Mutex;
using platform::WaitStatus;
using platformtest::startChild;

namespace {

TEST(KernelObjects, EventSetInAnotherProcessWakesTheWaiter) {
    testsupport::TestEnvironment env;
    // Auto reset and created unset, so the zero-timeout wait below must time out before the child
    // has run.
    auto event = Event::create("Local\\Wake", Event::Reset::Auto, false);
    ASSERT_EQ(event.wait(0), WaitStatus::Timeout);
    // The child opens the event by name and sets it; its exit is checked only after the wake, so
    // the set happened while this handle was open.
    auto child = startChild({"set-event", "Local\\Wake"});
    EXPECT_EQ(event.wait(10000), WaitStatus::Signaled);
    // Auto reset: the wake consumed the signal.
    EXPECT_EQ(event.wait(0), WaitStatus::Timeout);
    // For a process, Signaled means it has ended; exit code 0 means the child found and set the
    // event.
    EXPECT_EQ(child->wait(10000), WaitStatus::Signaled);
    EXPECT_EQ(child->exitCode(), 0u);
}

TEST(KernelObjects, CreatingAnExistingEventReportsItAndKeepsItsMode) {
    testsupport::TestEnvironment env;
    const auto ready = env.temp() / "ready";
    // The arguments chain commands: create the event, touch the ready file, then hang so the child
    // keeps its handle open.
    auto child = startChild({"create-event", "Local\\Existing", "touch", ready.string(), "hang"});
    ASSERT_TRUE(platformtest::waitForFile(ready));
    bool existed = false;
    // Asks for auto reset and set, and the existed flag reports that the object was already there.
    auto event = Event::create("Local\\Existing", Event::Reset::Auto, true, &existed);
    EXPECT_TRUE(existed);
    // Created by the child as manual reset and not set: our arguments do not apply.
    EXPECT_EQ(event.wait(0), WaitStatus::Timeout);
    // Manual reset: after one set, two zero waits in a row both see it signaled, because a wait
    // does not clear it.
    event.set();
    EXPECT_EQ(event.wait(0), WaitStatus::Signaled);
    EXPECT_EQ(event.wait(0), WaitStatus::Signaled);
    event.reset();
    // Only reset clears it, so even a 20 ms wait now times out.
    EXPECT_EQ(event.wait(20), WaitStatus::Timeout);

    // Preset to true, so the expectation proves create wrote false for a name nobody held.
    bool fresh = true;
    auto other = Event::create("Local\\Other", Event::Reset::Manual, false, &fresh);
    EXPECT_FALSE(fresh);
}

TEST(KernelObjects, ObjectsVanishWithTheirLastHolder) {
    testsupport::TestEnvironment env;
    // One row per object kind: the child command that creates and holds it, a probe that opens it
    // by name, and a probe that creates it and returns the existed flag.
    struct Kind {
        const char* name;
        std::vector<std::string> childCreates;
        std::function<bool()> openValid;
        std::function<bool()> createExisted;
    };
    const Kind kinds[] = {
        {"event",
         {"create-event", "Local\\Obj"},
         [] { return Event::open("Local\\Obj").valid(); },
         [] {
             // Preset to true so a false result proves create cleared it; the returned object is a
             // temporary, destroyed at the end of the statement.
             bool existed = true;
             Event::create("Local\\Obj", Event::Reset::Manual, false, &existed);
             return existed;
         }},
        {"mutex",
         {"hold-mutex", "Local\\Obj"},
         [] { return Mutex::open("Local\\Obj").valid(); },
         [] {
             bool existed = true;
             Mutex::create("Local\\Obj", false, &existed);
             return existed;
         }},
        {"mapping",
         {"create-map", "Local\\Obj", "64"},
         [] { return FileMapping::open("Local\\Obj").valid(); },
         [] {
             bool existed = true;
             FileMapping::create("Local\\Obj", 64, &existed);
             return existed;
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // No one holds the name yet, so open must fail before the child starts.
        EXPECT_FALSE(kind.openValid());
        const auto ready = env.temp() / (std::string(kind.name) + ".ready");
        auto args = kind.childCreates;
        // Appending touch and hang makes the child report readiness and then keep its handle
        // alive.
        args.insert(args.end(), {"touch", ready.string(), "hang"});
        auto child = startChild(args);
        ASSERT_TRUE(platformtest::waitForFile(ready));
        EXPECT_TRUE(kind.openValid());  // opened and closed again by us: the child still holds it
        // A second open still succeeds, so closing the first probe's handle did not destroy an
        // object the child holds.
        EXPECT_TRUE(kind.openValid());
        // With the child terminated and waited for, this process holds no handle either, so
        // nothing keeps the object alive.
        child->terminate();
        ASSERT_EQ(child->wait(10000), WaitStatus::Signaled);
        EXPECT_FALSE(kind.openValid());
        EXPECT_FALSE(kind.createExisted());  // and gone again once that handle closed
        // The object made by createExisted was destroyed with its temporary, so the name is free
        // again.
        EXPECT_FALSE(kind.openValid());
    }
}

TEST(KernelObjects, MutexOfAKilledOwnerIsAbandonedToTheNextWaiter) {
    testsupport::TestEnvironment env;
    const auto ready = env.temp() / "ready";
    // The child takes the mutex, touches the ready file and hangs while owning it.
    auto child = startChild({"hold-mutex", "Local\\Held", "touch", ready.string(), "hang"});
    ASSERT_TRUE(platformtest::waitForFile(ready));
    auto mutex = Mutex::open("Local\\Held");
    ASSERT_TRUE(mutex);
    // Both a zero and a 30 ms wait time out because the child owns the mutex.
    EXPECT_EQ(mutex.wait(0), WaitStatus::Timeout);
    EXPECT_EQ(mutex.wait(30), WaitStatus::Timeout);
    // The kill runs on another thread so that the 10 s wait below may already be blocked when the
    // owner dies.
    std::thread killer([&] { child->terminate(); });
    // Abandoned still hands ownership to this waiter, which is why the release below succeeds.
    EXPECT_EQ(mutex.wait(10000), WaitStatus::Abandoned);
    killer.join();
    // Ours now, and sound again for the next owner.
    EXPECT_TRUE(mutex.release());
    // After the release, a zero wait acquires the mutex normally, and the next release balances
    // it.
    EXPECT_EQ(mutex.wait(0), WaitStatus::Signaled);
    EXPECT_TRUE(mutex.release());
}

TEST(KernelObjects, MutexOwnershipIsPerThreadAndRecursive) {
    testsupport::TestEnvironment env;
    bool existed = true;
    // initialOwner true on a fresh name makes this thread the owner; the wait below nests a second
    // level.
    auto mutex = Mutex::create("Local\\Owned", true, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(mutex.wait(0), WaitStatus::Signaled);  // recursion
    // Another thread can neither acquire nor release, and the failed release leaves kNotOwner in
    // platform::lastError.
    std::thread([&] {
        EXPECT_EQ(mutex.wait(0), WaitStatus::Timeout);
        EXPECT_FALSE(mutex.release());
        EXPECT_EQ(platform::lastError(), platform::err::kNotOwner);
    }).join();
    // Two releases match the create and the nested wait; a third has nothing left to release and
    // fails.
    EXPECT_TRUE(mutex.release());
    EXPECT_TRUE(mutex.release());
    EXPECT_FALSE(mutex.release());
    // An existing mutex is not acquired by create, even when asked.
    auto second = Mutex::create("Local\\Owned", true, &existed);
    EXPECT_TRUE(existed);
    // The other thread acquires at once: this thread released everything, and the second create
    // did not take ownership despite asking for it.
    std::thread([&] { EXPECT_EQ(second.wait(0), WaitStatus::Signaled); }).join();
}

TEST(KernelObjects, MappingBytesWrittenByAChildAreReadByTheParent) {
    testsupport::TestEnvironment env;
    bool existed = true;
    // A fresh 4096-byte mapping, created zero-filled as the next check expects.
    auto mapping = FileMapping::create("Local\\Frame", 4096, &existed);
    EXPECT_FALSE(existed);
    ASSERT_EQ(mapping.size(), 4096u);
    EXPECT_TRUE(std::all_of(mapping.data(), mapping.data() + 4096, [](std::byte b) { return b == std::byte{0}; }));
    // Waiting for the child to exit before reading ensures its write into the shared bytes has
    // finished.
    auto child = startChild({"write-map", "Local\\Frame", "written by the child"});
    ASSERT_EQ(child->wait(10000), WaitStatus::Signaled);
    ASSERT_EQ(child->exitCode(), 0u);
    // Read as a C string: the zero fill after the text ends it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping.data())), "written by the child");
    // runtimeObjectDirectory is empty where names do not become files; the file check runs only
    // where it is set.
    if (!platform::runtimeObjectDirectory().empty()) {
        // The file beside us holds exactly the mapping's bytes, for peers that map it themselves.
        const auto file = testsupport::readFile(platform::runtimeObjectDirectory() / "Frame.map");
        EXPECT_EQ(file.size(), 4096u);
        EXPECT_EQ(std::memcmp(file.data(), mapping.data(), 4096), 0);
    }
    // Opening an existing mapping gives its own size, whatever is asked.
    auto again = FileMapping::create("Local\\Frame", 16, &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(again.size(), 4096u);
    // Second argument false opens the mapping read-only, and it shows the same bytes.
    auto readOnly = FileMapping::open("Local\\Frame", false);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readOnly.data())), "written by the child");
    // A mapping of size 0 cannot be created and throws.
    EXPECT_THROW(FileMapping::create("Local\\Empty", 0), platform::SystemError);
}

TEST(KernelObjects, MappingLeftByAKilledHolderComesBackZeroFilled) {
    testsupport::TestEnvironment env;
    const auto ready = env.temp() / "ready";
    // The child creates a 64-byte mapping, writes text into it, touches the ready file and hangs.
    auto child = startChild({"create-map", "Local\\Left", "64", "write-map", "Local\\Left", "stale bytes", "touch",
                             ready.string(), "hang"});
    ASSERT_TRUE(platformtest::waitForFile(ready));
    child->terminate();
    ASSERT_EQ(child->wait(10000), WaitStatus::Signaled);
    bool existed = true;
    // existed is false and the size is the newly asked 32, not 64, so the killed child's object
    // did not survive it.
    auto mapping = FileMapping::create("Local\\Left", 32, &existed);
    EXPECT_FALSE(existed);
    ASSERT_EQ(mapping.size(), 32u);
    EXPECT_TRUE(std::all_of(mapping.data(), mapping.data() + 32, [](std::byte b) { return b == std::byte{0}; }));
}

TEST(KernelObjects, NamespacesDoNotSeeEachOther) {
    testsupport::TestEnvironment env;
    // Manual reset and initially set, in the environment's current namespace.
    auto event = Event::create("Local\\Shared", Event::Reset::Manual, true);
    // A name of its own: on Windows every kind of object shares one namespace.
    auto mapping = FileMapping::create("Local\\SharedFrame", 8);
    // Every lookup after this point uses the other namespace.
    env.setEnv("VANTREL_OBJECT_NAMESPACE", env.objectNamespace() + "-other");
    EXPECT_FALSE(Event::open("Local\\Shared"));
    EXPECT_FALSE(FileMapping::open("Local\\SharedFrame"));
    bool existed = true;
    // The same name in the other namespace is a new, unset object, while the original handle stays
    // signaled.
    auto other = Event::create("Local\\Shared", Event::Reset::Manual, false, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(other.wait(0), WaitStatus::Timeout);
    EXPECT_EQ(event.wait(0), WaitStatus::Signaled);
    // A child started in the other namespace sees only that one.
    auto child = startChild({"set-event", "Local\\Shared"});
    EXPECT_EQ(other.wait(10000), WaitStatus::Signaled);
}

TEST(KernelObjects, NamesAreKeptApartWhateverTheirCharacters) {
    if (platform::runtimeObjectDirectory().empty()) GTEST_SKIP() << "names become file names only on Linux";
    testsupport::TestEnvironment env;
    // Names with a slash, a percent sequence, a dot-dot, a space and an inner backslash must each
    // map to a distinct new object.
    const char* names[] = {"Local\\a/b", "Local\\a%2Fb", "Local\\..", "Global\\a b", "Local\\x\\y"};
    std::vector<Event> events;
    for (const char* name : names) {
        bool existed = true;
        events.push_back(Event::create(name, Event::Reset::Manual, false, &existed));
        EXPECT_FALSE(existed) << name;
    }
    // Every entry lies directly in the object directory, so no name created a subfolder or a path
    // outside it.
    for (const auto& entry : fs::directory_iterator(platform::runtimeObjectDirectory())) {
        EXPECT_EQ(entry.path().parent_path(), platform::runtimeObjectDirectory());
    }
    EXPECT_TRUE(Event::open("Global\\a/b"));  // the prefix only selects the session
    // A name that is empty after the prefix is refused with SystemError.
    EXPECT_THROW(Event::create("Local\\", Event::Reset::Manual, false), platform::SystemError);
}

TEST(KernelObjects, EventAccessTimeoutsAndWaitAny) {
    testsupport::TestEnvironment env;
    auto first = Event::create("Local\\First", Event::Reset::Manual, false);
    // An empty name gives an unnamed event that only handles in this process can reach.
    auto second = Event::create("", Event::Reset::Auto, false);  // unnamed: this process only
    // Synchronize access allows waiting only: set and reset throw, with kAccessDenied as the code.
    auto waitOnly = Event::open("Local\\First", platform::ObjectAccess::Synchronize);
    try {
        waitOnly.set();
        FAIL() << "set without the right to";
    } catch (const platform::SystemError& e) {
        EXPECT_EQ(e.code(), platform::err::kAccessDenied);
    }
    EXPECT_THROW(waitOnly.reset(), platform::SystemError);
    // waitOnly refers to the First event, which is still unset.
    EXPECT_EQ(waitOnly.wait(25), WaitStatus::Timeout);

    // waitAny returns the index of the first signaled object in this array, or -1 on timeout, and
    // reports the wait status through its last argument.
    const platform::Waitable* objects[] = {&waitOnly, &second};
    // Preset to Failed so the expectation proves waitAny wrote Timeout.
    WaitStatus status = WaitStatus::Failed;
    EXPECT_EQ(platform::waitAny(objects, 25, &status), -1);
    EXPECT_EQ(status, WaitStatus::Timeout);
    std::thread setter([&] { second.set(); });
    // Index 1 is second, set by the other thread.
    EXPECT_EQ(platform::waitAny(objects, 10000, &status), 1);
    EXPECT_EQ(status, WaitStatus::Signaled);
    setter.join();
    EXPECT_EQ(second.wait(0), WaitStatus::Timeout);  // consumed by waitAny
    first.set();
    // first is manual reset, and waitOnly sees that same set object, so index 0 is ready with a
    // zero timeout.
    EXPECT_EQ(platform::waitAny(objects, 0, &status), 0);
}

}  // namespace
