package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertNotEquals;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;

/** The function modules, layouts and client the server tests share. */
final class Fixtures {
    /** A row with a field of each kind a table carries. */
    static final Table.Layout ROW = Table.Layout.of("ZSRV_ROW")
            .field("KEY", RfcType.CHAR, 10)
            .field("COUNT", RfcType.INT, 4)
            .field("AMOUNT", RfcType.BCD, 8, 2)
            .field("RATE", RfcType.FLOAT, 8)
            .field("DAY", RfcType.DATE, 8)
            .build();

    /** One parameter of every type; a length of 0 is the type's own. */
    static final List<FunctionModule.Parameter> PARAMETERS = List.of(
            new FunctionModule.Parameter("TEXT", RfcType.CHAR, 20),
            new FunctionModule.Parameter("DAY", RfcType.DATE, 0),
            new FunctionModule.Parameter("CLOCK", RfcType.TIME, 0),
            new FunctionModule.Parameter("DIGITS", RfcType.NUM, 8),
            new FunctionModule.Parameter("RAW", RfcType.BYTE, 4),
            new FunctionModule.Parameter("AMOUNT", RfcType.BCD, 8),
            new FunctionModule.Parameter("I", RfcType.INT, 0),
            new FunctionModule.Parameter("I1", RfcType.INT1, 0),
            new FunctionModule.Parameter("I2", RfcType.INT2, 0),
            new FunctionModule.Parameter("F", RfcType.FLOAT, 0));

    /** Length of Z_TEXT's TEXT and of a LINE, in bytes. */
    static final int TEXT_FIELD = 40;
    static final Table.Layout LINE = Table.Layout.of("ZTEXT_LINE")
            .field("LINE", RfcType.CHAR, TEXT_FIELD)
            .build();

    private Fixtures() {
    }

    /** Z_TEXT: answers TEXT as "<TEXT>" in ECHO, and turns each LINE of LINES into "[LINE]". */
    static FunctionModule text() {
        return FunctionModule.named("Z_TEXT")
                .importing("TEXT", RfcType.CHAR, TEXT_FIELD)
                .table("LINES", LINE)
                .implementation(call -> {
                    call.exporting().setChar("ECHO", TEXT_FIELD + 2,
                            "<" + call.importing().getText("TEXT") + ">");
                    for (Table.Row row : call.table("LINES").rows()) {
                        row.setText("LINE", "[" + row.getText("LINE") + "]");
                    }
                }).build();
    }

    /** Z_ECHO: sends back every parameter unchanged, and the table ROWS as it came. */
    static FunctionModule echo(AtomicInteger calls) {
        FunctionModule.Builder builder = FunctionModule.named("Z_ECHO").table("ROWS", ROW);
        for (FunctionModule.Parameter p : PARAMETERS) {
            builder.importing(p.name(), p.type(), p.length());
        }
        return builder.implementation(call -> {
            calls.incrementAndGet();
            for (FunctionModule.Parameter p : PARAMETERS) {
                byte[] value = call.importing().getHex(p.name());
                call.exporting().setHex(p.name(), p.type(), value.length, value);
            }
        }).build();
    }

    /** Z_FAIL: answers with the ABAP exception NOT_FOUND, and one row added to ROWS. */
    static FunctionModule fail() {
        return FunctionModule.named("Z_FAIL").table("ROWS", ROW).implementation(call -> {
            call.table("ROWS").newRow().setText("KEY", "RAISED");
            throw new AbapException("NOT_FOUND");
        }).build();
    }

    /** An internal table of ROW with `count` rows whose fields all differ from row to row. */
    static Table rows(JniSettings settings, int count) throws JRfcJniException {
        Table rows = new Table(settings, ROW, Table.INTERNAL_TABLE);
        rows.create();
        for (int i = 0; i < count; i++) {
            Table.Row row = rows.newRow();
            row.setText("KEY", "K" + i);
            row.setInt("COUNT", i - count / 2);
            row.setDecimal("AMOUNT", new BigDecimal(i).movePointLeft(2).negate());
            row.setDouble("RATE", i / 3.0);
            row.setText("DAY", "20260101");
        }
        return rows;
    }

    /** Every row's bytes. */
    static List<byte[]> rowBytes(Table table) throws JRfcJniException {
        List<byte[]> rows = new ArrayList<>();
        for (int i = 0; i < table.rowCount(); i++) {
            rows.add(table.getRow(i));
        }
        return rows;
    }

    /** Fills the client's side of Z_ECHO: a value for every parameter. */
    static RfcParameter echoArguments(int seed) throws JRfcJniException {
        RfcParameter p = new RfcParameter(PARAMETERS.size());
        p.setChar("TEXT", 20, "text " + seed)
                .setDate("DAY", "20261215")
                .setTime("CLOCK", "235959")
                .setNum("DIGITS", 8, Integer.toString(seed))
                .setHex("RAW", RfcType.BYTE, 4, new byte[] {1, (byte) 0xff, 0, (byte) seed})
                .setBcd("AMOUNT", 8, 2, "-12345.67")
                .setInt("I", -seed)
                .setInt1("I1", (byte) 200)
                .setInt2("I2", (short) -300)
                .setDouble("F", 0.1 * seed);
        return p;
    }

    /** Declares what the client receives from Z_ECHO. */
    static RfcParameter echoResults() throws JRfcJniException {
        RfcParameter p = new RfcParameter(PARAMETERS.size());
        for (FunctionModule.Parameter parameter : PARAMETERS) {
            if (parameter.length() > 0) {
                p.export(parameter.name(), parameter.type(), parameter.length());
            } else {
                p.export(parameter.name(), parameter.type());
            }
        }
        return p;
    }

    /** A client connection made of the RFC layer's client calls. */
    static final class Client implements AutoCloseable {
        final int handle;

        Client(int port) {
            handle = ClientHooks.open("HOST=127.0.0.1 PORT=" + port + " DEST=TEST USER=tester");
            assertNotEquals(0, handle, "the client connects");
        }

        int call(String function, RfcParameter exporting, RfcParameter importing,
                com.tarvik.sap.bapi.jni.RfcTableParameter tables) {
            return ClientHooks.callReceive(handle, function, handle(exporting),
                    handle(importing), tables == null ? 0 : tables.handle());
        }

        @Override
        public void close() {
            ClientHooks.close(handle);
        }

        private static long handle(RfcParameter parameters) {
            return parameters == null ? 0 : parameters.handle();
        }
    }
}
