package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * Lock for the message header's C binding.
 *
 * <p>The C binding builds its table of {@link ZyrelMessage} method identifiers once per process.
 * It serialises that one-time work by entering the monitor of this class's {@code Class} object,
 * so that two threads creating their first message at the same moment build the table only once.
 * The class holds no state and is never instantiated; only its {@code Class} object is used.
 */
public final class ZMCINIT {
    private ZMCINIT() {
    }
}
