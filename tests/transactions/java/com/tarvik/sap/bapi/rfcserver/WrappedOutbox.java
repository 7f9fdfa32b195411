package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.Unit;
import java.io.IOException;
import java.util.List;

/**
 * An outbox that does what the one it wraps does, but for what a test changes; a batch it keeps
 * with the interface's own putAll, one put after another.
 */
class WrappedOutbox implements Outbox {
    final Outbox outbox;

    WrappedOutbox(Outbox outbox) {
        this.outbox = outbox;
    }

    @Override
    public Unit put(Unit unit) throws IOException {
        return outbox.put(unit);
    }

    @Override
    public List<Unit> pending() throws IOException {
        return outbox.pending();
    }

    @Override
    public void remove(String transactionId) throws IOException {
        outbox.remove(transactionId);
    }

    @Override
    public void close() throws IOException {
        outbox.close();
    }
}
