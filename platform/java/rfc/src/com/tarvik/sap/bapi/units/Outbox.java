package com.tarvik.sap.bapi.units;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;

/**
 * Where a client keeps its units from before the first byte is sent until the server confirmed
 * them, so that units survive a crash of the client and are sent again under their own IDs.
 * An outbox keeps the units' calls and values and nothing of how the client logs on.
 *
 * <p>Called from several threads at once.
 */
public interface Outbox extends AutoCloseable {
    /**
     * Keeps {@code unit}, durable when this returns, and numbers it after every unit kept
     * before.
     *
     * @return the unit with its {@link Unit#sequence()}
     * @throws IllegalArgumentException when a unit with its transaction ID is pending already
     */
    Unit put(Unit unit) throws IOException;

    /**
     * Keeps every unit of {@code units}, or none of them, durable when this returns, numbered in
     * their order after every unit kept before. The default puts them one after another.
     *
     * @return the units with their {@link Unit#sequence()}, in the same order
     * @throws IllegalArgumentException when a unit with one of their transaction IDs is pending
     *     already, or two of them share one
     */
    default List<Unit> putAll(List<Unit> units) throws IOException {
        List<Unit> kept = new ArrayList<>(units.size());
        try {
            for (Unit unit : units) {
                kept.add(put(unit));
            }
        } catch (IOException | RuntimeException e) {
            try {
                for (Unit unit : kept) {
                    remove(unit.transactionId());
                }
            } catch (IOException | RuntimeException undo) {
                e.addSuppressed(undo);
            }
            throw e;
        }
        return kept;
    }

    /** The units kept and not yet removed, oldest first. */
    List<Unit> pending() throws IOException;

    /**
     * Whether the unit with this transaction ID is kept and not removed; what a remove that
     * returned did is seen.
     */
    default boolean holds(String transactionId) throws IOException {
        return pending().stream().anyMatch(unit -> unit.transactionId().equals(transactionId));
    }

    /** Forgets the unit with this transaction ID, durable when this returns. */
    void remove(String transactionId) throws IOException;

    /**
     * Forgets the unit with this transaction ID, seen by {@link #pending} and {@link #holds}
     * when this returns, but durable only once the answer completes: until then a crash may
     * bring the unit back. The server that ran it must keep its ID until then. The default
     * removes it durably at once.
     *
     * @return completed once the removal is on disk, or with the failure to put it there
     */
    default CompletableFuture<Void> forget(String transactionId) throws IOException {
        remove(transactionId);
        return CompletableFuture.completedFuture(null);
    }

    /**
     * Forgets the units with these transaction IDs as {@link #forget} does, all of them in one
     * step where the outbox can. The default forgets them one after another.
     *
     * @return completed once all the removals are on disk, or with the failure to put them there
     */
    default CompletableFuture<Void> forgetAll(List<String> transactionIds) throws IOException {
        List<CompletableFuture<Void>> removals = new ArrayList<>(transactionIds.size());
        for (String transactionId : transactionIds) {
            removals.add(forget(transactionId));
        }
        return CompletableFuture.allOf(removals.toArray(CompletableFuture[]::new));
    }

    @Override
    void close() throws IOException;
}
