/*
 * Keeps the process-wide global monitor in an atomic and frees a structure cache list node by
 * node, with the field arrays and names each node owns.
 */
#include "records.h"

#include <atomic>
#include <cstdlib>

namespace rfcbridge {
namespace {

std::atomic<jobject> theGlobalMonitor{nullptr};

}  // namespace

jobject globalMonitor() { return theGlobalMonitor.load(); }

void setGlobalMonitor(jobject monitor) { theGlobalMonitor.store(monitor); }

void forgetGlobalMonitor(jobject monitor) {
    theGlobalMonitor.compare_exchange_strong(monitor, nullptr);
}

void releaseStructureCache(StructureCacheNode *head) {
    while (head) {
        // The next pointer is read before the node is freed.
        StructureCacheNode *next = head->next;
        if (head->fields) {
            for (unsigned i = 0; i < head->fieldCount; ++i) std::free(head->fields[i].name);
        }
        std::free(head->fields);
        std::free(head->offsets);
        std::free(head);
        head = next;
    }
}

}  // namespace rfcbridge
