/*
 * Example job, OAG part: build a purchase-order BOD (PROCESS_PO_006) with its control area, an
 * order total, a line with its quantity and unit price, and a delivery date; print it; then read
 * the segments back and ask the BOD text what it is.
 *
 * Records are built with the BOD object's record functions and freed with its delete functions;
 * every text an operation returns is the caller's, freed with free().
 */
#include "BRXOGBDC.h"
#include "BRXXMLIC.h"

#include <stdio.h>
#include <stdlib.h>

static void printErrors(BRXRT rt) {
    for (int i = 0; i < BRX_errorCount(rt); ++i) {
        const BRXErrorRecord *record = BRX_errorAt(rt, i);
        fprintf(stderr, "%s %s: %s\n", record->code, record->function, record->message);
    }
}

/* Prints a text an operation returned, under a label, and frees it. */
static int show(const char *label, char *text) {
    if (!text) return 0;
    printf("%-22s %s\n", label, text);
    free(text);
    return 1;
}

/* Prints the document a print operation returned, and frees it. */
static int showDocument(char *text) {
    if (!text) return 0;
    printf("Purchase order:\n%s\n\n", text);
    free(text);
    return 1;
}

/* The control area: what is asked for, who asks, and when (now). */
static int addControlArea(BRXOGBDC *bod, BRXCSRC doc) {
    BRXOGBSR *bsr = bod->createBSR("PROCESS", "PO", "006");
    BRXOGSender *sender = bod->createSENDER("ERP.EU.01", "PURCHASING", "RELEASE", "PO-2026-4711",
                                            "1", "ENG", "UTF-8", NULL);
    BRXOGDatetime *now = bod->BRXDTTMC_createCurrent(bod, "CREATION");
    BRXOGCntrolarea *area = bod->createCNTROLAREA(bsr, sender, now);
    int ok = area && bod->addCNTROLAREA(bod, doc, area, 0) == 1; /* prints its result line */
    bod->deleteCNTROLAREA(area);
    bod->deleteDATETIME(now);
    bod->deleteSENDER(sender);
    bod->deleteBSR(bsr);
    return ok;
}

/* The order header's total and delivery date, then one line with quantity and unit price. */
static int addDataArea(BRXXMLIC *xml, BRXOGBDC *bod, BRXCSRC doc) {
    if (!xml->getElement(xml, doc, "POHEADER")) return 0; /* segments go below the cursor */
    BRXOGAmount *total = bod->createAMOUNTFromValue("EXTENDED", "T", "1289.50", "EUR", "D");
    BRXOGDatetime *delivery =
        bod->BRXDTTMC_createDatetime(bod, "NEEDDELV", "2027-01-15T08:00:00+01:00", "");
    int ok = total && delivery && bod->addAMOUNT(bod, doc, total, 0) == 1 &&
             bod->addDATETIME(bod, doc, delivery, 0) == 1;
    bod->deleteAMOUNT(total);
    bod->deleteDATETIME(delivery);

    BRXOGQuantity *ordered = bod->createQUANTITYFromValue("ORDERED", "50", "EACH");
    BRXOGOperAmt *unitPrice =
        bod->createOPERAMTFromValues("UNIT", "T", "25.79", "EUR", "1", "EACH");
    ok = ok && xml->getFirstElement(xml, doc) && xml->getElement(xml, doc, "POLINE") && ordered &&
         unitPrice && bod->addQUANTITY(bod, doc, ordered, 0) == 1 &&
         bod->addOPERAMT(bod, doc, unitPrice, 0) == 1;
    bod->deleteQUANTITY(ordered);
    bod->deleteOPERAMT(unitPrice);
    return ok;
}

/* The segments read back, their numbers as decimal texts, and queries on the BOD text. */
static int readBack(BRXXMLIC *xml, BRXOGBDC *bod, BRXCSRC doc) {
    if (!xml->getFirstElement(xml, doc)) return 0; /* the whole BOD in scope again */
    BRXOGCntrolarea *area = bod->getCNTROLAREA(bod, doc);
    BRXOGAmount *total = bod->getChildAMOUNT(bod, doc, "EXTENDED", "T");
    BRXOGQuantity *ordered = bod->getChildQUANTITY(bod, doc, "ORDERED");
    BRXOGOperAmt *unitPrice = bod->getChildOPERAMT(bod, doc, "UNIT", "T");
    BRXOGDatetime *delivery = bod->getChildDATETIME(bod, doc, "NEEDDELV");
    int ok = area && total && ordered && unitPrice && delivery;
    if (ok) {
        printf("%-22s %s %s %s from %s\n", "Control area:", area->bsr->verb, area->bsr->noun,
               area->bsr->revision, area->sender->logicalId);
        ok = show("Order total:", bod->getAMOUNTValue(total)) &&
             show("Ordered quantity:", bod->getQUANTITYValue(ordered)) &&
             show("Unit price:", bod->getOPERAMTValue(unitPrice)) &&
             show("Per quantity:", bod->getOPERAMTUOMValue(unitPrice)) &&
             show("Delivery:", bod->getFormattedDate(bod, delivery, "d MMMM yyyy, HH:mm"));
    }
    bod->deleteCNTROLAREA(area);
    bod->deleteAMOUNT(total);
    bod->deleteQUANTITY(ordered);
    bod->deleteOPERAMT(unitPrice);
    bod->deleteDATETIME(delivery);

    char *text = xml->printWithoutFormat(xml, doc);
    ok = ok && text && bod->isOAGBOD(bod, text) == 1 &&
         show("BOD name:", bod->getVerbNounRev(bod, text)) &&
         show("GUID:", bod->getGUID(bod, text));
    free(text);
    return ok;
}

int main(void) {
    BRXRT rt = BRXRT_create();
    BRXXMLIC *xml = BRXXMLIC_create(rt);
    BRXOGBDC *bod = BRXOGBDC_create(rt);
    BRXCSRC doc = xml ? xml->createXMLDocumentNoDoc(xml) : NULL;
    int ok = bod && doc;
    if (ok) {
        xml->parse(
            xml, doc,
            "<PROCESS_PO_006><DATAAREA><PROCESS_PO><POHEADER/><POLINE/></PROCESS_PO></DATAAREA>"
            "</PROCESS_PO_006>");
        ok = addControlArea(bod, doc) && addDataArea(xml, bod, doc) &&
             xml->getFirstElement(xml, doc) && showDocument(xml->printWithFormat(xml, doc, 2, 0)) &&
             readBack(xml, bod, doc);
    }
    BRXCSRC_delete(doc);
    if (bod) bod->BRXOGBDC_delete(bod);
    if (xml) xml->BRXXMLIC_delete(xml);
    if (!ok) printErrors(rt);
    BRXRT_delete(rt);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
