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
 * - Strings cross as NUL-terminated modified UTF-8. Every string and record an operation
 *   returns is new and belongs to the caller: strings are freed with free(), records with the
 *   delete function of their type, which frees exactly what the record holds.
 * - Add and set operations end in one variable argument, the int fMoveCursor, which callers
 *   always pass: 1 adds or sets through the generic VEXOOGBDJ.addSegment / setSegment (which
 *   also moves the document's cursor), any other value through the segment's own method.
 *   They return 1 when Java answered true, 0 when it answered false, -1 on failure.
 * - NULL for a required argument gives the failure value without calling Java and without an
 *   error record. Every Java failure leaves exactly one error record with the code "CIF2001"
 *   in the object's kit runtime (see brx_runtime.h), except a read whose field getters fail:
 *   each failing getter leaves one record and its field NULL, and the record is still
 *   returned.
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

    /* Add amount, BSR, control area, date-time, operating amount, quantity, sender,
       temperature to doc, built from the record (which stays the caller's); the record's
       fields reach the Java segment constructor in field order, NULL as null.
       1 Java added it, 0 Java declined, -1 for NULL obj, doc or record, a control area missing
       one of its three records, or a Java failure (one error record). addCNTROLAREA also
       prints "BRXOGBDC::addCNTROLAREA:1<r>" at every debug level, r being its 1 or 0. */
    int (*addAMOUNT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGAmount *amount, ...);
    int (*addBSR)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGBSR *bsr, ...);
    /* Adds a BSR made of the three texts, none NULL; no fMoveCursor. 1, 0 or -1 as above. */
    int (*addBSRWithFields)(BRXOGBDC *obj, BRXCSRC doc, const char *verb, const char *noun,
                            const char *revision);
    int (*addCNTROLAREA)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGCntrolarea *area, ...);
    int (*addDATETIME)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGDatetime *datetime, ...);
    int (*addOPERAMT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGOperAmt *operamt, ...);
    int (*addQUANTITY)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGQuantity *quantity, ...);
    int (*addSENDER)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGSender *sender, ...);
    int (*addTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGTemprature *temprature, ...);

    /* Queries on a BOD given as text: a new string, or NULL for a NULL argument, a Java null
       (no record) or a Java failure (one record). */
    char *(*getCnfDDAStatusLvl)(BRXOGBDC *obj, const char *bod);
    /* The confirmation the sender asks for; 0 also for a NULL argument or a Java failure. */
    int (*getConfirmation)(BRXOGBDC *obj, const char *bod);
    /* datetime formatted by the Java pattern format; a new string or NULL. */
    char *(*getFormattedDate)(BRXOGBDC *obj, const BRXOGDatetime *datetime, const char *format);
    char *(*getLogicalId)(BRXOGBDC *obj, const char *bod);
    char *(*getReferenceId)(BRXOGBDC *obj, const char *bod);
    char *(*getVerbNoun)(BRXOGBDC *obj, const char *bod);
    char *(*getVerbNounRev)(BRXOGBDC *obj, const char *bod);
    char *(*getGUID)(BRXOGBDC *obj, const char *bod);

    /* Readers: a new record of doc's segment, or NULL for NULL arguments, no such segment (no
       error record) or a Java failure (one record). A field whose getter throws stays NULL,
       with one error record, and the record is still returned. The Child readers select the
       segment by its qualifier (and type); getChildAMOUNT and getChildDATETIME refuse NULL
       selectors, the other Child readers pass them to Java as null. */
    BRXOGAmount *(*getAMOUNT)(BRXOGBDC *obj, BRXCSRC doc);
    BRXOGAmount *(*getChildAMOUNT)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier,
                                   const char *type);
    BRXOGBSR *(*getBSR)(BRXOGBDC *obj, BRXCSRC doc);
    /* NULL also when a part of the control area cannot be had (one error record). */
    BRXOGCntrolarea *(*getCNTROLAREA)(BRXOGBDC *obj, BRXCSRC doc);
    BRXOGDatetime *(*getDATETIME)(BRXOGBDC *obj, BRXCSRC doc);
    BRXOGDatetime *(*getChildDATETIME)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier);
    BRXOGOperAmt *(*getOPERAMT)(BRXOGBDC *obj, BRXCSRC doc);
    BRXOGOperAmt *(*getChildOPERAMT)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier,
                                     const char *type);
    BRXOGQuantity *(*getQUANTITY)(BRXOGBDC *obj, BRXCSRC doc);
    /* Java VEXOOGBDJ.getSegmentElement with the four texts (none NULL) and n: 1, 0, or -1
       for NULL arguments or a Java failure. */
    int (*getSegmentElement)(BRXOGBDC *obj, BRXCSRC doc, const char *str1, const char *str2,
                             const char *str3, const char *str4, int n);
    BRXOGQuantity *(*getChildQUANTITY)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier);
    BRXOGSender *(*getSENDER)(BRXOGBDC *obj, BRXCSRC doc);
    BRXOGTemprature *(*getTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc);
    BRXOGTemprature *(*getChildTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc, const char *qualifier,
                                           const char *type);

    /* 1 or 0; -1 for a NULL argument or a Java failure. */
    int (*isCnfDDAStatusLvlError)(BRXOGBDC *obj, const char *bod);
    /* 1 or 0; 0 also for a NULL argument or a Java failure. */
    int (*isOAGBOD)(BRXOGBDC *obj, const char *bod);
    /* The BOD text with the value changed, as a new string; NULL for a NULL argument or a
       Java failure. */
    char *(*setConfirmation)(BRXOGBDC *obj, const char *bod, const char *confirmation);
    char *(*setLogicalId)(BRXOGBDC *obj, const char *bod, const char *logicalId);

    /* Replace doc's segment by one built from the record; otherwise as the add operations
       (setCNTROLAREA prints nothing). */
    int (*setAMOUNT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGAmount *amount, ...);
    int (*setBSR)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGBSR *bsr, ...);
    int (*setCNTROLAREA)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGCntrolarea *area, ...);
    int (*setDATETIME)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGDatetime *datetime, ...);
    int (*setOPERAMT)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGOperAmt *operamt, ...);
    int (*setQUANTITY)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGQuantity *quantity, ...);
    int (*setSENDER)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGSender *sender, ...);
    int (*setTEMPRATURE)(BRXOGBDC *obj, BRXCSRC doc, const BRXOGTemprature *temprature, ...);

    /* Record functions. A constructor copies its texts (it never keeps the caller's
       pointers) and returns NULL, allocating nothing, when a required text is NULL or memory
       is short. The FromValue constructors take a signed decimal text such as "-12.34" (a
       comma is the separator when there is no point). A value function returns the record's
       number as a new signed decimal text such as "-12.34", or NULL when the record, its
       value, numOfDec or sign is NULL or numOfDec is negative or above 1000. Delete functions
       free the record and everything it holds; NULL is ignored. */
    /* All seven required. */
    BRXOGAmount *(*createAMOUNT)(const char *qualifier, const char *type, const char *value,
                                 const char *numOfDec, const char *sign, const char *currency,
                                 const char *drCr);
    BRXOGAmount *(*createAMOUNTFromValue)(const char *qualifier, const char *type,
                                          const char *value, const char *currency,
                                          const char *drCr);
    char *(*getAMOUNTValue)(const BRXOGAmount *amount);
    void (*deleteAMOUNT)(BRXOGAmount *amount);
    /* All required but second (NULL gives "00") and subsecond (NULL gives "0000"). */
    BRXOGDatetime *(*createDATETIME)(const char *qualifier, const char *year, const char *month,
                                     const char *day, const char *hour, const char *minute,
                                     const char *second, const char *subsecond,
                                     const char *timezone);
    /* A date-time record of the current time (Java VEXOOGSegDatetime.setToCurrentTime), or
       NULL for a NULL argument or a Java failure (one record). */
    BRXOGDatetime *(*BRXDTTMC_createCurrent)(BRXOGBDC *obj, const char *qualifier);
    /* A date-time record made by Java VEXOOGSegDatetime.createDatetime from the three texts,
       none NULL; NULL as for BRXDTTMC_createCurrent. */
    BRXOGDatetime *(*BRXDTTMC_createDatetime)(BRXOGBDC *obj, const char *str1,
                                              const char *str2, const char *str3);
    void (*deleteDATETIME)(BRXOGDatetime *datetime);
    /* All nine required. */
    BRXOGOperAmt *(*createOPERAMT)(const char *qualifier, const char *type, const char *value,
                                   const char *numOfDec, const char *sign, const char *currency,
                                   const char *uomValue, const char *uomNumOfDec,
                                   const char *uom);
    /* value signed, uomValue unsigned (a sign given to it is dropped); all required. */
    BRXOGOperAmt *(*createOPERAMTFromValues)(const char *qualifier, const char *type,
                                             const char *value, const char *currency,
                                             const char *uomValue, const char *uom);
    char *(*getOPERAMTValue)(const BRXOGOperAmt *operamt);
    /* uomValue as a decimal text that always starts with "+", e.g. "+2.50". */
    char *(*getOPERAMTUOMValue)(const BRXOGOperAmt *operamt);
    void (*deleteOPERAMT)(BRXOGOperAmt *operamt);
    /* All five required. */
    BRXOGQuantity *(*createQUANTITY)(const char *qualifier, const char *value,
                                     const char *numOfDec, const char *sign, const char *uom);
    BRXOGQuantity *(*createQUANTITYFromValue)(const char *qualifier, const char *value,
                                              const char *uom);
    char *(*getQUANTITYValue)(const BRXOGQuantity *quantity);
    void (*deleteQUANTITY)(BRXOGQuantity *quantity);
    /* task, codepage and authId may be NULL (the field stays NULL); the others required. */
    BRXOGSender *(*createSENDER)(const char *logicalId, const char *component, const char *task,
                                 const char *referenceId, const char *confirmation,
                                 const char *language, const char *codepage,
                                 const char *authId);
    void (*deleteSENDER)(BRXOGSender *sender);
    /* All five required. */
    BRXOGTemprature *(*createTEMPRATURE)(const char *qualifier, const char *type,
                                         const char *value, const char *numOfDec,
                                         const char *sign);
    BRXOGTemprature *(*createTEMPRATUREFromValue)(const char *qualifier, const char *type,
                                                  const char *value);
    char *(*getTEMPRATUREValue)(const BRXOGTemprature *temprature);
    void (*deleteTEMPRATURE)(BRXOGTemprature *temprature);
    /* All three required. */
    BRXOGBSR *(*createBSR)(const char *verb, const char *noun, const char *revision);
    void (*deleteBSR)(BRXOGBSR *bsr);
    /* Copies of the three records, none NULL. A given record that lacks a required field
       leaves its pointer in the result NULL. */
    BRXOGCntrolarea *(*createCNTROLAREA)(const BRXOGBSR *bsr, const BRXOGSender *sender,
                                         const BRXOGDatetime *datetime);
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
