package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * Lock for the C binding of OAG business object documents.
 *
 * <p>The C binding builds its table of {@link VEXOOGBDJ} method identifiers once per process. It
 * serialises that one-time work by entering the monitor of this class's {@code Class} object, so
 * that two threads creating their first BOD object at the same moment build the table only once. The class holds no state and is never instantiated; only its {@code Class} object is
 * used.
 */
public final class BRXOGBDINIT {
    private BRXOGBDINIT() {
    }
}
