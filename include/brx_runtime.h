/*
 * Kit runtime layer: the services the binding libraries rely on.
 *
 *   libBRXbase1.so  runtime handles, fmstrdup, the text conversion table
 *   libBRXUtilC.so  the JNI environment, exception texts, error records, version text
 *   libBRXCSRC.so   document handles holding a Java document
 *
 * Every text returned by this layer is a heap copy the caller releases with free().
 */
#ifndef BRX_RUNTIME_H
#define BRX_RUNTIME_H

#include <jni.h>

#if defined(__GNUC__)
#define BRX_EXPORT __attribute__((visibility("default")))
#else
#define BRX_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- BRXbase1 ---------------------------------------------------------- */

/* Kit runtime handle ("fmrt"). Holds the error records reported against it. */
typedef struct BRXRuntime *BRXRT;

/* NULL when memory is short. */
BRX_EXPORT BRXRT BRXRT_create(void);
/* Destroys the handle and every error record it holds. NULL is ignored. */
BRX_EXPORT void BRXRT_delete(BRXRT rt);
/* Number of handles made by BRXRT_create and not yet deleted: lets tests check ownership. */
BRX_EXPORT int BRXRT_liveCount(void);

/* Heap copy of text, released with free(); NULL for a NULL text or when memory is short. */
BRX_EXPORT char *fmstrdup(const char *text);

/*
 * A conversion routine works in place on text and never lengthens it; it returns the new
 * length (0 for a NULL text, which it leaves alone).
 */
typedef int (*BRXTextRoutine)(char *text, int ch);

/* Entry BRX_CONVERSION_ENTRY(set, operation) applies one operation to one set of characters. */
enum BRXCharacterSet {
    BRX_CHARS_WHITESPACE, /* blank, \t \n \v \f \r */
    BRX_CHARS_CONTROL,    /* codes 0-31 and 127 */
    BRX_CHARS_DIGITS,     /* 0-9 */
    BRX_CHARS_CH,         /* the character ch itself */
    BRX_CHARACTER_SET_COUNT
};
enum BRXConversionOperation {
    BRX_REMOVE_ALL,    /* drops every character of the set */
    BRX_COLLAPSE_RUNS, /* replaces each run of the set by one ch */
    BRX_CUT_AT_FIRST,  /* ends the text before its first character of the set */
    BRX_TRIM_BOTH,     /* drops the set's characters at both ends */
    BRX_TRIM_LEADING,  /* drops the set's characters at the start */
    BRX_TRIM_TRAILING, /* drops the set's characters at the end */
    BRX_OPERATION_COUNT
};
#define BRX_CONVERSION_ENTRY(set, operation) \
    ((int)(set) * (int)BRX_OPERATION_COUNT + (int)(operation))
#define BRX_CONVERSION_COUNT 24
#define BRX_CONVERSION_TRIM_LEADING 22  /* removes leading occurrences of ch */
#define BRX_CONVERSION_TRIM_TRAILING 23 /* removes trailing occurrences of ch */
/* Table of BRX_CONVERSION_COUNT routines, laid out as BRX_CONVERSION_ENTRY says. */
BRX_EXPORT const BRXTextRoutine *getBRXConversionHelper(void);

/* ---- BRXUtilC ---------------------------------------------------------- */

/*
 * The calling thread's JNI environment. Uses the JVM already in the process (attaching the
 * thread as a daemon when needed) or creates one whose class path is CLASSPATH or, when that
 * is unset, the kit classes' jar: share/java/brxkit.jar of the installed kit this library
 * belongs to, else the jar of the build. A thread this layer attached, or created the
 * JVM on, is detached when it ends.
 * *vmValue (when vmValue is not NULL) receives the JavaVM pointer, NULL when there is none.
 * NULL when no environment can be had. At debugLevel 3 and above the creation of a JVM is
 * reported on standard output.
 */
BRX_EXPORT JNIEnv *initBRXJavaEnv(BRXRT rt, void **vmValue, int debugLevel);

/*
 * Text of the pending Java exception (its toString(), or its class name when toString fails),
 * in standard UTF-8; the exception is cleared and no local reference is left behind. When no
 * exception is pending, a text saying so. The caller frees it; NULL only when not even a short text
 * can be allocated.
 */
BRX_EXPORT char *getJavaExceptionMsg(BRXRT rt, JNIEnv *env);

/*
 * Records an error against rt, or in the process-wide list when rt is NULL. Every text is
 * copied (NULL texts are kept as NULL). Returns 1, or 0 when memory is short.
 */
BRX_EXPORT int BRX_setErrorMsg(BRXRT rt, const char *function, const char *message,
                               const char *code, const char *file, const char *file2, int line,
                               const char *date, const char *time);

/* Version text "<source> <detail> built <date> <time>"; kept for the life of the process,
   not to be freed. */
BRX_EXPORT const char *get_Version(int detail, const char *source, const char *date,
                                   const char *time);

/* One recorded error, as BRX_setErrorMsg received it. */
typedef struct BRXErrorRecord {
    const char *function;
    const char *message;
    const char *code;
    const char *file;
    const char *file2;
    int line;
    const char *date;
    const char *time;
} BRXErrorRecord;

/* Number of records held by rt (NULL: the process-wide list). */
BRX_EXPORT int BRX_errorCount(BRXRT rt);
/* Record number index (0 is the oldest), or NULL when out of range. Valid until cleared. */
BRX_EXPORT const BRXErrorRecord *BRX_errorAt(BRXRT rt, int index);
/* Discards every record held by rt (NULL: the process-wide list). */
BRX_EXPORT void BRX_clearErrors(BRXRT rt);

/* ---- BRXCSRC ----------------------------------------------------------- */

/* A document handle. Its record's fourth field holds the JNI global reference of the
   Java document, or NULL. */
typedef struct BRXCSRCRecord {
    void *own1, *own2, *own3;
    jobject document;
} BRXCSRCRecord;
typedef struct BRXCSRCHandle {
    BRXCSRCRecord *record;
} * BRXCSRC;

/* A new handle whose record is all NULL; NULL when memory is short. rt is not kept. */
BRX_EXPORT BRXCSRC BRXCSRC_create(BRXRT rt);
/* Releases the handle, its record and the document's global reference (through the process's
   JVM, on any thread). NULL is ignored. */
BRX_EXPORT void BRXCSRC_delete(BRXCSRC handle);

#ifdef __cplusplus
}
#endif

#endif /* BRX_RUNTIME_H */
