package com.tarvik.sap.bapi.jni;

/**
 * The bridge's process-wide settings: made first, before any table, connection or server.
 * Making it starts the RFC library, and the object becomes the global monitor that serialises
 * reading the library's last error for {@link Connection#lastErrorMessage()} and the server.
 * Tables made with these settings share its cache of installed structures, so close them
 * before the settings.
 */
public final class JniSettings implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    private long record;

    /** Makes the settings record and starts the RFC library. */
    public JniSettings() throws JRfcJniException {
        record = initialize(null, null);
    }

    /** The native settings record, for the tables that use its structure cache. */
    long record() {
        return record;
    }

    /** Releases the settings record, its structure cache and the global monitor. */
    @Override
    public void close() {
        if (record != 0) {
            delete(record);
            record = 0;
        }
    }

    /** Makes the settings record; the two arrays are accepted and not read. */
    native long initialize(byte[] unused1, byte[] unused2) throws JRfcJniException;

    native void delete(long settings);
}
