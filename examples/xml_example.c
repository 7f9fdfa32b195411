/*
 * Example job, XML part: build a small document, parse a text, move through it and change it,
 * print it; then hand a message's XML form to the XML binding and the changed text back to a
 * message, both libraries in one process.
 *
 * Every text an operation returns is the caller's, freed with free(); every document handle
 * is the caller's, released with BRXCSRC_delete.
 */
#include "BRXXMLIC.h"
#include "BRXZMC.h"

#include <stdio.h>
#include <stdlib.h>

/* Prints a text an operation returned, under a title, and frees it. */
static int show(const char *title, char *text) {
    if (!text) return 0;
    printf("%s\n%s\n\n", title, text);
    free(text);
    return 1;
}

/* Reports the error records the runtime holds, oldest first. */
static void printErrors(BRXRT rt) {
    for (int i = 0; i < BRX_errorCount(rt); ++i) {
        const BRXErrorRecord *record = BRX_errorAt(rt, i);
        fprintf(stderr, "%s %s: %s\n", record->code, record->function, record->message);
    }
}

/* A delivery note built element by element; the cursor follows each addElement. */
static int buildDocument(BRXXMLIC *xml) {
    BRXCSRC doc = xml->createXMLDocument(xml, "DELIVERY", "");
    if (!doc) return 0;
    int ok = xml->addAttribute(xml, doc, "id", "D-17") &&
             xml->addComment(xml, doc, " two parcels ") &&
             xml->addElement(xml, doc, "PARCEL") && /* the cursor is now on PARCEL */
             xml->addAttribute(xml, doc, "weight", "2.5") &&
             xml->addElementText(xml, doc, "CONTENT", "books") &&
             xml->getFirstElement(xml, doc) && /* back to DELIVERY */
             xml->addElement(xml, doc, "PARCEL") &&
             xml->addElementText(xml, doc, "CONTENT", "Kaffeemühle") &&
             show("Built document:", xml->printWithDefaultFormat(xml, doc));
    BRXCSRC_delete(doc);
    return ok;
}

/* An order parsed from text, read, navigated and changed. */
static int changeDocument(BRXXMLIC *xml) {
    BRXCSRC doc = xml->createXMLDocumentNoDoc(xml);
    if (!doc) return 0;
    xml->parse(xml, doc,
               "<ORDER id=\"4711\"><LINE><SKU>A-1</SKU><QTY>2</QTY></LINE>"
               "<LINE><SKU>B-7</SKU><QTY>1</QTY></LINE></ORDER>");
    char *sku = xml->getElementTextWithOccurrence(xml, doc, "SKU", 2);
    int ok = sku != NULL;
    if (ok) printf("Second SKU: %s\n", sku);
    free(sku);
    ok = ok && xml->getElementWithOccurrence(xml, doc, "LINE", 2) && /* the cursor on line 2 */
         xml->setElementText(xml, doc, "QTY", "3") &&
         xml->addAttribute(xml, doc, "status", "changed") && xml->getFirstElement(xml, doc) &&
         xml->getElement(xml, doc, "LINE") && /* line 1 */
         xml->removeNode(xml, doc) &&         /* the cursor on ORDER */
         show("Changed order:", xml->printWithFormat(xml, doc, 2, 0));
    BRXCSRC_delete(doc);
    return ok;
}

/* A message's XML form changed through an XML document and taken back by another message. */
static int passMessage(BRXRT rt, BRXXMLIC *xml) {
    BRXZMC *order = BRXZMC_create(rt, "SHOP.EU", "ORDER.CREATE");
    BRXZMC *copy = BRXZMC_create(rt, "COPY", "COPY");
    BRXCSRC doc = xml->createXMLDocumentNoDoc(xml);
    int ok = 0;
    if (order && copy && doc) {
        order->setBodyData(order, "<order id=\"4711\"/>");
        char *header = order->createXMLZyrelMsg(order);
        if (header) {
            xml->parse(xml, doc, header);
            free(header);
            char *changed = xml->setElementText(xml, doc, "msgType", "ORDER.CHANGE")
                                ? xml->printWithoutFormat(xml, doc)
                                : NULL;
            ok = changed && copy->parseXMLToAttrib(copy, changed) == 1 &&
                 show("Message type after the trip through XML:", copy->getMsgType(copy));
            free(changed);
        }
    }
    BRXCSRC_delete(doc);
    if (copy) copy->ZMC_delete(copy);
    if (order) order->ZMC_delete(order);
    return ok;
}

int main(void) {
    BRXRT rt = BRXRT_create();
    BRXXMLIC *xml = BRXXMLIC_create(rt);
    int ok = xml && buildDocument(xml) && changeDocument(xml) && passMessage(rt, xml);
    if (xml) xml->BRXXMLIC_delete(xml);
    if (!ok) printErrors(rt);
    BRXRT_delete(rt);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
