package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.file.Path;
import java.util.List;

/**
 * A client process that submits the units S0, S1, ... of the queue Q to the server on a port,
 * printing "KEPT i" once unit i is in its outbox, until it is killed; with "plain", units in no
 * queue, four at a time.
 *
 * <p>Arguments: the server's port, the outbox file, optionally "plain".
 */
final class SubmittingClient {
    private SubmittingClient() {
    }

    public static void main(String[] args) throws Exception {
        RfcClientPool pool = new RfcClientPool(
                RfcDestination.loopback("SUBMIT", Integer.parseInt(args[0])));
        UnitSender sender = new UnitSender(pool, SqliteOutbox.open(Path.of(args[1])));
        boolean plain = args.length > 2 && args[2].equals("plain");
        for (int i = 0;; i += plain ? 4 : 1) {
            if (plain) {
                sender.submitAll(List.of(unit(null, i), unit(null, i + 1), unit(null, i + 2),
                        unit(null, i + 3)));
            } else {
                sender.submit(unit("Q", i));
            }
            for (int kept = i; kept <= (plain ? i + 3 : i); kept++) {
                System.out.println("KEPT " + kept);
            }
            System.out.flush();
        }
    }

    private static Unit unit(String queue, int number) throws Exception {
        String text = "S" + number;
        return Unit.builder().queue(queue).call("Z_BOOK", c -> c.setChar("TEXT", 20, text))
                .build();
    }
}
