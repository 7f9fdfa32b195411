// Lists of strings exchanged with Java as java.util.Vector: an argument made from a C array of
// names and a result read into a new C array. The classes and methods of Vector and String
// are looked up on every call, nothing is cached.
#pragma once

#include "static_binding.h"

namespace frame {

// The error texts of the exchange's failures, each recorded under the operation's routine and
// function name. A binding that exchanges Vectors defines kStringVectorFailures in its own
// source, as it defines kBinding.
struct StringVectorFailures {
    FailureText vectorClassMissing;
    FailureText constructorMissing;
    FailureText vectorNotCreated;
    FailureText addElementMissing;
    FailureText addingFailed;
    FailureText sizeMissing;
    FailureText sizeFailed;
    FailureText elementAtMissing;
    FailureText stringClassMissing;
    FailureText elementAtFailed;
};
extern const StringVectorFailures kStringVectorFailures;

// A new Vector holding a Java string of each name, in array order up to the NULL that ends
// the array. A NULL array is an empty list. A name that is not UTF-8 refuses the whole list.
class StringVectorArg {
public:
    using CType = const char **;
    static constexpr std::string_view code = "Ljava/util/Vector;";
    static constexpr const char *fill = nullptr;
    static bool refuses(const char **) { return false; }

    StringVectorArg(CallContext &context, const char **names);
    StringVectorArg(StringVectorArg &&) = default;
    jobject value() const { return vector_.get(); }

private:
    LocalRef<jobject> vector_;
};

// The Vector a method returns, as a new array of one caller-owned copy per element followed
// by a NULL; an element that is null or not a string leaves its place NULL. The caller frees
// the array and every string in it with free(). NULL, without an error record, for a null or
// empty Vector.
struct StringVectorResult : ObjectCall {
    using Result = char **;
    static constexpr std::string_view code = "Ljava/util/Vector;";
    static constexpr const char *fill = nullptr;
    static constexpr Result failure = nullptr;
    static Result finish(CallContext &context, jobject result);
};

}  // namespace frame
