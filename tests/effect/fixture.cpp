/*
 * Gives the tests control over memory and log. The global new and delete are replaced to count
 * allocations, to fail a chosen one and to remember a core's memory, while a sink collects log
 * lines for the take functions. WrapperTest installs the sink and the service before a test and
 * removes them afterwards. The allocation state belongs to a thread; the log is shared under a
 * mutex.
 */
#include "effect/fixture.h"

#include <cutils/properties.h>
#include <standin/log_sink.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace {

thread_local size_t allocation_count = 0;
// Zero means that no failure is planned.
thread_local int allocations_until_failure = 0;
// A core allocates these two in this order.
thread_local std::span<std::byte> persistent_block, scratch_block;

std::mutex log_mutex;
tav::test::Lines log_lines;

// Builds "E Tag: text". take_texts cuts at the first ": ", so the two have to change together.
void capture(int priority, const char* tag, const char* text) {
    const std::lock_guard lock(log_mutex);
    log_lines.push_back(tav::standin::priorityLetter(priority) + (" " + std::string(tag)) + ": " + text);
}

// Uses malloc, since new would call itself again; the delete operators below therefore use free.
void* allocate(size_t bytes) {
    ++allocation_count;
    return std::malloc(bytes);
}

}  // namespace

void* operator new(size_t bytes) { return allocate(bytes); }
void* operator new[](size_t bytes) { return allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
// A countdown of 2 lets one call pass and fails the next, then rests at 0. Otherwise the blocks
// move up by one: after a core's two allocations, persistent_block holds the first and
// scratch_block the second.
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    if (allocations_until_failure > 0 && --allocations_until_failure == 0) return nullptr;
    persistent_block = std::exchange(scratch_block, {static_cast<std::byte*>(allocate(bytes)), bytes});
    return scratch_block.data();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace tav::test {

size_t allocations() { return allocation_count; }

void fail_core_allocation(int nth) { allocations_until_failure = nth; }

// Meaningful once both allocations of a core are done, and usable only until that core frees its
// memory.
std::span<std::byte> last_core_memory() { return persistent_block; }

WrapperTest::WrapperTest() {
    standin::setLogSink(capture);
    take_log();
    service->setValue("ADEV", AUDIO_DEVICE_OUT_WIRED_HEADPHONE);
    service->setValue("AGSG", 0);
    standin::publishService(service);
}

WrapperTest::~WrapperTest() {
    standin::publishService(nullptr);
    standin::setLogSink(nullptr);
    // Properties outlive the fixture, so a value set by one test would reach the next.
    for (const char* key :
         {"persist.vendor.velmar.loglevel", "vendor.velmar.tav.param.tee", "vendor.velmar.mi.metadata.log"}) {
        property_set(key, "");
    }
}

void WrapperTest::set_log_level(int level) {
    property_set("persist.vendor.velmar.loglevel", std::to_string(level).c_str());
}

Lines WrapperTest::take_log() {
    const std::lock_guard lock(log_mutex);
    return std::exchange(log_lines, {});
}

// Matches against the full line, so "E Vmr" selects by priority and tag, but returns the text
// alone. Lines that do not match are dropped as well.
Lines WrapperTest::take_texts(const std::string& part) {
    Lines texts;
    for (const std::string& line : take_log()) {
        if (line.find(part) != std::string::npos) texts.push_back(line.substr(line.find(": ") + 2));
    }
    return texts;
}

std::string WrapperTest::take_set_ids() {
    std::string ids;
    for (const std::string& text : take_texts("D VmrGameTav2Process: setParam(")) {
        // Takes what stands between the bracket and the first space, so "setParam(vol = " yields
        // vol.
        const size_t first = text.find('(') + 1;
        ids += (ids.empty() ? "" : " ") + text.substr(first, text.find(' ') - first);
    }
    return ids;
}

void WrapperTest::start(host::LoadedEffect& effect, const effect_config_s& config) {
    // A failed assertion leaves start() but not the calling test.
    ASSERT_EQ(effect.configure(config), 0);
    ASSERT_EQ(effect.command(EFFECT_CMD_ENABLE), 0);
}

}  // namespace tav::test
