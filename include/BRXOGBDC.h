/*
 * BRXOGBDC: OAG business object documents (BODs) for C programs.
 *
 * A BOD object is stateless: every operation calls a static method of the Java class
 * com.tarvik.zyrel.adapters.tuk.kfs.VEXOOGBDJ, or a method of one of the kit's Java segment
 * classes, on the document named by a document handle (BRXCSRC, made by BRXXMLIC) or on a BOD
 * given as text. Data segments cross as the plain C records below.
 *
 *   BRXOGBDC *bod = BRXOGBDC_create(NULL);
 *   BRXOGAmount *price = bod->createAMOUNTFromValue("EXTENDED", "T", "-12.34", "USD", "D");
 *   bod->addAMOUNT(bod, doc, price, 0);          // doc: a BRXCSRC document handle
 *   bod->deleteAMOUNT(price);
 *   BRXOGAmount *read = bod->getAMOUNT(bod, doc);
 *   char *text = bod->getAMOUNTValue(read);      // "-12.34", caller frees with free()
 *   free(text);
 *   bod->deleteAMOUNT(read);
 *   bod->BRXOGBDC_delete(bod);
 *
 * Rules shared by all operations:
 * - obj is the BOD object; an object is used on the thread that created it. The record
 *   functions (create..., delete..., get...Value) take no BOD object and call no Java.
 * - Strings are NUL-terminated standard UTF-8, both ways. A text that is not UTF-8 (a stray
 *   continuation byte, an overlong form, a lone surrogate, a truncated sequence, a byte F5 to
 *   FF, a code point above U+10FFFF) is refused before Java sees it: the operation returns its
 *   failure value and leaves one error record with the code "CIF2001" that names the parameter
 *   and the byte offset. The six-byte surrogate pairs that older callers pass for characters
 *   beyond U+FFFF are still taken. In results such characters come as four-byte sequences, and
 *   a lone surrogate or a NUL inside a Java string as U+FFFD.
 * - Every string and record an operation returns is new and belongs to the caller: strings
 *   are freed with free(), records with the delete function of their type, which frees
 *   exactly what the record holds. The record of a refused field names it, e.g. "parameter 3,
 *   field uom", or "parameter 3, field sender->component" in a control area.
 * - Add and set operations end in one variable argument, the int fMoveCursor, which callers
 *   always pass: 1 adds or sets through the generic VEXOOGBDJ.addSegment / setSegment (which
 *   also moves the document's cursor), any other value through the segment's own method.
 *   They return 1 when Java answered true, 0 when it answered false, -1 on failure.
 * - NULL for a required argument (a document handle without record counts as NULL) gives the
 *   failure value without calling Java and without an error record. Every Java failure leaves
 * exactly one error record with the code "CIF2001" in the object's kit runtime (see brx_runtime.h),
 * except a read whose field getters fail: each failing getter leaves one record and its field NULL,
 * and the record is still returned.
 */
#ifndef BRXOGBDC_H
#define BRXOGBDC_H

#include "brx_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Segment records ----------------------------------------------------
 * Every field is a heap copy of a NUL-terminated text, or NULL. Numbers are held as OAG holds
 * them: value is the digits without sign or decimal separator, numOfDec the count of decimal
 * places among them, sign "+" or "-"; -12.34 is value "1234", numOfDec "2", sign "-". */

/* An amount of money (Java VEXOOGSegAmount). */
typedef struct BRXOGAmount {
    char *qualifier; /* OAG qualifier of the amount */
    char *type;      /* OAG type */
    char *value;     /* digits of the amount */
    char *numOfDec;  /* decimal places among the digits */
    char *sign;      /* sign of the amount */
    char *currency;  /* currency */
    char *drCr;      /* debit or credit indicator */
} BRXOGAmount;

/* An operating amount: a price per quantity of a unit of measure (Java VEXOOGSegOperAmt). */
typedef struct BRXOGOperAmt {
    char *qualifier;   /* OAG qualifier */
    char *type;        /* OAG type */
    char *value;       /* digits of the amount */
    char *numOfDec;    /* decimal places of value */
    char *sign;        /* sign of value */
    char *currency;    /* currency */
    char *uomValue;    /* digits of the quantity the amount refers to; it has no sign */
    char *uomNumOfDec; /* decimal places of uomValue */
    char *uom;         /* unit of measure */
} BRXOGOperAmt;

/* A quantity (Java VEXOOGSegQuantity). */
typedef struct BRXOGQuantity {
    char *qualifier; /* OAG qualifier */
    char *value;     /* digits of the quantity */
    char *numOfDec;  /* decimal places */
    char *sign;      /* sign */
    char *uom;       /* unit of measure */
} BRXOGQuantity;

/* A temperature (Java VEXOOGSegTemprature, spelled so throughout the kit). */
typedef struct BRXOGTemprature {
    char *qualifier; /* OAG qualifier */
    char *type;      /* OAG type */
    char *value;     /* digits of the temperature */
    char *numOfDec;  /* decimal places */
    char *sign;      /* sign */
} BRXOGTemprature;

/* A date and time (Java VEXOOGSegDatetime). */
typedef struct BRXOGDatetime {
    char *qualifier; /* what the date-time stands for, e.g. "CREATION" */
    char *year;      /* four digits */
    char *month;     /* two digits */
    char *day;       /* two digits */
    char *hour;      /* two digits, 00 to 23 */
    char *minute;    /* two digits */
    char *second;    /* two digits */
    char *subsecond; /* four digits */
    char *timezone;  /* offset from UTC, e.g. "+0100" */
} BRXOGDatetime;

/* The sender of a BOD (Java VEXOOGSegSender). */
typedef struct BRXOGSender {
    char *logicalId;    /* logical identifier of the sending system */
    char *component;    /* sending component */
    char *task;         /* sending task; may be NULL */
    char *referenceId;  /* the sender's reference for this BOD */
    char *confirmation; /* confirmation wanted: "0" never, "1" on error, "2" always */
    char *language;     /* language of the texts */
    char *codepage;     /* character set; may be NULL */
    char *authId;       /* authorisation identifier; may be NULL */
} BRXOGSender;

/* The business service request: what the BOD asks for (Java VEXOOGSegBSR). */
typedef struct BRXOGBSR {
    char *verb;     /* e.g. "PROCESS" */
    char *noun;     /* e.g. "PO" */
    char *revision; /* e.g. "006" */
} BRXOGBSR;

/* The control area of a BOD (Java VEXOOGSegCntrolarea): three records it owns. */
typedef struct BRXOGCntrolarea {
    BRXOGBSR *bsr;           /* what is asked for */
    BRXOGSender *sender;     /* who asks */
    BRXOGDatetime *datetime; /* when */
} BRXOGCntrolarea;

/* ---- The BOD object ------------------------------------------------------ */

typedef struct BRXOGBDC BRXOGBDC;

struct BRXOGBDC {
    /* Header: owned by the library, not to be changed by callers. */
    void *record;          /* the process-wide table of Java method identifiers */
    int *fmrtInternalFlag; /* 1 when the library made fmrt for this object and deletes it */
    JNIEnv *env;           /* JNI environment of the creating thread; every call goes through it */
    BRXRT fmrt;            /* kit runtime receiving the object's error records */

    /* Frees the object and, when owned, its runtime; records and strings it returned stay
       valid. NULL is ignored. */
    void (*BRXOGBDC_delete)(BRXOGBDC *obj);

    /* Add operations: build the Java segment from the record (which stays the caller's; its
       fields reach the Java constructor in field order, NULL as null) and add it below doc's
       cursor. 1 added, 0 Java declined, -1 for a NULL argument or a Java failure (one record).
       The variable argument is the int fMoveCursor (1: through addSegment, moving the cursor). */
    /* Adds an amount; traces fMoveCursor from debug level 1. */
    int (*addAMOUNT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGAmount *amount, ...);
    /* Adds a business service request. */
    int (*addBSR)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGBSR *bsr, ...);
    /* Adds a BSR made of the three texts, none NULL, without fMoveCursor; 1, 0 or -1. */
    int (*addBSRWithFields)(BRXOGBDC *obj, BRXCSRC doc, const char *verb, const char *noun,
                            const char *revision);
    /* Adds a control area (-1 also when one of its three records is NULL) and prints
       "BRXOGBDC::addCNTROLAREA:1<r>" with its result r at every debug level. */
    int (*addCNTROLAREA)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGCntrolarea *area, ...);
    /* Adds a date-time. */
    int (*addDATETIME)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGDatetime *datetime, ...);
    /* Adds an operating amount. */
    int (*addOPERAMT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGOperAmt *operamt, ...);
    /* Adds a quantity. */
    int (*addQUANTITY)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGQuantity *quantity, ...);
    /* Adds a sender. */
    int (*addSENDER)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGSender *sender, ...);
    /* Adds a temperature. */
    int (*addTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGTemprature *temprature, ...);

    /* Queries on a BOD given as text return a new string the caller frees, or NULL for a NULL
       argument, a Java null (no record) or a Java failure (one record). */
    /* The status level of a confirmation BOD. */
    char *(*getCnfDDAStatusLvl)(BRXOGBDC *obj, const char *bod);
    /* The confirmation the sender asks for (0 none, 1 on error, 2 always); 0 also for a NULL
       argument or a Java failure. */
    int (*getConfirmation)(BRXOGBDC *obj, const char *bod);
    /* The date-time formatted by the Java pattern format, a new string the caller frees; NULL
       for a NULL argument or a Java failure. */
    char *(*getFormattedDate)(BRXOGBDC *obj, const BRXOGDatetime *datetime, const char *format);
    /* The sender's logical identifier. */
    char *(*getLogicalId)(BRXOGBDC *obj, const char *bod);
    /* The sender's reference identifier. */
    char *(*getReferenceId)(BRXOGBDC *obj, const char *bod);
    /* Verb and noun, such as "PROCESS_PO". */
    char *(*getVerbNoun)(BRXOGBDC *obj, const char *bod);
    /* Verb, noun and revision, such as "PROCESS_PO_006". */
    char *(*getVerbNounRev)(BRXOGBDC *obj, const char *bod);
    /* An identifier of the BOD that stays the same for the same BOD. */
    char *(*getGUID)(BRXOGBDC *obj, const char *bod);

    /* Readers return a new record of the first such segment at or below doc's cursor, which
       the caller frees with its delete function; NULL for a NULL argument, no such segment (no
       record) or a Java failure (one record). A field whose Java getter throws stays NULL,
       with one error record, and the rest of the record is still filled. */
    /* The first amount. */
    BRXOGAmount *(*getAMOUNT)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first amount of that qualifier and type; NULL at once for a NULL selector. */
    BRXOGAmount *(*getChildAMOUNT)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier,
                                   const char *type);
    /* The first business service request. */
    BRXOGBSR *(*getBSR)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first control area with its three records; NULL also when a part cannot be had. */
    BRXOGCntrolarea *(*getCNTROLAREA)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first date-time. */
    BRXOGDatetime *(*getDATETIME)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first date-time of that qualifier; NULL at once for a NULL selector. */
    BRXOGDatetime *(*getChildDATETIME)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier);
    /* The first operating amount. */
    BRXOGOperAmt *(*getOPERAMT)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first operating amount of that qualifier and type (a NULL selector matches any). */
    BRXOGOperAmt *(*getChildOPERAMT)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier,
                                     const char *type);
    /* The first quantity. */
    BRXOGQuantity *(*getQUANTITY)(BRXOGBDC *obj, BRXCSRC doc);
    /* Moves doc's cursor to the n-th element named str1 with qualifier str2, type str3 and
       index str4 (none NULL): 1 moved, 0 none, -1 for a NULL argument or a Java failure. */
    int (*getSegmentElement)(BRXOGBDC *obj, BRXCSRC doc, const char *str1, const char *str2,
                             const char *str3, const char *str4, int n);
    /* The first quantity of that qualifier (NULL matches any). */
    BRXOGQuantity *(*getChildQUANTITY)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier);
    /* The first sender. */
    BRXOGSender *(*getSENDER)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first temperature. */
    BRXOGTemprature *(*getTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc);
    /* The first temperature of that qualifier and type (a NULL selector matches any). */
    BRXOGTemprature *(*getChildTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier,
                                           const char *type);

    /* 1 when the confirmation BOD's status level is an error, 0 when not, -1 for a NULL
       argument or a Java failure. */
    int (*isCnfDDAStatusLvlError)(BRXOGBDC *obj, const char *bod);
    /* 1 when the text is an OAG BOD, 0 when not, for a NULL argument or a Java failure. */
    int (*isOAGBOD)(BRXOGBDC *obj, const char *bod);
    /* The BOD text with the sender's confirmation changed, a new string the caller frees;
       NULL for a NULL argument or a Java failure. */
    char *(*setConfirmation)(BRXOGBDC *obj, const char *bod, const char *confirmation);
    /* The BOD text with the sender's logical identifier changed; NULL as setConfirmation. */
    char *(*setLogicalId)(BRXOGBDC *obj, const char *bod, const char *logicalId);

    /* Set operations replace the segment at or below doc's cursor that has the record's
       identifying values (the record stays the caller's): 1 set, 0 nothing to set, -1 for a
       NULL argument or a Java failure (one record). fMoveCursor 1: through setSegment, moving
       the cursor. */
    /* Sets an amount. */
    int (*setAMOUNT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGAmount *amount, ...);
    /* Sets the business service request. */
    int (*setBSR)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGBSR *bsr, ...);
    /* Sets the control area (-1 also when one of its three records is NULL); prints nothing. */
    int (*setCNTROLAREA)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGCntrolarea *area, ...);
    /* Sets a date-time. */
    int (*setDATETIME)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGDatetime *datetime, ...);
    /* Sets an operating amount. */
    int (*setOPERAMT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGOperAmt *operamt, ...);
    /* Sets a quantity. */
    int (*setQUANTITY)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGQuantity *quantity, ...);
    /* Sets the sender. */
    int (*setSENDER)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGSender *sender, ...);
    /* Sets a temperature. */
    int (*setTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGTemprature *temprature, ...);

    /* Record functions take no BOD object and call no Java. A constructor copies its texts
       (it never keeps the caller's pointers) and returns a new record the caller frees with the
       matching delete function, or NULL, allocating nothing, when a required text is NULL or
       memory is short. A value function returns a new text the caller frees, such as "-12.34",
       or NULL when the record, its value, numOfDec or sign is NULL, numOfDec is below 0 or
       above 1000, or memory is short. A delete function frees the record and everything it
       holds; NULL is ignored. */
    /* An amount from its seven texts, all required. */
    BRXOGAmount *(*createAMOUNT)(const char *qualifier, const char *type, const char *value,
                                 const char *numOfDec, const char *sign, const char *currency,
                                 const char *drCr);
    /* An amount from a signed decimal text such as "-12.34" (a comma separates when there is
       no point); all required. */
    BRXOGAmount *(*createAMOUNTFromValue)(const char *qualifier, const char *type,
                                          const char *value, const char *currency,
                                          const char *drCr);
    /* The amount as a signed decimal text. */
    char *(*getAMOUNTValue)(const BRXOGAmount *amount);
    /* Frees an amount. */
    void (*deleteAMOUNT)(BRXOGAmount *amount);
    /* A date-time; all required but second (NULL gives "00") and subsecond (NULL gives "0000"). */
    BRXOGDatetime *(*createDATETIME)(const char *qualifier, const char *year, const char *month,
                                     const char *day, const char *hour, const char *minute,
                                     const char *second, const char *subsecond,
                                     const char *timezone);
    /* A new date-time record of the current time (Java VEXOOGSegDatetime.setToCurrentTime);
       NULL for a NULL argument or a Java failure (one record). */
    BRXOGDatetime *(*BRXDTTMC_createCurrent)(BRXOGBDC *obj, const char *qualifier);
    /* A new date-time record made by Java VEXOOGSegDatetime.createDatetime from qualifier str1,
       text str2 and pattern str3, none NULL; NULL as BRXDTTMC_createCurrent. */
    BRXOGDatetime *(*BRXDTTMC_createDatetime)(BRXOGBDC *obj, const char *str1, const char *str2,
                                              const char *str3);
    /* Frees a date-time. */
    void (*deleteDATETIME)(BRXOGDatetime *datetime);
    /* An operating amount from its nine texts, all required. */
    BRXOGOperAmt *(*createOPERAMT)(const char *qualifier, const char *type, const char *value,
                                   const char *numOfDec, const char *sign, const char *currency,
                                   const char *uomValue, const char *uomNumOfDec, const char *uom);
    /* An operating amount from a signed decimal value and a decimal uomValue (whose sign is
       dropped); all required. */
    BRXOGOperAmt *(*createOPERAMTFromValues)(const char *qualifier, const char *type,
                                             const char *value, const char *currency,
                                             const char *uomValue, const char *uom);
    /* The operating amount's value as a signed decimal text. */
    char *(*getOPERAMTValue)(const BRXOGOperAmt *operamt);
    /* Its uomValue as a decimal text that always starts with "+", such as "+2.50"; NULL when
       uomValue or uomNumOfDec is NULL. */
    char *(*getOPERAMTUOMValue)(const BRXOGOperAmt *operamt);
    /* Frees an operating amount. */
    void (*deleteOPERAMT)(BRXOGOperAmt *operamt);
    /* A quantity from its five texts, all required. */
    BRXOGQuantity *(*createQUANTITY)(const char *qualifier, const char *value, const char *numOfDec,
                                     const char *sign, const char *uom);
    /* A quantity from a signed decimal text; all required. */
    BRXOGQuantity *(*createQUANTITYFromValue)(const char *qualifier, const char *value,
                                              const char *uom);
    /* The quantity as a signed decimal text. */
    char *(*getQUANTITYValue)(const BRXOGQuantity *quantity);
    /* Frees a quantity. */
    void (*deleteQUANTITY)(BRXOGQuantity *quantity);
    /* A sender; task, codepage and authId may be NULL (the field stays NULL), the others are
       required. */
    BRXOGSender *(*createSENDER)(const char *logicalId, const char *component, const char *task,
                                 const char *referenceId, const char *confirmation,
                                 const char *language, const char *codepage, const char *authId);
    /* Frees a sender. */
    void (*deleteSENDER)(BRXOGSender *sender);
    /* A temperature from its five texts, all required. */
    BRXOGTemprature *(*createTEMPRATURE)(const char *qualifier, const char *type, const char *value,
                                         const char *numOfDec, const char *sign);
    /* A temperature from a signed decimal text; all required. */
    BRXOGTemprature *(*createTEMPRATUREFromValue)(const char *qualifier, const char *type,
                                                  const char *value);
    /* The temperature as a signed decimal text. */
    char *(*getTEMPRATUREValue)(const BRXOGTemprature *temprature);
    /* Frees a temperature. */
    void (*deleteTEMPRATURE)(BRXOGTemprature *temprature);
    /* A business service request from its three texts, all required. */
    BRXOGBSR *(*createBSR)(const char *verb, const char *noun, const char *revision);
    /* Frees a business service request. */
    void (*deleteBSR)(BRXOGBSR *bsr);
    /* A control area holding copies of the three records, none NULL; a given record that
       lacks a required field leaves its part NULL. */
    BRXOGCntrolarea *(*createCNTROLAREA)(const BRXOGBSR *bsr, const BRXOGSender *sender,
                                         const BRXOGDatetime *datetime);
    /* Frees a control area and its three records. */
    void (*deleteCNTROLAREA)(BRXOGCntrolarea *area);
};

/* A new BOD object. fmrt may be NULL: the object then makes and owns a runtime of its own.
   NULL when no JVM can be had or the kit's BOD class lacks a method (recorded in fmrt's error
   records); a later create tries again. */
BRX_EXPORT BRXOGBDC *BRXOGBDC_create(BRXRT fmrt);
/* The library's version text (see get_Version in brx_runtime.h). */
BRX_EXPORT const char *BRXOGBDC_version(int detail);
/* Sets the trace level and returns it: 0 silent (also below 0), 3 entering, leaving and detail
   lines on standard output, 4 and above everything. */
BRX_EXPORT int BRXOGBDC_setDebug(int level);

#ifdef __cplusplus
}
#endif

#endif /* BRXOGBDC_H */
