// Several calls in one crossing between Java and the RFC layer: a client sends a unit under the
// connection's transaction ID, or transactional calls and confirmations back to back; a server
// thread reads the unit it is serving.
#include <jni.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge_errors.h"
#include "connection_access.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"
#include "rfc_server_state.h"

using namespace rfcbridge;

namespace {

constexpr char kListArguments[] =
    "{byte[][] functions, long[] exporting, long[] tables: as many of each, 1 or more}";

// The elements of a long[] of list addresses (0: none).
std::vector<jlong> longs(JNIEnv *env, jlongArray array) {
    std::vector<jlong> values(static_cast<std::size_t>(env->GetArrayLength(array)));
    env->GetLongArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return values;
}

// The function names, each taken and released in turn, so that a unit of many calls holds no
// more local references than one; false after raising.
bool functionNames(JNIEnv *env, jobjectArray functions, const char *operation,
                   std::vector<std::string> &names) {
    const jsize count = env->GetArrayLength(functions);
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jbyteArray> element(
            env, static_cast<jbyteArray>(env->GetObjectArrayElement(functions, i)));
        const TextArgument name(
            env, element.get(),
            {ErrorText::StringNameNull, operation, ErrorText::GetByteArrayElements});
        if (!name) return false;
        names.emplace_back(name.c_str());
    }
    return true;
}

constexpr char kBatchArguments[] =
    "{byte[][] transactionIds, byte[][] functions, long[] exporting, long[] tables: as many of "
    "each, 1 to 64}";
constexpr char kTransactionIdArgument[] = "{byte[] transactionId: 1 to 24 bytes, no zero byte}";
// As many as the layer sends back to back.
constexpr jsize kMaxBatch = 64;

// The transaction IDs, each taken and released in turn; false after raising.
bool transactionIds(JNIEnv *env, jobjectArray ids, const char *operation,
                    std::vector<std::string> &texts) {
    const jsize count = env->GetArrayLength(ids);
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jbyteArray> element(
            env, static_cast<jbyteArray>(env->GetObjectArrayElement(ids, i)));
        const ValueArgument id(env, element.get(), ErrorText::ByteFieldNull, operation);
        if (!id) return false;
        const auto length = static_cast<std::size_t>(id.length());
        if (length == 0 || length > 24 || std::memchr(id.data(), '\0', length)) {
            raiseIllegalArgument(env, kTransactionIdArgument, operation);
            return false;
        }
        texts.emplace_back(id.data(), length);
    }
    return true;
}

// The library call on the connection's handle, `info` getting the error a failure left; 1
// without a handle. The receiver's monitor is held: the Java natives are synchronized.
template <typename Call>
int callLeavingError(const NativeConnection *native, RfcErrorInfo &info, Call &&call) {
    const int code = native->handle != 0 ? call(native->handle) : 1;
    if (code != 0) RfcLastErrorEx(&info);
    return code;
}

}  // namespace

namespace rfcbridge {

// Sends the unit; a call that failed is named at the front of the exception's message.
void Connection_sendUnit(JNIEnv *env, jobject, const char *operation, jlong connection,
                         jbyteArray queue, jlong sequence, jobjectArray functions,
                         jlongArray exporting, jlongArray tables) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return;
    if (!functions || !exporting || !tables || env->GetArrayLength(functions) == 0 ||
        env->GetArrayLength(exporting) != env->GetArrayLength(functions) ||
        env->GetArrayLength(tables) != env->GetArrayLength(functions)) {
        raiseIllegalArgument(env, kListArguments, operation);
        return;
    }
    std::vector<std::string> names;
    if (!functionNames(env, functions, operation, names)) return;
    const std::vector<jlong> exportingLists = longs(env, exporting);
    const std::vector<jlong> tableLists = longs(env, tables);
    std::vector<RfcUnitCall> calls(names.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto *parameters = fromHandle<ParameterList>(exportingLists[i]);
        const auto *tableList = fromHandle<TableParameterList>(tableLists[i]);
        calls[i] = {names[i].c_str(), parameters ? parameters->entries : nullptr,
                    tableList ? tableList->entries : nullptr};
    }
    std::unique_ptr<TextArgument> queueName;
    if (queue) {
        queueName = std::make_unique<TextArgument>(
            env, queue,
            TextRule{ErrorText::StringNameNull, operation, ErrorText::GetByteArrayElements});
        if (!*queueName) return;
    }
    unsigned failedCall = 0;
    RfcErrorInfo info{};
    const int code = callLeavingError(native, info, [&](RfcHandle h) {
        return RfcSendUnit(h, native->transactionId, queueName ? queueName->c_str() : nullptr,
                           static_cast<unsigned long long>(sequence), calls.data(),
                           static_cast<unsigned>(calls.size()), &failedCall);
    });
    if (code == 0) return;
    if (failedCall != 0) {
        const std::string named =
            "call " + std::to_string(failedCall) + " of the unit: " + info.message;
        const std::size_t length = std::min(named.size(), sizeof info.message - 1);
        std::memcpy(info.message, named.data(), length);
        info.message[length] = '\0';
    }
    raiseRfcError(env, nullptr, native, "RfcSendUnit", code, &info);
}

// Sends the calls back to back; element i of the result is null when call i was committed (or
// was before), else the exception indirectCall would have thrown for it.
jobjectArray Connection_indirectCalls(JNIEnv *env, jobject, const char *operation, jlong connection,
                                      jobjectArray ids, jobjectArray functions,
                                      jlongArray exporting, jlongArray tables) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return nullptr;
    const jsize count = functions ? env->GetArrayLength(functions) : 0;
    if (!ids || !exporting || !tables || count == 0 || count > kMaxBatch ||
        env->GetArrayLength(ids) != count || env->GetArrayLength(exporting) != count ||
        env->GetArrayLength(tables) != count) {
        raiseIllegalArgument(env, kBatchArguments, operation);
        return nullptr;
    }
    std::vector<std::string> names, tids;
    if (!functionNames(env, functions, operation, names) ||
        !transactionIds(env, ids, operation, tids)) {
        return nullptr;
    }
    const std::vector<jlong> exportingLists = longs(env, exporting);
    const std::vector<jlong> tableLists = longs(env, tables);
    std::vector<RfcIndirectCallEntry> calls(names.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto *parameters = fromHandle<ParameterList>(exportingLists[i]);
        const auto *tableList = fromHandle<TableParameterList>(tableLists[i]);
        calls[i] = {names[i].c_str(),
                    parameters ? parameters->entries : nullptr,
                    tableList ? tableList->entries : nullptr,
                    tids[i].c_str(),
                    0,
                    {}};
    }
    RfcErrorInfo info{};
    const int code = callLeavingError(native, info, [&](RfcHandle h) {
        return RfcIndirectCalls(h, calls.data(), static_cast<unsigned>(count));
    });
    if (code != 0) {
        raiseRfcError(env, nullptr, native, "RfcIndirectCalls", code, &info);
        return nullptr;
    }
    jobjectArray outcomes = newRfcErrorArray(env, count);
    for (jsize i = 0; outcomes && i < count; ++i) {
        const RfcIndirectCallEntry &call = calls[static_cast<std::size_t>(i)];
        if (call.result == 0) continue;
        const LocalRef<jthrowable> failure(
            env, newRfcError(env, "RfcIndirectCallEx", call.result, call.error));
        if (!failure) return nullptr;
        env->SetObjectArrayElement(outcomes, i, failure.get());
    }
    return outcomes;
}

void Connection_confirmTransIDs(JNIEnv *env, jobject, const char *operation, jlong connection,
                                jobjectArray ids) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return;
    const jsize count = ids ? env->GetArrayLength(ids) : 0;
    if (count == 0 || count > kMaxBatch) {
        raiseIllegalArgument(env, "{byte[][] transactionIds: 1 to 64}", operation);
        return;
    }
    std::vector<std::string> tids;
    if (!transactionIds(env, ids, operation, tids)) return;
    std::vector<const char *> texts;
    texts.reserve(tids.size());
    for (const std::string &tid : tids) texts.push_back(tid.c_str());
    RfcErrorInfo info{};
    const int code = callLeavingError(native, info, [&](RfcHandle h) {
        return RfcConfirmTransIDs(h, texts.data(), static_cast<unsigned>(count));
    });
    if (code != 0) raiseRfcError(env, nullptr, native, "RfcConfirmTransIDs", code, &info);
}

// The unit the slot serves: its numbers (sequence, call, calls, failed call), with its texts
// (queue, function, key, message) put in `texts`; null when the request is no unit.
jlongArray RfcServerThread_getUnit_1n(JNIEnv *env, jobject, const char *operation, jlong slotValue,
                                      jobjectArray texts) {
    const SlotHandle slot = slotHandle(env, slotValue, operation);
    if (!slot) return nullptr;
    if (!texts || env->GetArrayLength(texts) != 4) {
        raiseIllegalArgument(env, "{byte[][] texts: 4 elements}", operation);
        return nullptr;
    }
    RfcUnitInfo info{};
    if (RfcGetUnit(slot.handle, &info) != 0) return nullptr;
    const char *const values[] = {info.queue, info.function, info.key, info.message};
    for (jsize i = 0; i < 4; ++i) {
        const LocalRef<jbyteArray> bytes(
            env, newByteArray(env, values[i], static_cast<jsize>(std::strlen(values[i]))));
        if (!bytes) return nullptr;
        env->SetObjectArrayElement(texts, i, bytes.get());
    }
    const jlong numbers[] = {static_cast<jlong>(info.sequence), info.call, info.calls,
                             info.failedCall};
    jlongArray result = env->NewLongArray(4);
    if (!result) {
        raiseOutOfMemory(env, operation);
        return nullptr;
    }
    env->SetLongArrayRegion(result, 0, 4, numbers);
    return result;
}

}  // namespace rfcbridge
