package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.function.FunctionInterface;
import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The function interfaces of one destination's server, asked of it on first use and kept: each
 * function is looked up once per destination, however many clients and calls use it. A server
 * whose modules change is asked again after {@link #invalidate} or {@link #invalidateAll}.
 *
 * <pre>{@code
 * FunctionRepository.of(destination).invalidate("Z_ORDER_CHECK");
 * }</pre>
 */
public final class FunctionRepository {
    private static final Map<String, FunctionRepository> BY_DESTINATION =
            new ConcurrentHashMap<>();

    private final Map<String, FunctionInterface> interfaces = new ConcurrentHashMap<>();

    private FunctionRepository() {
    }

    /** The repository of the destination (by its name), made on first use. */
    public static FunctionRepository of(RfcDestination destination) {
        return BY_DESTINATION.computeIfAbsent(destination.name(), d -> new FunctionRepository());
    }

    /**
     * The interface of {@code function}: the kept one, or the server's, asked through
     * {@code client}. A server that offers no interfaces, or none for the function, fails with
     * its reason ({@code RFC_NOT_SUPPORTED}, {@code FUNCTION_NOT_FOUND}, {@code RFC_NO_INTERFACE}).
     */
    public FunctionInterface lookUp(RfcClient client, String function) throws JRfcJniException {
        FunctionInterface known = interfaces.get(function);
        if (known != null) {
            return known;
        }
        Connection.InterfaceForm form = client.run(function,
                connection -> connection.lookUpInterface(function));
        FunctionInterface fetched = FunctionInterface.fromBridge(function, form.numbers(),
                form.names());
        // Two clients asking at once both get an answer; the first one is kept.
        FunctionInterface kept = interfaces.putIfAbsent(function, fetched);
        return kept != null ? kept : fetched;
    }

    /** Forgets the interface of {@code function}: the next use asks the server again. */
    public void invalidate(String function) {
        interfaces.remove(function);
    }

    /** Forgets every interface of the destination. */
    public void invalidateAll() {
        interfaces.clear();
    }
}
