package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * The Java side of rfcserver_bench: Z_SMALL echoes its CHAR parameter TEXT, Z_TABLE sends its
 * table ROWS back. Arguments: the number of server threads, the file to write the port to.
 */
public final class BenchServer {
    private BenchServer() {
    }

    public static void main(String[] args) throws Exception {
        Table.Layout row = Table.Layout.of("ZBENCH_ROW")
                .field("KEY", RfcType.CHAR, 10)
                .field("COUNT", RfcType.INT, 4)
                .field("AMOUNT", RfcType.BCD, 8, 2)
                .field("RATE", RfcType.FLOAT, 8)
                .field("DAY", RfcType.DATE, 8)
                .build();
        // Beside the port file, which the bench removes with it: the bench kills this process.
        Path transactions = Path.of(args[1] + ".tid");
        Files.deleteIfExists(transactions);
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(FunctionModule.named("Z_SMALL").importing("TEXT", RfcType.CHAR, 20)
                        .exportCapacity(1)
                        .implementation(call -> call.exporting()
                                .setHex("TEXT", RfcType.CHAR, 20, call.importing().getHex("TEXT")))
                        .build())
                .module(FunctionModule.named("Z_TABLE").table("ROWS", row).exportCapacity(0)
                        .implementation(call -> { })
                        .build())
                .threads(Integer.parseInt(args[0]))
                .transactionFile(transactions)
                .start()) {
            Path portFile = Path.of(args[1]);
            Path temporary = Path.of(args[1] + ".tmp");
            Files.writeString(temporary, server.port() + "\n", StandardCharsets.US_ASCII);
            Files.move(temporary, portFile, StandardCopyOption.ATOMIC_MOVE);
            Thread.sleep(Long.MAX_VALUE);
        }
    }
}
