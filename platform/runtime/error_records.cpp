// BRXUtilC: error records, kept per runtime handle or process-wide, and version texts.
#include "runtime_handle.h"

#include <climits>
#include <cstdio>
#include <new>
#include <set>

namespace brx {

// StoredError copies the texts while the lock is held. If memory runs short, bad_alloc becomes
// false, so BRX_setErrorMsg returns 0 and no exception leaves its C interface.
bool ErrorList::add(const BRXErrorRecord &given) {
    try {
        std::lock_guard lock(mutex_);
        records_.emplace_back(given);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

int ErrorList::count() const {
    std::lock_guard lock(mutex_);
    // The C interface counts in int, so a list longer than INT_MAX is reported as INT_MAX.
    return records_.size() > INT_MAX ? INT_MAX : static_cast<int>(records_.size());
}

const BRXErrorRecord *ErrorList::at(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return nullptr;
    // Points into a deque element, which stays in place while later records are added; clear()
    // destroys it.
    return &records_[static_cast<std::size_t>(index)].record();
}

void ErrorList::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace brx

namespace {

// A null handle selects one process-wide list, built on first use.
brx::ErrorList &errorsOf(BRXRT rt) {
    static brx::ErrorList processErrors;
    return rt ? rt->errors : processErrors;
}

}  // namespace

extern "C" {

int BRX_setErrorMsg(BRXRT rt, const char *function, const char *message, const char *code,
                    const char *file, const char *file2, int line, const char *date,
                    const char *time) {
    const BRXErrorRecord given{function, message, code, file, file2, line, date, time};
    return errorsOf(rt).add(given) ? 1 : 0;
}

int BRX_errorCount(BRXRT rt) { return errorsOf(rt).count(); }

const BRXErrorRecord *BRX_errorAt(BRXRT rt, int index) { return errorsOf(rt).at(index); }

void BRX_clearErrors(BRXRT rt) { errorsOf(rt).clear(); }

// Each distinct text is kept for the life of the process, so every caller may hold on to it
// whatever other threads ask for.
const char *get_Version(int detail, const char *source, const char *date, const char *time) {
    static std::mutex mutex;
    static std::set<std::string> texts;
    const auto orEmpty = [](const char *text) { return text ? text : ""; };
    char text[512];
    // snprintf cuts the text at 511 characters and always ends it with a null.
    std::snprintf(text, sizeof text, "%s %d built %s %s", orEmpty(source), detail, orEmpty(date),
                  orEmpty(time));
    try {
        std::lock_guard lock(mutex);
        // emplace gives back the element already held for an equal text, so the same text always
        // returns the same pointer. A set's nodes never move, so that pointer stays valid.
        return texts.emplace(text).first->c_str();
    } catch (const std::bad_alloc &) {
        // On bad_alloc it returns a string literal, which also lasts for the whole process.
        return "";
    }
}

}  // extern "C"
