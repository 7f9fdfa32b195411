/*
 * BRXXMLIC: XML documents for C programs.
 *
 * The XML interface object calls the static methods of the Java class
 * com.tarvik.zyrel.adapters.tuk.kfs.VEXOXMLIJ in the JVM of the process. It owns no Java
 * object itself: an XML document lives in Java (a VEXOCSRJ, which holds the document and a
 * cursor, the current node) and is held on the C side by a document handle (BRXCSRC, see
 * brx_runtime.h). Positioning operations move the cursor; reading, adding and changing
 * operations work relative to it. What each Java method selects, adds or prints is told in the
 * documentation of the class VEXOXMLIJ.
 *
 *   BRXXMLIC *xml = BRXXMLIC_create(NULL);
 *   BRXCSRC doc = xml->createXMLDocumentNoDoc(xml);
 *   xml->parse(xml, doc, "<order id=\"4711\"><item>pen</item></order>");
 *   if (xml->getElement(xml, doc, "item")) {
 *       char *text = xml->getText(xml, doc);     // "pen"; caller frees with free()
 *       free(text);
 *   }
 *   char *printed = xml->printWithoutFormat(xml, doc);
 *   free(printed);
 *   BRXCSRC_delete(doc);                          // the handle is the caller's
 *   xml->BRXXMLIC_delete(xml);
 *
 * Rules shared by all operations:
 * - obj is the XML interface object itself; it is used on the thread that created it.
 * - doc is a document handle made by one of the four creating operations; it belongs to the
 *   caller, who releases it with BRXCSRC_delete. It does not depend on the object that made
 *   it: it stays valid after BRXXMLIC_delete, and any XML interface object (or the OAG
 *   binding) may work on it.
 * - Strings cross as NUL-terminated modified UTF-8. A NULL pointer argument (obj, doc or a
 *   string) makes an operation return its failure value at once, without calling Java and
 *   without an error record; occurrence and format values are passed to Java unchanged.
 * - Truth-value operations return 1 when Java answered true, else 0 (false, NULL argument or
 *   Java exception). String results are new copies the caller frees with free(), or NULL
 *   (Java answered null, NULL argument or Java exception).
 * - Every Java exception leaves exactly one error record with the code "CIF2001" in the
 *   object's kit runtime (see brx_runtime.h); the object and the document stay usable. The
 *   record's function name is the Java method's ("CreateXMLDocument" for the creators).
 */
#ifndef BRXXMLIC_H
#define BRXXMLIC_H

#include "brx_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BRXXMLIC BRXXMLIC;

struct BRXXMLIC {
    /* Header: owned by the library, not to be changed by callers. */
    void *record;          /* the process-wide method table, shared by every object */
    int *fmrtInternalFlag; /* 1 when the library made fmrt for this object and deletes it */
    JNIEnv *env;           /* JNI environment of the creating thread, used by every call */
    BRXRT fmrt;            /* kit runtime receiving the object's error records */

    /* Frees the object and, when owned, its runtime; documents it made stay valid. NULL is ignored. */
    void (*BRXXMLIC_delete)(BRXXMLIC *obj);
    /* Adds attribute str1 with value str2 to the current element. */
    int (*addAttribute)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Adds a CDATA section holding text to the current element. */
    int (*addCDATASection)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Adds a comment holding text inside the current element. */
    int (*addComment)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Adds a comment holding text right after the current node. */
    int (*addCommentAfter)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Adds a comment holding text right before the current node. */
    int (*addCommentBefore)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Adds a child element named name to the current element (the root of an empty document). */
    int (*addElement)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* Adds a child element named str1 holding the text str2 to the current element. */
    int (*addElementText)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Adds the processing instruction with target str1 and data str2 inside the current element. */
    int (*addPI)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Adds the processing instruction str1 with data str2 right after the current node. */
    int (*addPIAfter)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Adds the processing instruction str1 with data str2 right before the current node. */
    int (*addPIBefore)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Adds text to the current element. */
    int (*addText)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* A new document handle from createXMLDocument(str1, str2); NULL when Java threw or memory is short. */
    BRXCSRC (*createXMLDocument)(BRXXMLIC *obj, const char *str1, const char *str2);
    /* A new document handle from the three-string createXMLDocument; NULL on failure. */
    BRXCSRC (*createXMLDocumentWithIDs)(BRXXMLIC *obj, const char *str1, const char *str2, const char *str3);
    /* A new document handle from the six-string createXMLDocument; each string may be NULL
       (Java receives null). NULL on failure. */
    BRXCSRC (*createXMLDocumentAllFields)(BRXXMLIC *obj, const char *str1, const char *str2, const char *str3,
                                          const char *str4, const char *str5, const char *str6);
    /* The value of attribute name of the current element, or NULL. */
    char *(*getAttribute)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The value of an attribute chosen by the two strings (see VEXOXMLIJ.getAttribute), or NULL. */
    char *(*getAttributeWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* The text of the first CDATA section of the current element, or NULL. */
    char *(*getCDATASection)(BRXXMLIC *obj, BRXCSRC doc);
    /* The first comment inside the current element, or NULL. */
    char *(*getComment)(BRXXMLIC *obj, BRXCSRC doc);
    /* The comment number occurrence inside the current element, or NULL. */
    char *(*getCommentWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* The first comment after the current node, or NULL. */
    char *(*getCommentAfter)(BRXXMLIC *obj, BRXCSRC doc);
    /* The comment number occurrence after the current node, or NULL. */
    char *(*getCommentAfterWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* The first comment before the current node, or NULL. */
    char *(*getCommentBefore)(BRXXMLIC *obj, BRXCSRC doc);
    /* The comment number occurrence before the current node, or NULL. */
    char *(*getCommentBeforeWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* Moves the cursor to the element named name; 1 when found. */
    int (*getElement)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* Moves the cursor to occurrence number occurrence of the element named name; 1 when found. */
    int (*getElementWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* Moves the cursor to the element chosen by key and name (str1, str2); 1 when found. */
    int (*getElementKeyName)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Moves the cursor to occurrence number occurrence of the element chosen by str1, str2; 1 when found. */
    int (*getElementKeyNameOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2,
                                       int occurrence);
    /* Moves the cursor to the next element named name after the current one; 1 when found. */
    int (*getElementNext)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The values Java finds in text for names (an array ended by NULL; NULL is an empty list):
       a new array of new strings ended by NULL, all freed by the caller with free(). A value
       that is not a string leaves its place NULL. NULL for no values or on failure. */
    char **(*getElementsValues)(BRXXMLIC *obj, const char **names, const char *text);
    /* The text of the element named name, or NULL. */
    char *(*getElementText)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The text of occurrence number occurrence of the element named name, or NULL. */
    char *(*getElementTextWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* The text of the element chosen by key and name (str1, str2), or NULL. */
    char *(*getElementTextKeyName)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* The text of occurrence number occurrence of the element chosen by str1, str2, or NULL. */
    char *(*getElementTextKeyNameOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2,
                                             int occurrence);
    /* The text of the element chosen by key (see VEXOXMLIJ.getElementTextWithKey), or NULL. */
    char *(*getElementTextWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *key);
    /* Moves the cursor to the element chosen by key; 1 when found. */
    int (*getElementWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *key);
    /* Moves the cursor to the root element; 1 when the document has one. */
    int (*getFirstElement)(BRXXMLIC *obj, BRXCSRC doc);
    /* The data of the processing instruction with target name inside the current element, or NULL. */
    char *(*getPI)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The data of occurrence number occurrence of that processing instruction, or NULL. */
    char *(*getPIWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* The data of the processing instruction name after the current node, or NULL. */
    char *(*getPIAfter)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The data of occurrence number occurrence of that processing instruction after the current node, or NULL. */
    char *(*getPIAfterWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* The data of the processing instruction name before the current node, or NULL. */
    char *(*getPIBefore)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The data of occurrence number occurrence of that processing instruction before the current node, or NULL. */
    char *(*getPIBeforeWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* The text of the current element, or NULL. */
    char *(*getText)(BRXXMLIC *obj, BRXCSRC doc);
    /* The text node number occurrence of the current element, or NULL. */
    char *(*getTextWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* Replaces the document with the one parsed from xml; a refused text leaves an error record
       (and lines "error<...>" on standard output at every debug level). */
    void (*parse)(BRXXMLIC *obj, BRXCSRC doc, const char *xml);
    /* The document as indented text (the Java default format), or NULL. */
    char *(*printWithDefaultFormat)(BRXXMLIC *obj, BRXCSRC doc);
    /* The document as text in the format given by format1 and format2 (see VEXOXMLIJ.printWithFormat), or NULL. */
    char *(*printWithFormat)(BRXXMLIC *obj, BRXCSRC doc, short format1, short format2);
    /* The document as text without added white space, or NULL. */
    char *(*printWithoutFormat)(BRXXMLIC *obj, BRXCSRC doc);
    /* Removes the current node; 1 when removed. */
    int (*removeNode)(BRXXMLIC *obj, BRXCSRC doc);
    /* Sets the text of the element named str1 to str2. */
    int (*setElementText)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Sets the text of the current element to text. */
    int (*setText)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Sets the text of the element chosen by key str1 to str2. */
    int (*setTextWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* A new handle for an empty document, to be filled by parse or addElement; NULL on failure. */
    BRXCSRC (*createXMLDocumentNoDoc)(BRXXMLIC *obj);
    /* Like parse, for a text without an XML declaration; writes no "error<...>" lines. */
    void (*parseNoDeclObtained)(BRXXMLIC *obj, BRXCSRC doc, const char *xml);
};

/* A new XML interface object. fmrt may be NULL: the object then makes and owns a runtime of
   its own. NULL when no JVM can be had or the Java classes lack what the binding needs (the
   failure is recorded in fmrt's error records, or in the process-wide list for NULL). */
BRX_EXPORT BRXXMLIC *BRXXMLIC_create(BRXRT fmrt);
/* The library's version text (see get_Version in brx_runtime.h). */
BRX_EXPORT const char *BRXXMLIC_version(int detail);
/* Sets the trace level and returns it: 0 silent (also below 0), 1 the "xml<...>" lines of
   parse, 3 entering, leaving and detail lines on standard output, 4 and above everything. */
BRX_EXPORT int BRXXMLIC_setDebug(int level);

#ifdef __cplusplus
}
#endif

#endif /* BRXXMLIC_H */
