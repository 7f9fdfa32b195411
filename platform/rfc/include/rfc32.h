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

typedef unsigned int RfcHandle;         /* 0: none */
typedef unsigned int RfcTypeHandle;     /* installed structure type; 0: none */
typedef struct RfcItab *RfcItabHandle;  /* internal table; NULL: none */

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
    char destination[64];     /* DEST of the client's connect string */
    char ownHost[64];         /* this machine */
    char partnerHost[64];     /* the partner's machine, as it told */
    char partnerAddress[48];  /* "address:port" of the partner's socket */
    char client[4];           /* CLIENT of the client's connect string */
    char user[32];            /* USER of the client's connect string */
    char language[4];         /* LANG of the client's connect string */
    char ownCodePage[8];
    char partnerCodePage[8];
    char role[4];             /* "C" for a client connection, "S" for a server connection */
    char program[64];         /* this program */
    char partnerProgram[64];  /* the partner's program */
    char trace[4];            /* "0" or the trace level set with RfcSetTrace */
    char protocolVersion[4];  /* the wire protocol's version */
    char reserved[118];
} RfcAttributes;

typedef int (*RfcServerFunction)(RfcHandle handle);
typedef int (*RfcTransactionCallback)(const char *tid); /* check, commit, rollback */
typedef void (*RfcTransactionConfirm)(const char *tid);

/* ---- library, errors ---------------------------------------------------- */

/* Prepares the library for use; may be called more than once. */
RFC32_API void RfcInit(void);
/* Names the programs a partner may ask this side to start; NULL names none. */
RFC32_API void RfcAllowStartProgram(const char *programs);
/* Copies the calling thread's last error into *info (group 0 and empty texts when there is
   none); returns 0, or 1 when info is NULL. */
RFC32_API int RfcLastErrorEx(RfcErrorInfo *info);

/* ---- client connections and calls --------------------------------------- */

/* Opens a client connection to a server connection of this layer (RfcAccept) over TCP on a
   loopback address. The connect string is a list of KEY=value items separated by blanks:
     HOST      numeric loopback address or "localhost" (default 127.0.0.1); others are refused
     PORT      the server's port (required)
     DEST, USER, CLIENT, LANG   who calls; the server reads them with RfcGetAttributes
     CODEPAGE  four digits (default 1100)
     MAXFRAME  largest frame sent or accepted, in bytes (default 256 MiB)
     TIMEOUT   seconds to wait for a reply, after which the connection counts as broken
               (default: no limit)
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
RFC32_API int RfcCreateTransID(RfcHandle h, char tid[25]);
RFC32_API int RfcConfirmTransID(RfcHandle h, const char *tid);
RFC32_API int RfcListen(RfcHandle h);
RFC32_API int RfcSetCodePage(RfcHandle h, const char *codePage);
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
   Accepts with the same host, port and file share one listening socket, kept for the life of
   the process, so several threads can serve one port. Returns the handle, or 0. */
RFC32_API RfcHandle RfcAccept(char **argv);
/* A function installed under this name serves every call of a module installed without a
   function of its own. */
#define RFC_GLOBAL_SERVER_NAME "%%USER_GLOBAL_SERVER"
RFC32_API int RfcInstallFunction(const char *name, RfcServerFunction function,
                                 const char *documentation);
RFC32_API int RfcInstallTransactionControl(RfcTransactionCallback check,
                                           RfcTransactionCallback commit,
                                           RfcTransactionCallback rollback,
                                           RfcTransactionConfirm confirm);
RFC32_API int RfcWaitForRequest(RfcHandle h, int seconds);
RFC32_API int RfcDispatch(RfcHandle h);
RFC32_API int RfcGetName(RfcHandle h, char name[32]);
/* During dispatch: fills the entries from the request by name (a shorter value is padded with
   blanks for character types, zero bytes otherwise; a missing one is left as it is) and
   replaces each table's rows by the request's table of that name. A table entry without an
   internal table gets a new one, which the caller deletes with ItDelete. Receiving sides of
   calls (RfcReceive, RfcCallReceive) fill their entries and tables the same way. */
RFC32_API int RfcGetData(RfcHandle h, RfcParameterEntry *importing, RfcTableEntry *tables);
RFC32_API int RfcSendData(RfcHandle h, RfcParameterEntry *exporting, RfcTableEntry *tables);
RFC32_API int RfcRaise(RfcHandle h, const char *exception);
RFC32_API int RfcRaiseTables(RfcHandle h, const char *exception, RfcTableEntry *tables);
RFC32_API int RfcGetAttributes(RfcHandle h, void *attributes /* 554 bytes */);

#ifdef __cplusplus
}
#endif

#endif /* RFC32_H */
