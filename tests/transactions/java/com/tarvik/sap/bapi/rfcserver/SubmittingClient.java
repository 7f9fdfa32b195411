package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.file.Path;

/**
 * A client process that submits the units S0, S1, ... of the queue Q to the server on a port,
 * printing "KEPT i" once unit i is in its outbox, until it is killed.
 *
 * <p>Arguments: the server's port, the outbox file.
 */
final class SubmittingClient {
    private SubmittingClient() {
    }

    public static void main(String[] args) throws Exception {
        RfcClientPool pool = new RfcClientPool(
                RfcDestination.loopback("SUBMIT", Integer.parseInt(args[0])));
        UnitSender sender = new UnitSender(pool, SqliteOutbox.open(Path.of(args[1])));
        for (int i = 0;; i++) {
            String text = "S" + i;
            sender.submit(Unit.builder().queue("Q")
                    .call("Z_BOOK", c -> c.setChar("TEXT", 20, text)).build());
            System.out.println("KEPT " + i);
            System.out.flush();
        }
    }
}
