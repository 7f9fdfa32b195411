package com.tarvik.sap.bapi.units;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.Table;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.zip.CRC32;

/**
 * A unit of work: one or more function calls under one transaction ID, executed by the server
 * all or none, exactly once; optionally in a named queue, whose units the server executes one
 * after another in the order they were created.
 *
 * <pre>{@code
 * Unit unit = Unit.builder().queue("ORDER-4711")
 *         .call("Z_BOOK", c -> c.setChar("ORDER", 10, "4711").setInt("AMOUNT", 5))
 *         .call("Z_POST", c -> c.setChar("ORDER", 10, "4711"))
 *         .build();
 * }</pre>
 *
 * <p>A unit has a compact form ({@link #encode()}) that the outbox keeps (and that a server
 * too old to take units on the wire receives in the carrier); it ends with a CRC-32, so that a
 * torn or garbled copy is recognised.
 */
public final class Unit {
    /** The most calls a unit holds. */
    public static final int MAX_CALLS = 1000;
    /** The most values a call of a unit gives. */
    public static final int MAX_VALUES = 1000;
    /** The longest compact form of a unit, in bytes. */
    public static final int MAX_BYTES = 1 << 20;
    /** The longest transaction ID, as the wire carries it. */
    public static final int MAX_ID_LENGTH = 24;
    /** The longest queue name. */
    public static final int MAX_QUEUE_LENGTH = 64;

    /**
     * The function a unit that needs more than one plain transactional call travels as to a
     * server that does not take units on the wire: its one parameter {@link #PARAMETER} holds
     * the unit's compact form. Servers of this kit run it.
     */
    public static final String CARRIER = "%%UNIT";
    /** The parameter of {@link #CARRIER} that holds the unit (type BYTE). */
    public static final String PARAMETER = "UNIT";

    /** The most tables a call of a unit gives. */
    public static final int MAX_TABLES = 1000;

    // The compact form of a unit without tables, which every server of this kit reads; units
    // with tables have the second form, whose calls end with their tables.
    private static final int MAGIC = 0x554e5431;
    private static final int MAGIC_WITH_TABLES = 0x554e5432;
    private static final SecureRandom RANDOM = new SecureRandom();

    private final String transactionId;
    private final String queue;
    private final long sequence;
    private final List<UnitCall> calls;

    private Unit(String transactionId, String queue, long sequence, List<UnitCall> calls) {
        this.transactionId = checkedText(transactionId, MAX_ID_LENGTH, "a transaction ID");
        this.queue = queue == null ? null : checkedText(queue, MAX_QUEUE_LENGTH, "a queue name");
        this.sequence = sequence;
        if (calls.isEmpty() || calls.size() > MAX_CALLS) {
            throw new IllegalArgumentException("a unit holds 1 to " + MAX_CALLS + " calls");
        }
        this.calls = List.copyOf(calls);
    }

    public static Builder builder() {
        return new Builder();
    }

    /** A new transaction ID: 24 hexadecimal digits, random. */
    public static String newTransactionId() {
        byte[] random = new byte[MAX_ID_LENGTH / 2];
        RANDOM.nextBytes(random);
        return HexFormat.of().withUpperCase().formatHex(random);
    }

    public String transactionId() {
        return transactionId;
    }

    /** The queue's name, or null for a unit in no queue. */
    public String queue() {
        return queue;
    }

    /**
     * Where the unit stands in the order of creation: given by the outbox that keeps it, 0
     * before. Within a queue, the server executes units in the order of this number.
     */
    public long sequence() {
        return sequence;
    }

    public List<UnitCall> calls() {
        return calls;
    }

    /** The same unit at {@code number} in the order of creation. */
    public Unit withSequence(long number) {
        return new Unit(transactionId, queue, number, calls);
    }

    /** Whether a call of the unit gives a table. */
    public boolean hasTables() {
        return calls.stream().anyMatch(call -> !call.tables().isEmpty());
    }

    /** The unit's compact form, at most {@link #MAX_BYTES}. */
    public byte[] encode() {
        boolean withTables = hasTables();
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (DataOutputStream out = new DataOutputStream(bytes)) {
            out.writeInt(withTables ? MAGIC_WITH_TABLES : MAGIC);
            out.writeInt(0);
            out.writeUTF(transactionId);
            out.writeUTF(queue == null ? "" : queue);
            out.writeLong(sequence);
            out.writeInt(calls.size());
            for (UnitCall call : calls) {
                out.writeUTF(call.function());
                List<UnitCall.Value> values = call.values();
                out.writeInt(values.size());
                for (UnitCall.Value value : values) {
                    out.writeUTF(value.name());
                    out.writeInt(value.type());
                    out.writeInt(value.length());
                    byte[] valueBytes = value.bytes();
                    out.writeInt(valueBytes.length);
                    out.write(valueBytes);
                }
                if (withTables) {
                    writeTables(out, call.tables());
                }
            }
            out.writeInt(0);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        byte[] encoded = bytes.toByteArray();
        if (encoded.length > MAX_BYTES) {
            throw new IllegalArgumentException("the unit takes " + encoded.length
                    + " bytes, more than " + MAX_BYTES + ": split it into smaller units");
        }
        ByteBuffer buffer = ByteBuffer.wrap(encoded);
        buffer.putInt(4, encoded.length);
        buffer.putInt(encoded.length - 4, checksum(encoded, encoded.length - 4));
        return encoded;
    }

    /**
     * The unit whose compact form starts {@code bytes} (anything after it is ignored).
     *
     * @throws IllegalArgumentException when the bytes are not a whole, intact unit
     */
    public static Unit decode(byte[] bytes) {
        ByteBuffer buffer = ByteBuffer.wrap(bytes);
        if (bytes.length < 12
                || buffer.getInt(0) != MAGIC && buffer.getInt(0) != MAGIC_WITH_TABLES) {
            throw garbled("it does not start like one");
        }
        int length = buffer.getInt(4);
        if (length < 12 || length > bytes.length || length > MAX_BYTES) {
            throw garbled("its length " + length + " does not fit the " + bytes.length + " bytes");
        }
        if (buffer.getInt(length - 4) != checksum(bytes, length - 4)) {
            throw garbled("its checksum does not match");
        }
        try (DataInputStream in = new DataInputStream(
                new ByteArrayInputStream(bytes, 8, length - 12))) {
            String transactionId = in.readUTF();
            String queue = in.readUTF();
            long sequence = in.readLong();
            int callCount = count(in, MAX_CALLS, "calls");
            List<UnitCall> calls = new ArrayList<>(callCount);
            for (int i = 0; i < callCount; i++) {
                UnitCall call = new UnitCall(in.readUTF());
                int valueCount = count(in, MAX_VALUES, "values");
                for (int v = 0; v < valueCount; v++) {
                    String name = in.readUTF();
                    int type = in.readInt();
                    int valueLength = in.readInt();
                    byte[] value = new byte[count(in, in.available(), "value bytes")];
                    in.readFully(value);
                    call.add(new UnitCall.Value(name, type, valueLength, value));
                }
                if (buffer.getInt(0) == MAGIC_WITH_TABLES) {
                    readTables(in, call);
                }
                calls.add(call);
            }
            if (in.available() != 0) {
                throw garbled("bytes are left after its last call");
            }
            return new Unit(transactionId, queue.isEmpty() ? null : queue, sequence, calls);
        } catch (IOException e) {
            throw garbled("it ends inside a call: " + e.getMessage());
        }
    }

    private static void writeTables(DataOutputStream out, List<UnitCall.TableValue> tables)
            throws IOException {
        out.writeInt(tables.size());
        for (UnitCall.TableValue table : tables) {
            out.writeUTF(table.name());
            Table.Layout layout = table.layout();
            out.writeUTF(layout.structure());
            out.writeInt(layout.rowLength());
            out.writeInt(layout.fields().size());
            for (Table.Field field : layout.fields()) {
                out.writeUTF(field.name());
                out.writeInt(field.type());
                out.writeInt(field.length());
                out.writeInt(field.decimals());
                out.writeInt(field.offset());
            }
            byte[] rows = table.rows();
            out.writeInt(rows.length);
            out.write(rows);
        }
    }

    private static void readTables(DataInputStream in, UnitCall call) throws IOException {
        int tableCount = count(in, MAX_TABLES, "tables");
        for (int t = 0; t < tableCount; t++) {
            String name = in.readUTF();
            String structure = in.readUTF();
            int rowLength = in.readInt();
            int fieldCount = count(in, in.available(), "fields");
            List<Table.Field> fields = new ArrayList<>(fieldCount);
            for (int f = 0; f < fieldCount; f++) {
                fields.add(new Table.Field(in.readUTF(), in.readInt(), in.readInt(), in.readInt(),
                        in.readInt()));
            }
            byte[] rows = new byte[count(in, in.available(), "row bytes")];
            in.readFully(rows);
            call.add(new UnitCall.TableValue(name,
                    new Table.Layout(structure, rowLength, fields), rows));
        }
    }

    private static int count(DataInputStream in, int most, String what) throws IOException {
        int count = in.readInt();
        if (count < 0 || count > most) {
            throw garbled(count + " " + what + ", more than the " + most + " that fit");
        }
        return count;
    }

    private static IllegalArgumentException garbled(String why) {
        return new IllegalArgumentException("not an intact unit: " + why);
    }

    private static int checksum(byte[] bytes, int length) {
        CRC32 crc = new CRC32();
        crc.update(bytes, 0, length);
        return (int) crc.getValue();
    }

    private static String checkedText(String text, int longest, String what) {
        if (text == null || text.isEmpty() || text.length() > longest
                || !text.chars().allMatch(c -> c > ' ' && c < 127)) {
            throw new IllegalArgumentException(what + " has 1 to " + longest
                    + " printable characters without blanks");
        }
        return text;
    }

    /** Sets the values of one call of a unit. */
    @FunctionalInterface
    public interface Values {
        void set(UnitCall call) throws JRfcJniException;
    }

    /** Collects a unit's calls. */
    public static final class Builder {
        private final List<UnitCall> calls = new ArrayList<>();
        private String transactionId;
        private String queue;

        private Builder() {
        }

        /** Puts the unit in the queue {@code name}. */
        public Builder queue(String name) {
            this.queue = name;
            return this;
        }

        /**
         * Sends the unit under an ID the application made and keeps (at most 24 printable
         * characters); without it the unit gets a new random one.
         */
        public Builder transactionId(String id) {
            this.transactionId = id;
            return this;
        }

        /** Adds a call of {@code function}, its values set by {@code values}. */
        public Builder call(String function, Values values) throws JRfcJniException {
            UnitCall call = new UnitCall(function);
            values.set(call);
            calls.add(call);
            return this;
        }

        public Unit build() {
            return new Unit(transactionId != null ? transactionId : newTransactionId(), queue, 0,
                    calls);
        }
    }
}
