package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.function.FunctionInterface;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * A function module served by {@link RfcFunctionServer}: its name, the parameters and tables a
 * call brings, and the Java code that answers it.
 *
 * <pre>{@code
 * FunctionModule echo = FunctionModule.named("Z_ECHO")
 *         .importing("TEXT", RfcType.CHAR, 40)
 *         .table("ROWS", layout)
 *         .implementation(call -> call.exporting()
 *                 .setChar("TEXT", 40, call.importing().getText("TEXT")))
 *         .build();
 * }</pre>
 *
 * <p>A module that also names what it sends back ({@code exporting}, {@code changing}) or the
 * exceptions it raises declares its interface: clients look it up and call the module by name
 * alone, and the server refuses any call that does not fit it before the module runs.
 *
 * <pre>{@code
 * FunctionModule check = FunctionModule.named("Z_ORDER_CHECK")
 *         .importing("CUSTOMER", RfcType.CHAR, 10)
 *         .importing("ORDER_DATE", RfcType.DATE, 0).optional()
 *         .exporting("RETURN", returnLayout)
 *         .table("ITEMS", itemLayout)
 *         .exceptions("CUSTOMER_UNKNOWN", "ITEMS_EMPTY")
 *         .implementation(call -> call.set("RETURN", Map.of("TYPE", "S")))
 *         .build();
 * }</pre>
 */
public final class FunctionModule {
    /** A scalar parameter the caller sends: its name, RFC type and length in bytes. */
    public record Parameter(String name, int type, int length) {
        public Parameter {
            Objects.requireNonNull(name, "name");
        }
    }

    /** A table parameter: its name and row layout. Tables travel both ways. */
    public record TableParameter(String name, Table.Layout layout) {
        public TableParameter {
            Objects.requireNonNull(name, "name");
            Objects.requireNonNull(layout, "layout");
        }
    }

    /** The Java code of a function module. */
    @FunctionalInterface
    public interface Implementation {
        /**
         * Answers one call: read {@link ServerCall#importing()} and the tables, set results in
         * {@link ServerCall#exporting()}, change the tables in place. Throw
         * {@link com.tarvik.sap.bapi.function.AbapException} to answer with an ABAP exception
         * and its message; any other exception answers with the ABAP exception
         * "SYSTEM_FAILURE" and its message (no stack trace), and is kept by the server.
         */
        void serve(ServerCall call) throws Exception;
    }

    private final String name;
    private final String documentation;
    private final List<Parameter> importing;
    private final List<TableParameter> tables;
    private final int exportCapacity;
    private final Implementation implementation;
    private final FunctionInterface functionInterface;

    private FunctionModule(Builder builder) {
        this.name = builder.name;
        this.documentation = builder.documentation;
        this.importing = List.copyOf(builder.importing);
        this.tables = List.copyOf(builder.tables);
        this.functionInterface = builder.declares ? builder.shape.build() : null;
        this.exportCapacity = functionInterface == null ? builder.exportCapacity
                : Math.max(builder.exportCapacity, functionInterface.parameters().size());
        this.implementation = Objects.requireNonNull(builder.implementation, "implementation");
    }

    /** Starts describing the module {@code name} (1 to 30 characters). */
    public static Builder named(String name) {
        return new Builder(name);
    }

    public String name() {
        return name;
    }

    public String documentation() {
        return documentation;
    }

    public List<Parameter> importing() {
        return importing;
    }

    public List<TableParameter> tables() {
        return tables;
    }

    /** How many results a call can set. */
    public int exportCapacity() {
        return exportCapacity;
    }

    Implementation implementation() {
        return implementation;
    }

    /** The interface the module declares; null for one that declares none. */
    public FunctionInterface functionInterface() {
        return functionInterface;
    }

    public static final class Builder {
        private final String name;
        private String documentation;
        private final List<Parameter> importing = new ArrayList<>();
        private final List<TableParameter> tables = new ArrayList<>();
        private int exportCapacity = 16;
        private Implementation implementation;
        // Every parameter as the interface has it; declared once the module names more than
        // what callers send.
        private final FunctionInterface.Builder shape;
        private boolean declares;

        private Builder(String name) {
            if (name == null || name.isEmpty() || name.length() > 30) {
                throw new IllegalArgumentException("a function module name has 1 to 30 characters");
            }
            this.name = name;
            this.documentation = name;
            this.shape = FunctionInterface.builder(name);
        }

        public Builder documentation(String text) {
            this.documentation = Objects.requireNonNull(text, "documentation");
            return this;
        }

        /**
         * A parameter the caller sends. DATE, TIME, FLOAT, INT, INT2 and INT1 take their own
         * length when {@code length} is 0.
         */
        public Builder importing(String parameter, int type, int length) {
            importing.add(new Parameter(parameter, type, length));
            shape.importing(parameter, type, length);
            return this;
        }

        /** A packed number the caller sends; declares the interface. */
        public Builder importing(String parameter, int type, int length, int decimals) {
            importing.add(new Parameter(parameter, type, length));
            shape.importing(parameter, type, length, decimals);
            return declared();
        }

        /** A structure the caller sends; declares the interface. */
        public Builder importing(String parameter, Table.Layout structure) {
            importing.add(new Parameter(parameter, RfcType.STRUCTURE, structure.rowLength()));
            shape.importing(parameter, structure);
            return declared();
        }

        /** A value the module sends back; declares the interface. */
        public Builder exporting(String parameter, int type, int length) {
            shape.exporting(parameter, type, length);
            return declared();
        }

        public Builder exporting(String parameter, int type, int length, int decimals) {
            shape.exporting(parameter, type, length, decimals);
            return declared();
        }

        /** A structure the module sends back; declares the interface. */
        public Builder exporting(String parameter, Table.Layout structure) {
            shape.exporting(parameter, structure);
            return declared();
        }

        /** A value the caller sends and the module sends back; declares the interface. */
        public Builder changing(String parameter, int type, int length) {
            importing.add(new Parameter(parameter, type, length));
            shape.changing(parameter, type, length);
            return declared();
        }

        public Builder changing(String parameter, int type, int length, int decimals) {
            importing.add(new Parameter(parameter, type, length));
            shape.changing(parameter, type, length, decimals);
            return declared();
        }

        /** The parameter named last may be left out by callers; declares the interface. */
        public Builder optional() {
            shape.optional();
            return declared();
        }

        /** The ABAP exceptions the module raises; declares the interface. */
        public Builder exceptions(String... keys) {
            shape.exceptions(keys);
            return declared();
        }

        public Builder table(String table, Table.Layout layout) {
            tables.add(new TableParameter(table, layout));
            shape.table(table, layout);
            return this;
        }

        /** How many results a call can set (16 unless changed). */
        public Builder exportCapacity(int capacity) {
            if (capacity < 0) {
                throw new IllegalArgumentException("a negative capacity");
            }
            this.exportCapacity = capacity;
            return this;
        }

        public Builder implementation(Implementation code) {
            this.implementation = code;
            return this;
        }

        public FunctionModule build() {
            return new FunctionModule(this);
        }

        private Builder declared() {
            declares = true;
            return this;
        }
    }
}
