package com.tarvik.sap.bapi.function;

import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.function.Predicate;
import java.util.stream.Collectors;

/**
 * What a function module takes and gives, by name: its importing, exporting, changing and table
 * parameters and the ABAP exceptions it may raise. A server declares it once for each module
 * ({@code FunctionModule.Builder}); clients get it from the server through a
 * {@link com.tarvik.sap.bapi.client.FunctionRepository} and every value is checked against it.
 *
 * <pre>{@code
 * FunctionInterface order = FunctionInterface.builder("Z_ORDER_CHECK")
 *         .importing("CUSTOMER", RfcType.CHAR, 10)
 *         .importing("ORDER_DATE", RfcType.DATE, 8).optional()
 *         .exporting("RETURN", returnLayout)
 *         .table("ITEMS", itemLayout)
 *         .exceptions("CUSTOMER_UNKNOWN", "ITEMS_EMPTY")
 *         .build();
 * }</pre>
 */
public final class FunctionInterface {
    /** Which way a parameter goes, seen from the function module. */
    public enum Direction {
        /** Sent by the caller. */
        IMPORTING,
        /** Sent back to the caller. */
        EXPORTING,
        /** Both. */
        CHANGING,
        /** A table: rows travel both ways. */
        TABLES
    }

    /**
     * One parameter: a scalar (its RFC type, length in bytes and, for packed numbers, decimals),
     * a flat structure ({@link RfcType#STRUCTURE}, its fields in {@code layout}) or a table
     * ({@link RfcType#ITAB}, its row in {@code layout}).
     */
    public record Parameter(String name, Direction direction, int type, int length, int decimals,
            boolean optional, Table.Layout layout) {
        public Parameter {
            Objects.requireNonNull(name, "name");
            Objects.requireNonNull(direction, "direction");
        }

        /** Whether the caller sends it. */
        public boolean sent() {
            return direction == Direction.IMPORTING || direction == Direction.CHANGING;
        }

        /** Whether the caller gets it back. */
        public boolean received() {
            return direction == Direction.EXPORTING || direction == Direction.CHANGING;
        }
    }

    private final String function;
    private final Map<String, Parameter> parameters;
    private final List<String> exceptions;

    private FunctionInterface(String function, List<Parameter> parameters,
            List<String> exceptions) {
        this.function = function;
        Map<String, Parameter> byName = new LinkedHashMap<>();
        for (Parameter p : parameters) {
            if (byName.put(p.name(), p) != null) {
                throw new IllegalArgumentException("the interface of " + function
                        + " names parameter " + p.name() + " twice");
            }
        }
        this.parameters = byName;
        this.exceptions = List.copyOf(exceptions);
    }

    public static Builder builder(String function) {
        return new Builder(function);
    }

    /** The function module's name. */
    public String function() {
        return function;
    }

    public List<Parameter> parameters() {
        return List.copyOf(parameters.values());
    }

    public List<String> exceptions() {
        return exceptions;
    }

    /** The parameter of that name, or null. */
    public Parameter parameter(String name) {
        return parameters.get(name);
    }

    /** The names of the parameters that pass the test, for messages: "A, B" or "none". */
    public String names(Predicate<Parameter> which) {
        String names = parameters.values().stream().filter(which).map(Parameter::name)
                .collect(Collectors.joining(", "));
        return names.isEmpty() ? "none" : names;
    }

    // The form the bridge passes across: numbers and the names, each ended by a zero byte.
    // numbers: parameter count, exception count, then for each parameter direction, type,
    // length, decimals, optional (0, 1) and field count, followed by each field's type, offset,
    // length and decimals. names: each parameter's name and its fields' names, then the
    // exceptions.

    /** The numbers of the bridge's form. */
    public int[] numbers() {
        List<Integer> out = new ArrayList<>(List.of(parameters.size(), exceptions.size()));
        for (Parameter p : parameters.values()) {
            List<Table.Field> fields = p.layout() == null ? List.of() : p.layout().fields();
            out.addAll(List.of(p.direction().ordinal(), p.type(), p.length(), p.decimals(),
                    p.optional() ? 1 : 0, fields.size()));
            for (Table.Field f : fields) {
                out.addAll(List.of(f.type(), f.offset(), f.length(), f.decimals()));
            }
        }
        return out.stream().mapToInt(Integer::intValue).toArray();
    }

    /** The names of the bridge's form. */
    public byte[] names() {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        List<String> names = new ArrayList<>();
        for (Parameter p : parameters.values()) {
            names.add(p.name());
            if (p.layout() != null) {
                p.layout().fields().forEach(f -> names.add(f.name()));
            }
        }
        names.addAll(exceptions);
        for (String name : names) {
            out.writeBytes(name.getBytes(StandardCharsets.UTF_8));
            out.write(0);
        }
        return out.toByteArray();
    }

    /** The interface of {@code function} from the bridge's form. */
    public static FunctionInterface fromBridge(String function, int[] numbers, byte[] names) {
        String[] texts = new String(names, StandardCharsets.UTF_8).split("\0", -1);
        int n = 2;
        int t = 0;
        List<Parameter> parameters = new ArrayList<>();
        for (int i = 0; i < numbers[0]; i++) {
            String name = texts[t++];
            int fieldCount = numbers[n + 5];
            List<Table.Field> fields = new ArrayList<>();
            for (int f = 0; f < fieldCount; f++) {
                int at = n + 6 + 4 * f;
                fields.add(new Table.Field(texts[t++], numbers[at], numbers[at + 2],
                        numbers[at + 3], numbers[at + 1]));
            }
            int type = numbers[n + 1];
            int length = numbers[n + 2];
            Table.Layout layout = type == RfcType.STRUCTURE || type == RfcType.ITAB
                    ? new Table.Layout(name.length() > 32 ? name.substring(0, 32) : name, length,
                            fields)
                    : null;
            parameters.add(new Parameter(name, Direction.values()[numbers[n]], type, length,
                    numbers[n + 3], numbers[n + 4] == 1, layout));
            n += 6 + 4 * fieldCount;
        }
        List<String> exceptions = new ArrayList<>();
        for (int i = 0; i < numbers[1]; i++) {
            exceptions.add(texts[t++]);
        }
        return new FunctionInterface(function, parameters, exceptions);
    }

    /** Builds an interface parameter after parameter. */
    public static final class Builder {
        private final String function;
        private final List<Parameter> parameters = new ArrayList<>();
        private final List<String> exceptions = new ArrayList<>();

        private Builder(String function) {
            if (function == null || function.isEmpty() || function.length() > 30) {
                throw new IllegalArgumentException("a function module name has 1 to 30 characters");
            }
            this.function = function;
        }

        /** A scalar the caller sends. DATE, TIME, FLOAT and the INTs take their own length. */
        public Builder importing(String name, int type, int length) {
            return add(name, Direction.IMPORTING, type, length, 0, null);
        }

        /** A packed number the caller sends. */
        public Builder importing(String name, int type, int length, int decimals) {
            return add(name, Direction.IMPORTING, type, length, decimals, null);
        }

        /** A structure the caller sends. */
        public Builder importing(String name, Table.Layout structure) {
            return add(name, Direction.IMPORTING, RfcType.STRUCTURE, structure.rowLength(), 0,
                    structure);
        }

        public Builder exporting(String name, int type, int length) {
            return add(name, Direction.EXPORTING, type, length, 0, null);
        }

        public Builder exporting(String name, int type, int length, int decimals) {
            return add(name, Direction.EXPORTING, type, length, decimals, null);
        }

        public Builder exporting(String name, Table.Layout structure) {
            return add(name, Direction.EXPORTING, RfcType.STRUCTURE, structure.rowLength(), 0,
                    structure);
        }

        public Builder changing(String name, int type, int length) {
            return add(name, Direction.CHANGING, type, length, 0, null);
        }

        public Builder changing(String name, int type, int length, int decimals) {
            return add(name, Direction.CHANGING, type, length, decimals, null);
        }

        public Builder table(String name, Table.Layout row) {
            return add(name, Direction.TABLES, RfcType.ITAB, row.rowLength(), 0, row);
        }

        /** The parameter added last may be left out by the caller. */
        public Builder optional() {
            if (parameters.isEmpty()) {
                throw new IllegalStateException("optional() follows the parameter it makes"
                        + " optional");
            }
            Parameter p = parameters.remove(parameters.size() - 1);
            parameters.add(new Parameter(p.name(), p.direction(), p.type(), p.length(),
                    p.decimals(), true, p.layout()));
            return this;
        }

        /** The ABAP exceptions the module may raise. */
        public Builder exceptions(String... keys) {
            for (String key : keys) {
                if (key == null || key.isEmpty() || key.length() > 32) {
                    throw new IllegalArgumentException("an ABAP exception name has 1 to 32"
                            + " characters");
                }
                exceptions.add(key);
            }
            return this;
        }

        public FunctionInterface build() {
            return new FunctionInterface(function, parameters, exceptions);
        }

        private Builder add(String name, Direction direction, int type, int length,
                int decimals, Table.Layout layout) {
            parameters.add(new Parameter(name, direction, type, ValueChecks.declaredLength(type,
                    length), decimals, false, layout));
            return this;
        }
    }
}
