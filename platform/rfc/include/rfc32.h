/*
 * RFC library layer (librfc32.so): connections, calls, transactions, internal tables, structure
 * types and the server side of the remote function call protocol.
 *
 * Return codes of the int functions: 0 success, 1 failure, 2 the called module raised an ABAP
 * exception, 3 the connection is broken, 6 the partner closed it, 7 nothing arrived within the
 * wait. A failing function records its error texts as the calling thread's last error, which
 * RfcLastErrorEx reads.
 *
 * Lengths, counts, types and handles are 32-bit unsigned; pointers are pointer-sized.
 */
#ifndef RFC32_H
#define RFC32_H

#if defined(__GNUC__)
#define RFC32_API __attribute__((visibility("default")))
#else
#define RFC32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int RfcHandle;        /* 0: none */
typedef unsigned int RfcTypeHandle;    /* installed structure type; 0: none */
typedef struct RfcItab *RfcItabHandle; /* internal table; NULL: none */

/* RFC type numbers of parameters and fields. */
enum {
    RFCTYPE_CHAR = 0,
    RFCTYPE_DATE = 1,
    RFCTYPE_BCD = 2,
    RFCTYPE_TIME = 3,
    RFCTYPE_BYTE = 4,
    RFCTYPE_ITAB = 5,
    RFCTYPE_NUM = 6,
    RFCTYPE_FLOAT = 7,
    RFCTYPE_INT = 8,
    RFCTYPE_INT2 = 9,
    RFCTYPE_INT1 = 10,
    RFCTYPE_DATE_1 = 12,
    RFCTYPE_DATE_2 = 13,
    RFCTYPE_NULL = 14,
    RFCTYPE_WIDE_2 = 15,
    RFCTYPE_WIDE_4 = 16,
    RFCTYPE_STRUCTURE = 17,
    RFCTYPE_ABAP4OBJECT = 18,
    RFCTYPE_IUNKNOWN = 19,
    RFCTYPE_WSTRING = 20,
    RFCTYPE_SAPAUTOMATION = 21,
    RFCTYPE_STUB = 22,
    RFCTYPE_WIRE_OBJECT = 23
};

/* Extended error information: texts are zero-terminated within their fields. */
typedef struct RfcErrorInfo {
    int group;
    char key[33];
    char message[513];
} RfcErrorInfo;

/* A scalar parameter; arrays of them are read up to the first entry whose name is NULL. */
typedef struct RfcParameterEntry {
    char *name;
    unsigned nameLength;
    unsigned type;
    unsigned length;
    void *value;
} RfcParameterEntry;

/* A table parameter; also the descriptor block of the bridge's table record. */
typedef struct RfcTableEntry {
    char *name;
    unsigned nameLength;
    RfcTypeHandle type;
    unsigned rowLength;
    RfcItabHandle itab;
    unsigned mode;
    unsigned newTable;
} RfcTableEntry;

/* One element of a structure type. */
typedef struct RfcFieldDescriptor {
    char *name;
    unsigned type;
    unsigned length;
    unsigned decimals;
    unsigned offset;
} RfcFieldDescriptor;

/* What RfcGetAttributes tells about a connection: 554 bytes, every text zero-terminated within
   its field (an unknown one is empty). */
typedef struct RfcAttributes {
    char destination[64];    /* DEST of the client's connect string */
    char ownHost[64];        /* this machine */
    char partnerHost[64];    /* the partner's machine, as it told */
    char partnerAddress[48]; /* "address:port" of the partner's socket */
    char client[4];          /* CLIENT of the client's connect string */
    char user[32];           /* USER of the client's connect string */
    char language[4];        /* LANG of the client's connect string */
    char ownCodePage[8];
    char partnerCodePage[8];
    char role[4];            /* "C" for a client connection, "S" for a server connection */
    char program[64];        /* this program */
    char partnerProgram[64]; /* the partner's program */
    char trace[4];           /* "0" or the trace level set with RfcSetTrace */
    char protocolVersion[4]; /* the wire protocol's version */
    char reserved[118];
} RfcAttributes;

/* A function's interface: what its callers send and receive, by name. */
enum {
    RFC_IMPORTING = 0, /* sent by the caller */
    RFC_EXPORTING = 1, /* sent back to the caller */
    RFC_CHANGING = 2,  /* both */
    RFC_TABLES = 3     /* a table (type RFCTYPE_ITAB, length its row length) */
};
typedef struct RfcInterfaceParameter {
    const char *name; /* 1 to 64 characters */
    unsigned direction;
    unsigned type;     /* RFCTYPE_...: a scalar, RFCTYPE_STRUCTURE or, for tables, RFCTYPE_ITAB */
    unsigned length;   /* bytes of the value, the structure or the table's row */
    unsigned decimals; /* of a packed number */
    unsigned optional; /* 1: the caller may leave it out */
    /* A structure's fields, or a table row's (none for an unstructured row): flat scalars,
       each inside `length` */
    const RfcFieldDescriptor *fields;
    unsigned fieldCount;
} RfcInterfaceParameter;
typedef struct RfcFunctionInterface {
    const RfcInterfaceParameter *parameters;
    unsigned parameterCount;
    const char *const *exceptions; /* the ABAP exception keys it may raise */
    unsigned exceptionCount;
} RfcFunctionInterface;

/* One call of a unit (RfcSendUnit): the function and what it is sent. */
typedef struct RfcUnitCall {
    const char *function;
    RfcParameterEntry *exporting;
    RfcTableEntry *tables;
} RfcUnitCall;

/* One call of RfcIndirectCalls: what RfcIndirectCallEx takes, then what it returned for it. */
typedef struct RfcIndirectCallEntry {
    const char *function;
    RfcParameterEntry *exporting;
    RfcTableEntry *tables;
    const char *tid;
    int result;         /* set by RfcIndirectCalls: RfcIndirectCallEx's code for the call */
    RfcErrorInfo error; /* and, when it is not 0, its group, key and message */
} RfcIndirectCallEntry;

/* The unit a server connection is serving (RfcGetUnit); texts zero-terminated. */
typedef struct RfcUnitInfo {
    char queue[65];              /* "" for a unit in no queue */
    unsigned long long sequence; /* the unit's place in its queue, as the client numbered it */
    unsigned call;               /* the call dispatched now or last, counted from 1 */
    unsigned calls;              /* how many calls the unit holds */
    char function[31];           /* the function of `call` */
    unsigned failedCall;         /* the call that failed, counted from 1; 0 while none has */
    char key[33];                /* once a call failed: its exception or failure key */
    char message[513];           /* and its message */
} RfcUnitInfo;

typedef int (*RfcServerFunction)(RfcHandle handle);
/* check: 0 runs the transaction, above 0 it ran before (answered OK without running), below 0
   it cannot be told (the call fails, the client may send it again). commit: 0 when recorded;
   otherwise the work is rolled back and the call fails. */
typedef int (*RfcTransactionCallback)(const char *tid); /* check, commit, rollback */
typedef void (*RfcTransactionConfirm)(const char *tid);
/* 0 when every commit the calling thread's commit callback recorded so far is durable. */
typedef int (*RfcTransactionBarrier)(void);

/* ---- library, errors ---------------------------------------------------- */

/* Prepares the library for use; may be called more than once. */
RFC32_API void RfcInit(void);
/* Names the programs a partner may ask this side to start; NULL names none. */
RFC32_API void RfcAllowStartProgram(const char *programs);
/* Where the layer's trace lines (RfcSetTrace) and its log lines (peers a server refused or
   dropped) go: sink(context, line) for each line, without its newline, on the thread that
   writes it, one line at a time. Once RfcSetTraceSink returns, the sink it replaced is no
   longer called, so its context may be freed; hence the sink runs under the layer's trace lock:
   it must not call RfcSetTraceSink itself, and RfcSetTraceSink must not be called while holding
   a lock the sink takes. NULL restores the default, standard error. Lines never carry passwords
   or logon data. */
typedef void (*RfcTraceSink)(void *context, const char *line);
RFC32_API void RfcSetTraceSink(RfcTraceSink sink, void *context);
/* Copies the calling thread's last error into *info (group 0 and empty texts when there is
   none); returns 0, or 1 when info is NULL. */
RFC32_API int RfcLastErrorEx(RfcErrorInfo *info);

/* ---- client connections and calls --------------------------------------- */

/* Opens a client connection to a server connection of this layer (RfcAccept) over TCP on a
   loopback address. The connect string is a list of KEY=value items separated by blanks:
     HOST      numeric loopback address or "localhost" (default 127.0.0.1); others are refused
     PORT      the server's port (required)
     DEST, USER, CLIENT, LANG   who calls; the server reads them with RfcGetAttributes
     PASSWD    the user's logon secret (no blanks); sent once in the opening exchange, never
               traced, wiped from this side's memory once sent; the server takes it with
               RfcTakeLogonSecret
     CODEPAGE  four digits (default 1100)
     MAXFRAME  largest frame sent or accepted, in bytes (default 256 MiB)
     TIMEOUT   seconds to wait for a reply, after which the connection counts as broken
               (default: no limit)
     READTIMEOUT  seconds for the rest of a frame once it has begun (default 30)
     SENDTIMEOUT  seconds for sending a frame to a server that does not take it (default 30)
   Returns the handle, or 0 with *info (when given) and the last error filled. */
RFC32_API RfcHandle RfcOpenEx(const char *connect, RfcErrorInfo *info);
RFC32_API void RfcClose(RfcHandle h);
RFC32_API void RfcAbort(RfcHandle h, const char *text);
RFC32_API int RfcCall(RfcHandle h, const char *function, RfcParameterEntry *exporting,
                      RfcTableEntry *tables);
RFC32_API int RfcCallReceive(RfcHandle h, const char *function, RfcParameterEntry *exporting,
                             RfcParameterEntry *importing, RfcTableEntry *tables, char **exception);
RFC32_API int RfcReceive(RfcHandle h, RfcParameterEntry *importing, RfcTableEntry *tables,
                         char **exception);
RFC32_API int RfcIndirectCallEx(RfcHandle h, const char *function, RfcParameterEntry *exporting,
                                RfcTableEntry *tables, const char *tid);
/* Sends a unit: `count` calls (1 to 1000) that the server runs in order under the transaction
   ID `tid` (1 to 24 characters), all committed together or none, each checked against its
   function's declared interface like a single call; in the queue `queue` (1 to 64 printable
   characters without blanks; NULL or "" for none) at place `sequence`. Returns 0 when the
   unit is committed (or was before, under this ID: it is not run again); confirm it then with
   RfcConfirmTransID. On 2 (a call raised an ABAP exception) or 1 (a call was refused or
   failed, or the unit was not run) the last error holds the key and message, nothing of the
   unit is committed, and *failedCall (when given) names the failed call, counted from 1, or 0
   when the unit failed as a whole. A server that serves queues may refuse a unit whose queue
   was stopped by an earlier unit's failure with the exception QUEUE_STOPPED. Fails with
   RFC_NOT_SUPPORTED, without sending anything, when the server does not take units. */
RFC32_API int RfcSendUnit(RfcHandle h, const char *tid, const char *queue,
                          unsigned long long sequence, const RfcUnitCall *calls, unsigned count,
                          unsigned *failedCall);
/* Several transactional calls in one round trip: `count` calls (1 to 64), each as
   RfcIndirectCallEx would send it, written back to back, then their answers read in order.
   Every entry is checked first, as RfcIndirectCallEx checks it; one it refuses is not sent and
   holds its refusal, the others go. Returns 0 once every entry holds its outcome in `result`
   and `error`: 0 committed (or committed before, under its ID; confirm it then), 1 or 2 with
   the key and message as RfcIndirectCallEx leaves them. A connection that fails while the
   answers are read fails the whole call (code 3 or 6, the last error saying why): the entries
   whose answers were not read hold that code, their outcome unknown, and the caller sends
   those transactions again, which the server answers as done or runs. The bound keeps the
   unread answers of a batch, each a status and two short texts, well within the sockets'
   buffers, so that neither side blocks writing while the other writes too (an ABAP exception
   raised with tables in a transactional call makes its answer longer). */
RFC32_API int RfcIndirectCalls(RfcHandle h, RfcIndirectCallEntry *calls, unsigned count);
RFC32_API int RfcCreateTransID(RfcHandle h, char tid[25]);
RFC32_API int RfcConfirmTransID(RfcHandle h, const char *tid);
/* Confirms `count` transaction IDs (1 to 64) in one round trip, as RfcConfirmTransID would
   each; every ID is checked before anything is sent. A connection failure fails the whole call;
   confirming again is harmless. */
RFC32_API int RfcConfirmTransIDs(RfcHandle h, const char *const *tids, unsigned count);
RFC32_API int RfcListen(RfcHandle h);
RFC32_API int RfcSetCodePage(RfcHandle h, const char *codePage);
/* Asks the server for the interface of `function` and hands it out in *interface, to be freed
   with RfcFreeInterface. Fails (code 1) with RFC_NOT_SUPPORTED, without sending anything, when
   the server does not offer interfaces; with FUNCTION_NOT_FOUND when it does not serve the
   function; with RFC_NO_INTERFACE when it serves it without a declared interface. */
RFC32_API int RfcGetInterface(RfcHandle h, const char *function, RfcFunctionInterface **interface);
RFC32_API void RfcFreeInterface(RfcFunctionInterface *interface);
RFC32_API void RfcSetTrace(RfcHandle h, int level);

/* Transaction bracket: area is a 132-byte block the caller reserves and the library owns. */
RFC32_API int RfcTxStart(RfcHandle h, int a, int b, void *area, RfcErrorInfo *info);
RFC32_API int RfcTxCommit(RfcHandle h, int a, int b, void *area, RfcErrorInfo *info);
RFC32_API int RfcTxPrepareToCommit(RfcHandle h, int a, int b, void *area, RfcErrorInfo *info);
RFC32_API int RfcTxAbort(RfcHandle h, int a, int b, void *area, RfcErrorInfo *info);

/* ---- structure types and internal tables (lines count from 1) ------------ */

RFC32_API int RfcInstallStructure(const char *name, RfcFieldDescriptor *fields, unsigned count,
                                  RfcTypeHandle *typeHandle);

RFC32_API RfcItabHandle ItCreate(const char *name, unsigned rowLength, unsigned occurs,
                                 unsigned memory);
RFC32_API void ItDelete(RfcItabHandle t);
RFC32_API int ItFree(RfcItabHandle t);
RFC32_API unsigned ItFill(RfcItabHandle t);
RFC32_API void *ItAppLine(RfcItabHandle t);
RFC32_API void *ItInsLine(RfcItabHandle t, unsigned line);
RFC32_API int ItDelLine(RfcItabHandle t, unsigned line);
RFC32_API void *ItGetLine(RfcItabHandle t, unsigned line);
RFC32_API int ItCpyLine(RfcItabHandle t, unsigned line, void *destination);
RFC32_API int ItPutLine(RfcItabHandle t, unsigned line, const void *source);

/* ---- server side --------------------------------------------------------- */

/* Accepts one client connection. argv[0] names the program; then, each as one argument:
     -h<host>     loopback address to listen on (default 127.0.0.1)
     -p<port>     port to listen on; 0 (the default) takes a free one
     -f<file>     writes the bound port to the file (through a temporary name) before waiting
     -t<seconds>  waits at most this long for a client (code 7 in the last error; default:
                  no limit)
     -m<bytes>    largest frame sent or accepted (default 256 MiB)
     -n<name>     program name told to clients
     -x<seconds>  how long a call waits whose transaction ID is still running on another
                  connection before it fails with RFC_TRANSACTION_RUNNING (default 30)
     -i<seconds>  how long a new client has to send its hello (default 10)
     -r<seconds>  how long the rest of a frame may take once it has begun (default 30)
     -w<seconds>  how long sending a frame may take to a client that does not read (default 30)
     -l<seconds>  how long a connection may go without a request before RfcWaitForRequest
                  closes it (code 3, RFC_IDLE; default: no limit)
     -c<count>    connections held at once, introducing, waiting or served (default 256);
                  further clients are closed at once and logged through the trace sink
   Accepts with the same host, port and file share one listening socket, kept for the life of
   the process, so several threads can serve one port. Its own thread accepts clients and takes
   their hellos (at most 4 KiB each), with the settings of the latest RfcAccept; RfcAccept
   hands out introduced connections only. Returns the handle, or 0. */
RFC32_API RfcHandle RfcAccept(char **argv);
/* The name under which a function serves every installed name that has no function of its
   own. */
#define RFC_GLOBAL_SERVER_NAME "%%USER_GLOBAL_SERVER"
RFC32_API int RfcInstallFunction(const char *name, RfcServerFunction function,
                                 const char *documentation);
/* Declares the interface of a function this process serves (installed before or after), so
   that clients can ask for it; the texts are copied. From then on every call of the function is
   checked against it before the function runs, and refused (RFC_INVALID_CALL, the message
   naming the function, the parameter and the reason) when it sends a parameter or table the
   interface does not have, a value of another type or longer than declared, a NUM with other
   than digits, an impossible DATE or TIME, a packed number with a bad digit or sign, a table
   with other rows, or leaves out a required importing parameter. An exception the interface
   does not declare cannot be raised (see RfcRaiseText). NULL removes the interface.
   Fails with RFC_INVALID_INTERFACE, naming the reason, for one that cannot be sent. */
RFC32_API int RfcInstallInterface(const char *function, const RfcFunctionInterface *interface);
RFC32_API int RfcInstallTransactionControl(RfcTransactionCallback check,
                                           RfcTransactionCallback commit,
                                           RfcTransactionCallback rollback,
                                           RfcTransactionConfirm confirm);
/* Lets a commit callback return before its commit is durable: the barrier makes durable, at
   once, every commit the calling thread recorded. Once one is installed (NULL removes it),
   RfcDispatch calls it, on the dispatching thread, before any answer to a transactional request
   (a call with a transaction ID, or a unit) is sent, whatever the answer says. While a further
   complete request is already buffered on the connection, such an answer is held and that
   request served in the same RfcDispatch, up to 64 answers; the barrier is called once for all
   held answers when no further complete request is buffered, when 64 are held, or before a
   request that is not transactional is served. On 0 the held answers go out in one write;
   otherwise none is sent, the connection is closed (code 3, RFC_BARRIER_FAILED, logged through
   the trace sink) and the transactions behind them are forgotten, so that a resend asks the
   check callback again. Until their answers are sent, a resend of those transactions on
   another connection waits as for a running one. Without a barrier every answer is sent as
   soon as it is made. */
RFC32_API int RfcInstallTransactionBarrier(RfcTransactionBarrier barrier);
RFC32_API int RfcWaitForRequest(RfcHandle h, int seconds);
RFC32_API int RfcDispatch(RfcHandle h);
/* RfcDispatch in two halves, for a server that runs its functions outside the layer's
   callback. RfcReceiveCall reads and serves the next request as RfcDispatch does, except a call
   without a transaction ID that the global server function would serve: that one is left open,
   its name copied into `function` (otherwise left empty), and is served with RfcGetData,
   RfcSendData and the raise calls as inside a dispatch, until RfcAnswerCall sends its reply.
   `result` is what a server function would return: other than 0, a call that raised nothing
   fails with RFC_SERVER_FAILURE. While a call is open, RfcDispatch and RfcReceiveCall fail
   (RFC_CALL_OPEN). Both return what RfcDispatch returns. */
RFC32_API int RfcReceiveCall(RfcHandle h, char function[32]);
RFC32_API int RfcAnswerCall(RfcHandle h, int result);
RFC32_API int RfcGetName(RfcHandle h, char name[32]);
/* During dispatch: fills the entries from the request by name (a shorter value is padded with
   blanks for character types, zero bytes otherwise; a missing one is left as it is) and
   replaces each table's rows by the request's table of that name. A table entry without an
   internal table gets a new one, which the caller deletes with ItDelete. Receiving sides of
   calls (RfcReceive, RfcCallReceive) fill their entries and tables the same way. A table of
   64 KiB of rows or more is filled in place straight from the connection, and left empty when
   the connection fails before all its rows are in; a request's such table is handed over to
   the first table that RfcGetData fills from it, so a later RfcGetData of the same request
   fails for it (RFC_TABLE). */
RFC32_API int RfcGetData(RfcHandle h, RfcParameterEntry *importing, RfcTableEntry *tables);
RFC32_API int RfcSendData(RfcHandle h, RfcParameterEntry *exporting, RfcTableEntry *tables);
RFC32_API int RfcRaise(RfcHandle h, const char *exception);
RFC32_API int RfcRaiseTables(RfcHandle h, const char *exception, RfcTableEntry *tables);
/* As RfcRaiseTables, the caller receiving `message` (cut to 512 bytes; NULL: "function module
   F raised exception E"). SYSTEM_FAILURE may always be raised; another exception that the
   function's interface does not declare fails (code 1, RFC_UNDECLARED_EXCEPTION) and reaches
   the caller as SYSTEM_FAILURE, its message saying which exception the module raised. */
RFC32_API int RfcRaiseText(RfcHandle h, const char *exception, const char *message,
                           RfcTableEntry *tables);
/* While a server connection serves a unit (RfcSendUnit): in the dispatch of each of its calls
   and in the transaction callbacks it makes (check, commit, rollback), fills *info. The unit
   runs as one transaction: check once, each call dispatched in order to its installed function
   as a single call is, then commit; or rollback from the first call that fails. Fails with
   RFC_NO_UNIT when the request is not a unit. */
RFC32_API int RfcGetUnit(RfcHandle h, RfcUnitInfo *info);
RFC32_API int RfcGetAttributes(RfcHandle h, void *attributes /* 554 bytes */);
/* The logon secret a client told in PASSWD, once: copied zero-terminated into secret (size
   bytes), and the connection's own copy wiped. Returns its length, 0 when the client told
   none or it was taken before, -1 for a handle that is no server connection or a buffer too
   small (the connection's copy is wiped then too). Never traced. */
RFC32_API int RfcTakeLogonSecret(RfcHandle h, char *secret, unsigned size);

#ifdef __cplusplus
}
#endif

#endif /* RFC32_H */
