package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A server process for the tests that need a second JVM: serves Z_ECHO, Z_RECORD (appends a
 * line to the effects file for every execution) and Z_SLOW (notes its start in the effects
 * file, then sleeps), prints "PORT <n>" and runs until its standard input ends or it is killed.
 *
 * <p>Arguments: the transaction file, the effects file.
 */
public final class ServerMain {
    private ServerMain() {
    }

    private static void note(Path effects, String line) throws IOException {
        try (FileChannel file = FileChannel.open(effects, StandardOpenOption.CREATE,
                StandardOpenOption.WRITE, StandardOpenOption.APPEND)) {
            file.write(java.nio.ByteBuffer.wrap((line + "\n").getBytes(StandardCharsets.US_ASCII)));
            file.force(false);
        }
    }

    public static void main(String[] args) throws Exception {
        Path transactions = Path.of(args[0]);
        Path effects = Path.of(args[1]);
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Fixtures.echo(new AtomicInteger()))
                .module(FunctionModule.named("Z_RECORD")
                        .implementation(call -> note(effects, "record")).build())
                .module(FunctionModule.named("Z_SLOW").implementation(call -> {
                    note(effects, "slow");
                    Thread.sleep(600_000);
                }).build())
                .threads(2)
                .transactionFile(transactions)
                .start()) {
            System.out.println("PORT " + server.port());
            System.out.flush();
            while (System.in.read() >= 0) {
                // Runs until the test closes our input.
            }
        }
    }
}
