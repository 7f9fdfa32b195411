/*
 * BRXZMC: the adapter message header for C programs.
 *
 * A message object stands for one Java com.tarvik.zyrel.adapters.tuk.kfs.ZyrelMessage in the
 * JVM of the process; every operation calls the Java method of the same name on it.
 *
 *   BRXZMC *msg = BRXZMC_create(NULL, "ORDERS", "ORDER.CREATE");
 *   msg->setBodyData(msg, "<order/>");
 *   char *id = msg->getUniqueMsgID(msg);     // caller frees with free()
 *   free(id);
 *   msg->ZMC_delete(msg);
 *
 * Rules shared by all operations:
 * - obj is the message object itself; an object is used on the thread that created it.
 * - Strings are NUL-terminated standard UTF-8, both ways. A text that is not UTF-8 (a stray
 *   continuation byte, an overlong form, a lone surrogate, a truncated sequence, a byte F5 to
 *   FF, a code point above U+10FFFF) is refused before Java sees it: the operation returns its
 *   failure value and leaves one error record with the code "CIF2001" that names the parameter
 *   and the byte offset. The six-byte surrogate pairs that older callers pass for characters
 *   beyond U+FFFF are still taken. In results such characters come as four-byte sequences, and
 *   a lone surrogate or a NUL inside a Java string as U+FFFD.
 * - Setters copy what they are given; a NULL string reaches Java as null, "" as an empty
 *   string. Getters return a new copy the caller frees with free(), or NULL (NULL object, Java
 *   returned null, or Java threw).
 * - Integer, truth-value and time-stamp getters return -1 for a NULL object or when Java
 *   threw. Java long values (time stamps, size) cross as their low 32 bits, signed; setters
 *   widen the C int with its sign. Truth values: the getter gives 0 or 1; the setter takes
 *   the low 8 bits of its argument (256 is false).
 * - Setters return 1 on success, 0 when Java threw or a text was refused, -1 for a NULL object.
 * - Every Java exception leaves exactly one error record with the code "CIF2001" in the
 *   object's kit runtime (see brx_runtime.h); the object stays usable.
 */
#ifndef BRXZMC_H
#define BRXZMC_H

#include "brx_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BRXZMC BRXZMC;

struct BRXZMC {
    /* Header: owned by the library, not to be changed by callers. */
    void *record;          /* the object's record: JNI environment, Java object, method IDs */
    int *fmrtInternalFlag; /* 1 when the library made fmrt for this object and deletes it */
    JNIEnv *env;           /* unused: NULL */
    BRXRT fmrt;            /* kit runtime receiving the object's error records */

    /* Releases the Java object, the record and, when owned, the runtime. NULL is ignored. */
    void (*ZMC_delete)(BRXZMC *obj);
    /* A new message object answering obj (see ZyrelMessage.createReplyMsg for the meaning of
       the five strings, each may be NULL). It shares obj's runtime without owning it, so it
       is deleted before a message that owns its runtime. NULL on failure. */
    BRXZMC *(*createReplyMsg)(BRXZMC *obj, const char *str1, const char *str2, const char *str3,
                              const char *str4, const char *str5);
    /* The XML form of the header, holding every field. */
    char *(*createXMLZyrelMsg)(BRXZMC *obj);
    /* Header field getters. */
    char *(*getAckRequested)(BRXZMC *obj);
    int (*getAckRequestedIntValue)(BRXZMC *obj);
    char *(*getBodyCategory)(BRXZMC *obj);
    char *(*getBodyData)(BRXZMC *obj);
    char *(*getBodySecondaryType)(BRXZMC *obj);
    char *(*getBodyType)(BRXZMC *obj);
    char *(*getCorrelationID)(BRXZMC *obj);
    char *(*getDefaultUniqueID)(BRXZMC *obj);
    char *(*getDeliveryCategory)(BRXZMC *obj);
    char *(*getDestinationLogicalID)(BRXZMC *obj);
    int (*getEncryptionStatus)(BRXZMC *obj);
    int (*getExpirationTimeStamp)(BRXZMC *obj);
    char *(*getGroupStatus)(BRXZMC *obj);
    char *(*getMsgHeaderVersion)(BRXZMC *obj);
    int (*getMsgSize)(BRXZMC *obj);
    char *(*getMsgType)(BRXZMC *obj);
    char *(*getProcessingCategory)(BRXZMC *obj);
    char *(*getPublicationTopic)(BRXZMC *obj);
    char *(*getQosPolicy)(BRXZMC *obj);
    char *(*getRespondToLogicalID)(BRXZMC *obj);
    char *(*getSessionID)(BRXZMC *obj);
    char *(*getSourceLogicalID)(BRXZMC *obj);
    int (*getTimeStamp)(BRXZMC *obj);
    char *(*getTransactionID)(BRXZMC *obj);
    char *(*getUniqueMsgID)(BRXZMC *obj);
    char *(*getUserArea)(BRXZMC *obj);
    /* Takes every header field from the XML form made by createXMLZyrelMsg. 1 on success,
       0 when Java refused the text, -1 for a NULL obj or xml. */
    int (*parseXMLToAttrib)(BRXZMC *obj, const char *xml);
    /* Header field setters. */
    int (*setAckRequested)(BRXZMC *obj, const char *newValue);
    int (*setAckRequestedIntValue)(BRXZMC *obj, int newValue);
    int (*setBodyCategory)(BRXZMC *obj, const char *newValue);
    int (*setBodyData)(BRXZMC *obj, const char *newValue);
    int (*setBodySecondaryType)(BRXZMC *obj, const char *newValue);
    int (*setBodyType)(BRXZMC *obj, const char *newValue);
    int (*setCorrelationID)(BRXZMC *obj, const char *newValue);
    int (*setDeliveryCategory)(BRXZMC *obj, const char *newValue);
    int (*setDestinationLogicalID)(BRXZMC *obj, const char *newValue);
    int (*setEncryptionStatus)(BRXZMC *obj, int newValue);
    int (*setExpirationTimeStamp)(BRXZMC *obj, int newValue);
    int (*setGroupStatus)(BRXZMC *obj, const char *newValue);
    int (*setMsgHeaderVersion)(BRXZMC *obj, const char *newValue);
    int (*setMsgSize)(BRXZMC *obj, int newValue);
    int (*setMsgType)(BRXZMC *obj, const char *newValue);
    int (*setProcessingCategory)(BRXZMC *obj, const char *newValue);
    int (*setPublicationTopic)(BRXZMC *obj, const char *newValue);
    int (*setQosPolicy)(BRXZMC *obj, const char *newValue);
    int (*setRespondToLogicalID)(BRXZMC *obj, const char *newValue);
    int (*setSessionID)(BRXZMC *obj, const char *newValue);
    int (*setSourceLogicalID)(BRXZMC *obj, const char *newValue);
    int (*setTimeStamp)(BRXZMC *obj, int newValue);
    int (*setTransactionID)(BRXZMC *obj, const char *newValue);
    int (*setUniqueMsgID)(BRXZMC *obj, const char *newValue);
    int (*setUserArea)(BRXZMC *obj, const char *newValue);
};

/* A new message object whose Java message is made with the two strings (NULL or "" become
   null). fmrt may be NULL: the object then makes and owns a runtime of its own. NULL when no
   JVM can be had or Java failed (the failure is recorded in fmrt's error records). */
BRX_EXPORT BRXZMC *BRXZMC_create(BRXRT fmrt, const char *sourceLogicalID, const char *msgType);
/* The library's version text (see get_Version in brx_runtime.h). */
BRX_EXPORT const char *BRXZMC_version(int detail);
/* Sets the trace level and returns it: 0 silent (also below 0), 3 entering, leaving and detail
   lines on standard output, 4 and above everything. */
BRX_EXPORT int BRXZMC_setDebug(int level);

#ifdef __cplusplus
}
#endif

#endif /* BRXZMC_H */
