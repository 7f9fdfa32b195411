/*
 * Keeps the process-wide global monitor reference in an atomic, provides the lock for the
 * structure caches, and frees cached structures with the arrays and names they own.
 */
#include "native_objects.h"

#include <atomic>
#include <cstdlib>

namespace rfcbridge {
namespace {

std::atomic<jobject> theGlobalMonitor{nullptr};

}  // namespace

jobject globalMonitor() { return theGlobalMonitor.load(); }

void setGlobalMonitor(jobject monitor) { theGlobalMonitor.store(monitor); }

void forgetGlobalMonitor(jobject monitor) {
    // The monitor is cleared only while it is still the stored one, so a record being released
    // cannot erase a newer record's reference.
    theGlobalMonitor.compare_exchange_strong(monitor, nullptr);
}

std::mutex &structureCacheLock() {
    static std::mutex lock;
    return lock;
}

void releaseFieldArrays(RfcFieldDescriptor *fields, unsigned *offsets, unsigned count) {
    if (fields) {
        for (unsigned i = 0; i < count; ++i) std::free(fields[i].name);
    }
    std::free(fields);
    std::free(offsets);
}

void releaseStructureCache(StructureCacheNode *head) {
    // The cache is walked and freed under the same lock that guards its searches and extensions.
    const std::lock_guard<std::mutex> lock(structureCacheLock());
    while (head) {
        StructureCacheNode *next = head->next;
        releaseFieldArrays(head->fields, head->offsets, head->fieldCount);
        std::free(head);
        head = next;
    }
}

}  // namespace rfcbridge
