// Function interfaces between Java and the RFC layer: a server module declares its interface,
// a client looks one up. Both cross as two arrays (see FunctionInterface's bridge form):
// numbers (counts, then each parameter's direction, type, length, decimals, optional flag and
// field count, followed by each field's type, offset, length and decimals) and the names, each
// ended by a zero byte. Nothing in the arrays is trusted: every count and index is checked
// against their lengths before it is used.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge_errors.h"
#include "connection_access.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"

using namespace rfcbridge;

namespace {

constexpr jsize kParameterNumbers = 6;
constexpr jsize kFieldNumbers = 4;

// An interface read from the two arrays, in the layer's C form, which points into it.
struct JavaInterface {
    std::vector<std::string> names;
    std::vector<std::vector<RfcFieldDescriptor>> fields;
    std::vector<RfcInterfaceParameter> parameters;
    std::vector<const char *> exceptions;
    RfcFunctionInterface view{};
};

// Splits the names at their zero bytes; the last one must be ended too.
bool splitNames(const char *bytes, jsize length, std::vector<std::string> &names) {
    std::string current;
    for (jsize i = 0; i < length; ++i) {
        if (bytes[i] != '\0') {
            current += bytes[i];
            continue;
        }
        names.push_back(std::move(current));
        current.clear();
    }
    return current.empty();
}

bool readInterface(const std::vector<jint> &n, std::vector<std::string> names, JavaInterface &out) {
    const auto size = static_cast<std::size_t>(n.size());
    if (size < 2 || n[0] < 0 || n[1] < 0) return false;
    out.names = std::move(names);
    std::size_t at = 2, name = 0;
    const auto take = [&]() -> const char * {
        return name < out.names.size() ? out.names[name++].c_str() : nullptr;
    };
    const auto parameters = static_cast<std::size_t>(n[0]);
    if (parameters > size) return false;
    out.fields.resize(parameters);
    for (std::size_t p = 0; p < parameters; ++p) {
        if (size - at < kParameterNumbers || n[at + 5] < 0) return false;
        RfcInterfaceParameter parameter{};
        parameter.name = take();
        parameter.direction = static_cast<unsigned>(n[at]);
        parameter.type = static_cast<unsigned>(n[at + 1]);
        parameter.length = static_cast<unsigned>(n[at + 2]);
        parameter.decimals = static_cast<unsigned>(n[at + 3]);
        parameter.optional = static_cast<unsigned>(n[at + 4]);
        const auto fieldCount = static_cast<std::size_t>(n[at + 5]);
        at += kParameterNumbers;
        if (!parameter.name || fieldCount > (size - at) / kFieldNumbers) return false;
        for (std::size_t f = 0; f < fieldCount; ++f, at += kFieldNumbers) {
            const char *fieldName = take();
            if (!fieldName) return false;
            out.fields[p].push_back({const_cast<char *>(fieldName), static_cast<unsigned>(n[at]),
                                     static_cast<unsigned>(n[at + 2]),
                                     static_cast<unsigned>(n[at + 3]),
                                     static_cast<unsigned>(n[at + 1])});
        }
        parameter.fields = out.fields[p].data();
        parameter.fieldCount = static_cast<unsigned>(fieldCount);
        out.parameters.push_back(parameter);
    }
    for (jint e = 0; e < n[1]; ++e) {
        const char *key = take();
        if (!key) return false;
        out.exceptions.push_back(key);
    }
    if (at != size || name != out.names.size()) return false;
    out.view = {out.parameters.data(), static_cast<unsigned>(out.parameters.size()),
                out.exceptions.data(), static_cast<unsigned>(out.exceptions.size())};
    return true;
}

struct InterfaceOwner {
    RfcFunctionInterface *interface;
    ~InterfaceOwner() { RfcFreeInterface(interface); }
};

// The numbers of an interface; its names appended to `names`.
std::vector<jint> numbersOf(const RfcFunctionInterface &i, std::string &names) {
    std::vector<jint> n = {static_cast<jint>(i.parameterCount),
                           static_cast<jint>(i.exceptionCount)};
    const auto name = [&](const char *text) { names.append(text).push_back('\0'); };
    for (unsigned p = 0; p < i.parameterCount; ++p) {
        const RfcInterfaceParameter &q = i.parameters[p];
        name(q.name);
        n.insert(n.end(), {static_cast<jint>(q.direction), static_cast<jint>(q.type),
                           static_cast<jint>(q.length), static_cast<jint>(q.decimals),
                           static_cast<jint>(q.optional), static_cast<jint>(q.fieldCount)});
        for (unsigned f = 0; f < q.fieldCount; ++f) {
            const RfcFieldDescriptor &d = q.fields[f];
            name(d.name);
            n.insert(n.end(), {static_cast<jint>(d.type), static_cast<jint>(d.offset),
                               static_cast<jint>(d.length), static_cast<jint>(d.decimals)});
        }
    }
    for (unsigned e = 0; e < i.exceptionCount; ++e) name(i.exceptions[e]);
    return n;
}

jintArray interfaceToJava(JNIEnv *env, const char *operation, RfcFunctionInterface *found,
                          jobjectArray namesOut) {
    const InterfaceOwner owner{found};
    std::string names;
    const std::vector<jint> n = numbersOf(*found, names);
    if (!namesOut || env->GetArrayLength(namesOut) < 1) {
        raiseIllegalArgument(env, "{byte[][] names: no room}", operation);
        return nullptr;
    }
    jbyteArray nameArray = newByteArray(env, names.data(), static_cast<jsize>(names.size()));
    if (!nameArray) return nullptr;
    env->SetObjectArrayElement(namesOut, 0, nameArray);
    env->DeleteLocalRef(nameArray);
    jintArray numbers = env->NewIntArray(static_cast<jsize>(n.size()));
    if (numbers) env->SetIntArrayRegion(numbers, 0, static_cast<jsize>(n.size()), n.data());
    return numbers;
}

}  // namespace

namespace rfcbridge {

void RfcServer_declareInterface_1n(JNIEnv *env, jclass, const char *operation, jbyteArray function,
                                   jintArray numbers, jbyteArray names) {
    const TextArgument name(env, function,
                            {ErrorText::ByteNameNull, operation, ErrorText::GetByteArrayElements});
    if (!name) return;
    const ByteArrayElements nameBytes(env, names);
    if (!numbers || nameBytes.isNull() || nameBytes.unavailable()) {
        raiseIllegalArgument(env, "{int[] numbers or byte[] names = null}", operation);
        return;
    }
    std::vector<jint> n(static_cast<std::size_t>(env->GetArrayLength(numbers)));
    env->GetIntArrayRegion(numbers, 0, static_cast<jsize>(n.size()), n.data());
    std::vector<std::string> texts;
    JavaInterface declared;
    if (!splitNames(nameBytes.data(), nameBytes.length(), texts) ||
        !readInterface(n, std::move(texts), declared)) {
        raiseIllegalArgument(env, "{int[] numbers, byte[] names: not one interface}", operation);
        return;
    }
    const int code = RfcInstallInterface(name.c_str(), &declared.view);
    if (code != 0) raiseRfcError(env, globalMonitor(), nullptr, "RfcInstallInterface", code);
}

// The interface as the server declares it: the numbers returned, the names in names[0]. A
// connection without a handle gets return code 1 without a library call, as every connection call.
jintArray Connection_getInterface(JNIEnv *env, jobject, const char *operation, jlong connection,
                                  jbyteArray function, jobjectArray names) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return nullptr;
    const TextArgument name(
        env, function, {ErrorText::StringNameNull, operation, ErrorText::GetByteArrayElements});
    if (!name) return nullptr;
    // The receiver's monitor is held: the Java native is synchronized.
    RfcFunctionInterface *found = nullptr;
    const int code =
        native->handle != 0 ? RfcGetInterface(native->handle, name.c_str(), &found) : 1;
    if (code != 0) {
        raiseRfcError(env, nullptr, native, "RfcGetInterface", code);
        return nullptr;
    }
    return interfaceToJava(env, operation, found, names);
}

}  // namespace rfcbridge
