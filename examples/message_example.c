/*
 * Example job: build an adapter message, answer it, and print both in their XML form.
 *
 * The JVM is started by the kit runtime on first use, with the kit classes' jar installed with
 * the kit (or the class path in CLASSPATH).
 */
#include "BRXZMC.h"

#include <stdio.h>
#include <stdlib.h>

/* Prints a message's XML form and frees the text. */
static int printXml(const char *title, BRXZMC *msg) {
    char *xml = msg->createXMLZyrelMsg(msg);
    if (!xml) return 0;
    printf("%s\n%s\n\n", title, xml);
    free(xml);
    return 1;
}

/* Reports the error records the runtime holds, oldest first. */
static void printErrors(BRXRT rt) {
    for (int i = 0; i < BRX_errorCount(rt); ++i) {
        const BRXErrorRecord *record = BRX_errorAt(rt, i);
        fprintf(stderr, "%s %s: %s\n", record->code, record->function, record->message);
    }
}

int main(void) {
    BRXRT rt = BRXRT_create();
    int ok = 0;
    BRXZMC *order = BRXZMC_create(rt, "SHOP.EU", "ORDER.CREATE");
    if (order) {
        order->setDestinationLogicalID(order, "ERP.CENTRAL");
        order->setRespondToLogicalID(order, "SHOP.EU.REPLIES");
        order->setBodyType(order, "XML");
        order->setBodyData(order, "<order id=\"4711\"><item sku=\"A-1\" qty=\"2\"/></order>");
        order->setMsgSize(order, 52);
        order->setAckRequestedIntValue(order, 1);
        order->setUserArea(order, "priority=high");

        BRXZMC *reply = order->createReplyMsg(order, NULL, "ORDER.ACCEPTED", "XML", "CONFIRMATION",
                                              "<accepted id=\"4711\"/>");
        if (reply) {
            ok = printXml("Order:", order) && printXml("Reply:", reply);
            reply->ZMC_delete(reply);
        }
        order->ZMC_delete(order);
    }
    if (!ok) printErrors(rt);
    BRXRT_delete(rt);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
