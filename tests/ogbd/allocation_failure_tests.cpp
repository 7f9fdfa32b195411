// A record constructor that cannot allocate returns NULL and leaves nothing allocated. This
// program replaces malloc and calloc to fail the n-th allocation of a call, for every n until
// the call succeeds, and keeps track of every block handed out meanwhile.
#include "segment_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void __libc_free(void *);

namespace {

// Watching is on only inside a call under test; the blocks fit a fixed array so that keeping
// track allocates nothing itself.
struct Watch {
    bool on = false;
    int allocations = 0;
    int failAt = 0;  // 1-based index of the allocation that fails
    std::array<void *, 64> live{};
};
Watch watch;

void *track(void *block) {
    if (block) *std::find(watch.live.begin(), watch.live.end(), nullptr) = block;
    return block;
}

bool failsNow() { return watch.on && ++watch.allocations == watch.failAt; }

}  // namespace

extern "C" void *malloc(size_t size) {
    if (failsNow()) return nullptr;
    void *block = __libc_malloc(size);
    return watch.on ? track(block) : block;
}

// The C library names its parameters with reserved names; these replacements do not.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void *calloc(size_t count, size_t size) {
    if (failsNow()) return nullptr;
    void *block = __libc_calloc(count, size);
    return watch.on ? track(block) : block;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void free(void *block) {
    if (block)
        std::replace(watch.live.begin(), watch.live.end(), block, static_cast<void *>(nullptr));
    __libc_free(block);
}

namespace {

int liveBlocks() {
    return static_cast<int>(
        std::count_if(watch.live.begin(), watch.live.end(), [](void *p) { return p; }));
}

// Runs make with its n-th allocation failing, n = 1, 2, ... until it succeeds, checking that each
// failure gave NULL and left no block behind. Returns the number of allocations a success takes.
int failEveryAllocation(const std::function<void *()> &make,
                        const std::function<void(void *)> &remove) {
    for (int n = 1; n < 100; ++n) {
        watch = Watch{};
        watch.failAt = n;
        watch.on = true;
        void *made = make();
        watch.on = false;
        if (watch.allocations < n) {  // nothing failed: the call is complete
            EXPECT_NE(made, nullptr);
            remove(made);
            EXPECT_EQ(liveBlocks(), 0);
            return n - 1;
        }
        EXPECT_EQ(made, nullptr) << "allocation " << n << " failed";
        EXPECT_EQ(liveBlocks(), 0) << "allocation " << n << " failed";
        if (made) remove(made);
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

template <class Record>
std::function<void(void *)> deleter(void (*remove)(Record *)) {
    return [remove](void *record) { remove(static_cast<Record *>(record)); };
}

TEST(AllocationFailure, PlainConstructorsLeaveNothing) {
    EXPECT_EQ(
        failEveryAllocation([] { return ogbd::createAMOUNT("Q", "T", "1", "0", "+", "EUR", "D"); },
                            deleter(ogbd::deleteAMOUNT)),
        8);
    EXPECT_EQ(failEveryAllocation(
                  [] { return ogbd::createSENDER("L", "C", nullptr, "R", "1", "E", nullptr, "A"); },
                  deleter(ogbd::deleteSENDER)),
              7);
    EXPECT_EQ(failEveryAllocation(
                  [] {
                      return ogbd::createDATETIME("Q", "2026", "1", "2", "3", "4", nullptr, nullptr,
                                                  "Z");
                  },
                  deleter(ogbd::deleteDATETIME)),
              10);
}

TEST(AllocationFailure, ValueConstructorsLeaveNothing) {
    failEveryAllocation(
        [] { return ogbd::createOPERAMTFromValues("Q", "T", "-1.5", "USD", "2.50", "KG"); },
        deleter(ogbd::deleteOPERAMT));
    failEveryAllocation([] { return ogbd::createQUANTITYFromValue("Q", "+5", "EA"); },
                        deleter(ogbd::deleteQUANTITY));
}

TEST(AllocationFailure, ControlAreaLeavesNothing) {
    BRXOGBSR *bsr = ogbd::createBSR("PROCESS", "PO", "006");
    BRXOGSender *sender = ogbd::createSENDER("L", "C", "T", "R", "1", "E", "CP", "A");
    BRXOGDatetime *dt = ogbd::createDATETIME("Q", "2026", "1", "2", "3", "4", "5", "6", "Z");
    failEveryAllocation([&] { return ogbd::createCNTROLAREA(bsr, sender, dt); },
                        deleter(ogbd::deleteCNTROLAREA));
    ogbd::deleteBSR(bsr);
    ogbd::deleteSENDER(sender);
    ogbd::deleteDATETIME(dt);
}

TEST(AllocationFailure, ValueFunctionsGiveNull) {
    BRXOGAmount *amount = ogbd::createAMOUNTFromValue("Q", "T", "-12.34", "EUR", "D");
    failEveryAllocation([&] { return ogbd::getAMOUNTValue(amount); },
                        [](void *text) { std::free(text); });
    ogbd::deleteAMOUNT(amount);
}

}  // namespace
