/*
 * Serves an example set of RFC function modules, one detached thread per accepted connection.
 * echoInstall registers the handlers, the transaction callbacks and ECHO's declared interface with
 * the RFC layer, and must run before echoServe. echoServe accepts connections until RfcAccept
 * fails, and each thread waits for requests and dispatches them until a call returns nonzero. The
 * counters are file-level statics shared by every connection thread and guarded by one mutex. HOLD
 * and RELEASE coordinate through a condition variable and a release count.
 */
#include "echo_server.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "rfc32.h"

/* Byte width of each ROWS row: echo passes it as the table's rowLength and echoParameters declares
   the same width, so both follow this constant. */
enum { ROW_LENGTH = 40 };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t released = PTHREAD_COND_INITIALIZER;
/* Shared by all connection threads and touched only under lock: total and bookings come from BOOK,
   commits and confirms from the transaction callbacks, holding counts waiting HOLD calls, releases
   counts RELEASE calls. */
static int total, bookings, commits, confirms, holding, releases;

/* One value of every scalar type, named as the function modules name them. */
typedef struct Values {
    /* declareValues takes each entry's length from sizeof, so these sizes are the ones exchanged
       and match echoParameters (CHAR 10, BCD 8, BYTE 16). */
    char charValue[10], date[8], time[6], num[6], bcd[8], bytes[16];
    double floatValue;
    int intValue;
    short int2Value;
    signed char int1Value;
    int rowCount;
    /* entries[10] is filled only after the import, and entries[11] is never filled, so a zeroed
       slot always follows the last used one. */
    RfcParameterEntry entries[12];
} Values;

/* Stores the name by pointer without copying it, so the name must outlive the call; every caller
   passes a literal. */
static void entry(RfcParameterEntry *e, const char *name, unsigned type, unsigned length,
                  void *value) {
    e->name = (char *)name;
    e->nameLength = (unsigned)strlen(name);
    e->type = type;
    e->length = length;
    e->value = value;
}

/* Every entry points into v itself, so v must stay where it is while the entries are used; the
   memset leaves slots 10 and 11 zeroed. */
static void declareValues(Values *v) {
    memset(v, 0, sizeof *v);
    entry(&v->entries[0], "CHAR", RFCTYPE_CHAR, sizeof v->charValue, v->charValue);
    entry(&v->entries[1], "DATE", RFCTYPE_DATE, sizeof v->date, v->date);
    entry(&v->entries[2], "TIME", RFCTYPE_TIME, sizeof v->time, v->time);
    entry(&v->entries[3], "NUM", RFCTYPE_NUM, sizeof v->num, v->num);
    entry(&v->entries[4], "BCD", RFCTYPE_BCD, sizeof v->bcd, v->bcd);
    entry(&v->entries[5], "BYTE", RFCTYPE_BYTE, sizeof v->bytes, v->bytes);
    entry(&v->entries[6], "FLOAT", RFCTYPE_FLOAT, sizeof v->floatValue, &v->floatValue);
    entry(&v->entries[7], "INT", RFCTYPE_INT, sizeof v->intValue, &v->intValue);
    entry(&v->entries[8], "INT2", RFCTYPE_INT2, sizeof v->int2Value, &v->int2Value);
    entry(&v->entries[9], "INT1", RFCTYPE_INT1, sizeof v->int1Value, &v->int1Value);
}

/* ROW_COUNT is added only after RfcGetData, so it is exported but never imported; the same buffers
   that received the imports are sent back as exports. */
static int echo(RfcHandle h) {
    Values v;
    RfcTableEntry tables[2];
    declareValues(&v);
    memset(tables, 0, sizeof tables);
    tables[0].name = "ROWS";
    tables[0].nameLength = 4;
    tables[0].rowLength = ROW_LENGTH;
    int code = RfcGetData(h, v.entries, tables);
    if (code == 0) {
        /* Three rows received gives ROW_COUNT 3; no table handle gives 0, and the export then
           passes no tables. */
        v.rowCount = tables[0].itab ? (int)ItFill(tables[0].itab) : 0;
        entry(&v.entries[10], "ROW_COUNT", RFCTYPE_INT, sizeof v.rowCount, &v.rowCount);
        code = RfcSendData(h, v.entries, tables[0].itab ? tables : NULL);
    }
    /* Runs on success and on a failed import or export alike, so the table handle is always
       released. */
    if (tables[0].itab) ItDelete(tables[0].itab);
    return code;
}

/* The buffer has 33 bytes but only 32 are read, so the last byte stays the terminator. Trailing
   blanks and nulls are cut, so "NOT_ALLOWED" padded to 32 becomes "NOT_ALLOWED"; an all-blank name
   raises NOT_FOUND. */
static int raiseException(RfcHandle h) {
    char name[33] = {0};
    RfcParameterEntry entries[2];
    memset(entries, 0, sizeof entries);
    entry(&entries[0], "EXCEPTION", RFCTYPE_CHAR, 32, name);
    /* A nonzero return ends the connection's dispatch loop in serveConnection. */
    if (RfcGetData(h, entries, NULL) != 0) return 1;
    for (int i = 31; i >= 0 && (name[i] == ' ' || name[i] == '\0'); --i) name[i] = '\0';
    return RfcRaise(h, name[0] ? name : "NOT_FOUND");
}

static int book(RfcHandle h) {
    int amount = 0;
    RfcParameterEntry entries[2];
    memset(entries, 0, sizeof entries);
    entry(&entries[0], "AMOUNT", RFCTYPE_INT, sizeof amount, &amount);
    if (RfcGetData(h, entries, NULL) != 0) return 1;
    pthread_mutex_lock(&lock);
    total += amount;
    ++bookings;
    pthread_mutex_unlock(&lock);
    return 0;
}

static int sendInts(RfcHandle h, const char *const *names, int *values, int count) {
    RfcParameterEntry entries[8];
    memset(entries, 0, sizeof entries);
    for (int i = 0; i < count; ++i)
        entry(&entries[i], names[i], RFCTYPE_INT, sizeof(int), &values[i]);
    return RfcSendData(h, entries, NULL);
}

/* Takes all four values under one lock so they agree with each other, then sends outside the lock
   so a slow client does not block other threads. */
static int getTotal(RfcHandle h) {
    static const char *const names[] = {"TOTAL", "BOOKINGS", "COMMITS", "CONFIRMS"};
    pthread_mutex_lock(&lock);
    int values[] = {total, bookings, commits, confirms};
    pthread_mutex_unlock(&lock);
    return sendInts(h, names, values, 4);
}

/* The release count is read under the lock before waiting, so only a RELEASE made after this point
   ends the wait; the while loop absorbs spurious wake-ups. holding stays raised for the whole
   wait, which is what HELD reports. */
static int hold(RfcHandle h) {
    (void)h;
    pthread_mutex_lock(&lock);
    const int seen = releases;
    ++holding;
    while (releases == seen) pthread_cond_wait(&released, &lock);
    --holding;
    pthread_mutex_unlock(&lock);
    return 0;
}

/* Broadcast wakes every waiting HOLD, and the increment makes each one see a changed count. */
static int release(RfcHandle h) {
    (void)h;
    pthread_mutex_lock(&lock);
    ++releases;
    pthread_cond_broadcast(&released);
    pthread_mutex_unlock(&lock);
    return 0;
}

static int held(RfcHandle h) {
    static const char *const names[] = {"HOLDING"};
    pthread_mutex_lock(&lock);
    int values[] = {holding};
    pthread_mutex_unlock(&lock);
    return sendInts(h, names, values, 1);
}

static int abortCall(RfcHandle h) {
    RfcAbort(h, "the server aborted the call");
    return 0;
}

/* _exit ends the process without running atexit handlers or flushing stdio, in the middle of the
   call. */
static int exitNow(RfcHandle h) {
    (void)h;
    _exit(0);
}

static int checkTid(const char *tid) {
    (void)tid;
    return 0;
}

/* Only commits and confirms are counted, for GET_TOTAL; check and rollback do nothing with the
   TID. */
static int commitTid(const char *tid) {
    (void)tid;
    pthread_mutex_lock(&lock);
    ++commits;
    pthread_mutex_unlock(&lock);
    return 0;
}

static int rollbackTid(const char *tid) {
    (void)tid;
    return 0;
}

static void confirmTid(const char *tid) {
    (void)tid;
    pthread_mutex_lock(&lock);
    ++confirms;
    pthread_mutex_unlock(&lock);
}

/* ECHO's interface: every value it echoes may be sent or left out. */
static const RfcInterfaceParameter echoParameters[] = {
    {"CHAR", RFC_CHANGING, RFCTYPE_CHAR, 10, 0, 1, NULL, 0},
    {"DATE", RFC_CHANGING, RFCTYPE_DATE, 8, 0, 1, NULL, 0},
    {"TIME", RFC_CHANGING, RFCTYPE_TIME, 6, 0, 1, NULL, 0},
    {"NUM", RFC_CHANGING, RFCTYPE_NUM, 6, 0, 1, NULL, 0},
    {"BCD", RFC_CHANGING, RFCTYPE_BCD, 8, 2, 1, NULL, 0},
    {"BYTE", RFC_CHANGING, RFCTYPE_BYTE, 16, 0, 1, NULL, 0},
    {"FLOAT", RFC_CHANGING, RFCTYPE_FLOAT, 8, 0, 1, NULL, 0},
    {"INT", RFC_CHANGING, RFCTYPE_INT, 4, 0, 1, NULL, 0},
    {"INT2", RFC_CHANGING, RFCTYPE_INT2, 2, 0, 1, NULL, 0},
    {"INT1", RFC_CHANGING, RFCTYPE_INT1, 1, 0, 1, NULL, 0},
    {"ROW_COUNT", RFC_EXPORTING, RFCTYPE_INT, 4, 0, 0, NULL, 0},
    {"ROWS", RFC_TABLES, RFCTYPE_ITAB, ROW_LENGTH, 0, 1, NULL, 0},
};

/* The count is taken from the array size, so a row added to echoParameters is picked up here. */
static const RfcFunctionInterface echoInterface = {
    echoParameters, sizeof echoParameters / sizeof echoParameters[0], NULL, 0};

void echoInstall(void) {
    static const struct {
        const char *name;
        RfcServerFunction function;
    } functions[] = {
        {"ECHO", echo},    {"RAISE", raiseException}, {"BOOK", book}, {"GET_TOTAL", getTotal},
        {"HOLD", hold},    {"RELEASE", release},      {"HELD", held}, {"ABORT", abortCall},
        {"EXIT", exitNow},
    };
    for (size_t i = 0; i < sizeof functions / sizeof functions[0]; ++i) {
        RfcInstallFunction(functions[i].name, functions[i].function, "");
    }
    RfcInstallTransactionControl(checkTid, commitTid, rollbackTid, confirmTid);
    RfcInstallInterface("ECHO", &echoInterface);
}

static void *serveConnection(void *argument) {
    /* The handle travels through the thread argument as an integer cast to a pointer and back. */
    const RfcHandle h = (RfcHandle)(size_t)argument;
    int code = 0;
    /* Ends at the first nonzero code from either the wait or the dispatch, then closes the handle. */
    while (code == 0) {
        code = RfcWaitForRequest(h, -1);
        if (code == 0) code = RfcDispatch(h);
    }
    RfcClose(h);
    return NULL;
}

int echoServe(char **argv) {
    for (;;) {
        const RfcHandle h = RfcAccept(argv);
        if (h == 0) {
            RfcErrorInfo info;
            RfcLastErrorEx(&info);
            /* RFC_TIMEOUT means the accept wait ran out, a normal end with exit code 0; any other
               error is printed and gives 1. */
            if (strcmp(info.key, "RFC_TIMEOUT") == 0) return 0;
            fprintf(stderr, "%s: %s: %s\n", argv[0], info.key, info.message);
            return 1;
        }
        pthread_t thread;
        /* When no thread can be started the connection is closed and accepting goes on; a started
           thread is detached, so it is never joined. */
        if (pthread_create(&thread, NULL, serveConnection, (void *)(size_t)h) != 0) {
            RfcClose(h);
            continue;
        }
        pthread_detach(thread);
    }
}
