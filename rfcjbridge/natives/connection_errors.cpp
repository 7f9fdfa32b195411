// Connection.getLastRfcException: the RFC library's last error text for a connection.
#include <jni.h>

#include <cstring>

#include "bridge_errors.h"
#include "jni_support.h"
#include "natives.h"
#include "records.h"

using namespace rfcbridge;

namespace rfcbridge {

// A connection without a handle has no error of its own to report: the library is not asked
// and the result is an empty array.
jbyteArray Connection_getLastRfcException(JNIEnv *env, jobject receiver, const char *operation,
                                          jlong handle) {
    const auto *connection =
        checkedRecord<ConnectionRecord>(env, handle, "{long connection = 0}", operation);
    if (!connection) return nullptr;
    RfcErrorInfo info{};
    int returnCode = 0;
    {
        const auto guard = Monitor::held(env, globalMonitor());
        if (connection->handle != 0) returnCode = RfcLastErrorEx(&info);
    }
    if (returnCode != 0) {
        raiseRfcError(env, receiver, nullptr, "RfcLastErrorEx", 1);
        return nullptr;
    }
    return newByteArray(env, info.message,
                        static_cast<jsize>(strnlen(info.message, sizeof info.message)));
}

}  // namespace rfcbridge
