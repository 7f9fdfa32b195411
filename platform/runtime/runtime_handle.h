// The kit runtime handle and the error records it keeps. Shared by BRXbase1, which makes and
// destroys handles, and BRXUtilC, which records and reads errors.
#pragma once

#include "brx_runtime.h"

#include <array>
#include <deque>
#include <mutex>
#include <string>

namespace brx {

// One error record with its own copies of the texts; a NULL text stays NULL.
class StoredError {
public:
    explicit StoredError(const BRXErrorRecord &given) : record_(given) {
        for (std::size_t i = 0; i < kTextFields.size(); ++i) {
            if (const char *text = given.*kTextFields[i]) {
                texts_[i] = text;
                record_.*kTextFields[i] = texts_[i].c_str();
            }
        }
    }
    // record_ points into texts_, so a record never moves.
    StoredError(const StoredError &) = delete;
    StoredError &operator=(const StoredError &) = delete;

    const BRXErrorRecord &record() const { return record_; }

private:
    static constexpr std::array kTextFields{&BRXErrorRecord::function, &BRXErrorRecord::message,
                                            &BRXErrorRecord::code,     &BRXErrorRecord::file,
                                            &BRXErrorRecord::file2,    &BRXErrorRecord::date,
                                            &BRXErrorRecord::time};

    std::array<std::string, kTextFields.size()> texts_;
    BRXErrorRecord record_;
};

// A thread-safe list of error records, oldest first.
class ErrorList {
public:
    // false when memory is short.
    bool add(const BRXErrorRecord &given);
    int count() const;
    // nullptr when out of range; valid until clear().
    const BRXErrorRecord *at(int index) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<StoredError> records_;  // a deque never moves its elements when it grows
};

}  // namespace brx

struct BRXRuntime {
    brx::ErrorList errors;
};
