/*
 * BRXXMLIC: XML documents for C programs.
 *
 * The XML interface object calls the static methods of the Java class
 * com.tarvik.zyrel.adapters.tuk.kfs.VEXOXMLIJ in the JVM of the process. It owns no Java
 * object itself: an XML document lives in Java (a VEXOCSRJ, which holds the document and a
 * cursor, the current node) and is held on the C side by a document handle (BRXCSRC, see
 * brx_runtime.h). Positioning operations, addElement and removeNode move the cursor; every
 * other operation reads or changes relative to it. A name matches tag names exactly ("*" any
 * element), an occurrence counts from 1, a key is a path from the cursor ("LINE[2]/QTY") or
 * from the document ("/ORDER/LINE"). The documentation of the class VEXOXMLIJ tells the model
 * in full.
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
 * - Strings are NUL-terminated standard UTF-8, both ways. A text that is not UTF-8 (a stray
 *   continuation byte, an overlong form, a lone surrogate, a truncated sequence, a byte F5 to
 *   FF, a code point above U+10FFFF) is refused before Java sees it: the operation returns its
 *   failure value and leaves one error record with the code "CIF2001" that names the parameter
 *   and the byte offset. The six-byte surrogate pairs that older callers pass for characters
 *   beyond U+FFFF are still taken. In results such characters come as four-byte sequences, and
 *   a lone surrogate or a NUL inside a Java string as U+FFFD.
 * - A NULL pointer argument (obj, doc, a handle without record, or a string) makes an
 *   operation return its failure value at once, without calling Java and without an error
 *   record; occurrence and format values are passed to Java unchanged.
 * - Truth-value operations return 1 when Java answered true, else 0 (false, NULL argument,
 *   refused text or Java exception). String results are new copies the caller frees with
 *   free(), or NULL (Java answered null, NULL argument, refused text or Java exception).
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

    /* Frees the object and, when owned, its runtime; documents it made stay valid. NULL is ignored.
     */
    void (*BRXXMLIC_delete)(BRXXMLIC *obj);
    /* Sets attribute str1 of the cursor element to str2. */
    int (*addAttribute)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Appends a CDATA section holding text to the cursor element. */
    int (*addCDATASection)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Appends a comment as the cursor's last child. */
    int (*addComment)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Inserts a comment right after the cursor element, as its sibling. */
    int (*addCommentAfter)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Inserts a comment right before the cursor element, as its sibling. */
    int (*addCommentBefore)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* Appends a new element as the cursor's last child (the root of an empty document) and moves
     * the cursor to it. */
    int (*addElement)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* Appends a new element str1 holding the text str2 as the cursor's last child; the cursor
     * stays. */
    int (*addElementText)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Appends the processing instruction with target str1 and data str2 as the cursor's last child.
     */
    int (*addPI)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Inserts the processing instruction str1 with data str2 right after the cursor element. */
    int (*addPIAfter)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Inserts the processing instruction str1 with data str2 right before the cursor element. */
    int (*addPIBefore)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Appends a text node to the cursor element. */
    int (*addText)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* A new document with root element str1 in default namespace str2 ("" for none); NULL when Java
     * threw or memory is short. */
    BRXCSRC (*createXMLDocument)(BRXXMLIC *obj, const char *str1, const char *str2);
    /* A new document with root element str1, namespace URI str2 and prefix str3; NULL on failure.
     */
    BRXCSRC(*createXMLDocumentWithIDs)
    (BRXXMLIC *obj, const char *str1, const char *str2, const char *str3);
    /* A new document from root name, namespace URI, prefix, version, encoding and standalone;
       each may be NULL (Java receives null: no root, defaults for the rest). NULL on failure. */
    BRXCSRC(*createXMLDocumentAllFields)
    (BRXXMLIC *obj, const char *str1, const char *str2, const char *str3, const char *str4,
     const char *str5, const char *str6);
    /* The value of attribute name of the cursor element, or NULL. */
    char *(*getAttribute)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The value of attribute str2 of the element key str1 selects, or NULL. */
    char *(*getAttributeWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* The content of the cursor's first CDATA child, or NULL. */
    char *(*getCDATASection)(BRXXMLIC *obj, BRXCSRC doc);
    /* The cursor's first comment child, or NULL. */
    char *(*getComment)(BRXXMLIC *obj, BRXCSRC doc);
    /* The cursor's comment child number occurrence (from 1), or NULL. */
    char *(*getCommentWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* The nearest comment among the cursor's following siblings, or NULL. */
    char *(*getCommentAfter)(BRXXMLIC *obj, BRXCSRC doc);
    /* Comment number occurrence among the cursor's following siblings, nearest first, or NULL. */
    char *(*getCommentAfterWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* The nearest comment among the cursor's preceding siblings, or NULL. */
    char *(*getCommentBefore)(BRXXMLIC *obj, BRXCSRC doc);
    /* Comment number occurrence among the cursor's preceding siblings, nearest first, or NULL. */
    char *(*getCommentBeforeWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* Moves the cursor to the first element named name below it (depth-first); 1 when found. */
    int (*getElement)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* Moves the cursor to the element named name number occurrence below it; 1 when found. */
    int (*getElementWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* Moves the cursor to the first element named str2 below the node key str1 selects; 1 when
     * found. */
    int (*getElementKeyName)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* The same, to the element named str2 number occurrence; 1 when found. */
    int (*getElementKeyNameOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *str1,
                                       const char *str2, int occurrence);
    /* Moves the cursor to its nearest following sibling element named name; 1 when found. */
    int (*getElementNext)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* Parses text and gives, for each of names (an array ended by NULL; NULL is an empty list),
       the text of the first element of that name: a new array of new strings ended by NULL, all
       freed by the caller with free(); a name without element, or a value that is not a
       string, leaves its place NULL. NULL for no values or on failure. */
    char **(*getElementsValues)(BRXXMLIC *obj, const char **names, const char *text);
    /* The text of the element getElement(name) would move to, without moving, or NULL. */
    char *(*getElementText)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The text of the element getElementWithOccurrence would move to, or NULL. */
    char *(*getElementTextWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name,
                                          int occurrence);
    /* The text of the element getElementKeyName would move to, or NULL. */
    char *(*getElementTextKeyName)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* The text of the element getElementKeyNameOccurrence would move to, or NULL. */
    char *(*getElementTextKeyNameOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *str1,
                                             const char *str2, int occurrence);
    /* The text of the element key selects, or NULL. */
    char *(*getElementTextWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *key);
    /* Moves the cursor to the node key selects; 1 when found. */
    int (*getElementWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *key);
    /* Moves the cursor to the root element; 1 when the document has one. */
    int (*getFirstElement)(BRXXMLIC *obj, BRXCSRC doc);
    /* The data of the cursor's first processing-instruction child with target name, or NULL. */
    char *(*getPI)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The data of that processing instruction number occurrence, or NULL. */
    char *(*getPIWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* The same among the cursor's following siblings, nearest first, or NULL. */
    char *(*getPIAfter)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The same, number occurrence among the following siblings, or NULL. */
    char *(*getPIAfterWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name, int occurrence);
    /* The same among the cursor's preceding siblings, nearest first, or NULL. */
    char *(*getPIBefore)(BRXXMLIC *obj, BRXCSRC doc, const char *name);
    /* The same, number occurrence among the preceding siblings, or NULL. */
    char *(*getPIBeforeWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, const char *name,
                                       int occurrence);
    /* The text of the cursor element (its text and CDATA children, not deeper), or NULL. */
    char *(*getText)(BRXXMLIC *obj, BRXCSRC doc);
    /* The cursor element's text or CDATA child number occurrence by itself, or NULL. */
    char *(*getTextWithOccurrence)(BRXXMLIC *obj, BRXCSRC doc, int occurrence);
    /* Replaces the document by the one parsed from xml; a refused text (not well-formed, or
       with a document type declaration) leaves the document as it was and an error record,
       and shows the exception text in lines "error<...>" on standard output at every level. */
    void (*parse)(BRXXMLIC *obj, BRXCSRC doc, const char *xml);
    /* The document printed as printWithFormat does with indent 2 and line width 80, or NULL. */
    char *(*printWithDefaultFormat)(BRXXMLIC *obj, BRXCSRC doc);
    /* The document with each element child on its own line, format1 columns deeper (0 to 16), and
     * line width format2 (0: none) for long start tags; NULL on failure. */
    char *(*printWithFormat)(BRXXMLIC *obj, BRXCSRC doc, short format1, short format2);
    /* The document exactly as held, nothing added, or NULL. */
    char *(*printWithoutFormat)(BRXXMLIC *obj, BRXCSRC doc);
    /* Removes the cursor element and moves the cursor to its parent; 1 when removed. */
    int (*removeNode)(BRXXMLIC *obj, BRXCSRC doc);
    /* Sets the text of the first element named str1 below the cursor to str2. */
    int (*setElementText)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* Replaces the text and CDATA children of the cursor element by text. */
    int (*setText)(BRXXMLIC *obj, BRXCSRC doc, const char *text);
    /* The same on the element key str1 selects, with the text str2. */
    int (*setTextWithKey)(BRXXMLIC *obj, BRXCSRC doc, const char *str1, const char *str2);
    /* A new empty document (no root element), to be filled by parse or addElement; NULL on failure.
     */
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
