package com.tarvik.sap.bapi.rfcserver;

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
         * {@link AbapException} to answer with an ABAP exception; any other exception answers
         * with the ABAP exception "SYSTEM_FAILURE" and is kept by the server.
         */
        void serve(ServerCall call) throws Exception;
    }

    private final String name;
    private final String documentation;
    private final List<Parameter> importing;
    private final List<TableParameter> tables;
    private final int exportCapacity;
    private final Implementation implementation;

    private FunctionModule(Builder builder) {
        this.name = builder.name;
        this.documentation = builder.documentation;
        this.importing = List.copyOf(builder.importing);
        this.tables = List.copyOf(builder.tables);
        this.exportCapacity = builder.exportCapacity;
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

    public static final class Builder {
        private final String name;
        private String documentation;
        private final List<Parameter> importing = new ArrayList<>();
        private final List<TableParameter> tables = new ArrayList<>();
        private int exportCapacity = 16;
        private Implementation implementation;

        private Builder(String name) {
            if (name == null || name.isEmpty() || name.length() > 30) {
                throw new IllegalArgumentException("a function module name has 1 to 30 characters");
            }
            this.name = name;
            this.documentation = name;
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
            return this;
        }

        public Builder table(String table, Table.Layout layout) {
            tables.add(new TableParameter(table, layout));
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
    }
}
