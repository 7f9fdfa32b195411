package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * Lock for the XML interface's C binding.
 *
 * <p>The C binding builds its table of {@link VEXOXMLIJ} method identifiers once per process. It
 * serialises that one-time work by entering the monitor of this class's {@code Class} object, so
 * that two threads creating their first XML interface object at the same moment build the table
 * only once. The class holds no state and is never instantiated; only its {@code Class} object is
 * used.
 */
public final class BRXXMLIINIT {
    private BRXXMLIINIT() {
    }
}
