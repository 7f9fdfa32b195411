import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.rfcserver.FileTransactionStore;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import com.tarvik.sap.bapi.rfcserver.TransactionStore;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * The server the crash driver kills: Z_CRASH appends "run <tid> <pid>" to the effects file for
 * every execution (after waiting 1.5 s when SLOW is "X"), and the durable store's every commit
 * record is followed by "commit <tid> <pid>" there. A run without its commit line is one the
 * server died between. Prints "PORT <n>" and serves until its standard input ends or it is
 * killed.
 *
 * <p>Arguments: the transaction file, the effects file.
 */
public final class CrashServer {
    private static final long PID = ProcessHandle.current().pid();
    // Longer than the clients' reply wait: they resend while the first run waits.
    private static final long SLOW_MILLIS = 1500;

    private final FileChannel effects;

    private CrashServer(Path effectsFile) throws IOException {
        effects = FileChannel.open(effectsFile, StandardOpenOption.CREATE,
                StandardOpenOption.WRITE, StandardOpenOption.APPEND);
    }

    // One write per line: a killed process leaves whole lines (the page cache outlives it).
    private synchronized void note(String what, String transactionId) throws IOException {
        ByteBuffer line = ByteBuffer.wrap((what + " " + transactionId + " " + PID + "\n")
                .getBytes(StandardCharsets.US_ASCII));
        while (line.hasRemaining()) {
            effects.write(line);
        }
    }

    /** The durable store, with a note after each commit record it made durable. */
    private final class NotingStore implements TransactionStore {
        private final FileTransactionStore store;

        NotingStore(Path file) throws IOException {
            store = new FileTransactionStore(file);
        }

        @Override
        public boolean isCommitted(String transactionId) throws IOException {
            return store.isCommitted(transactionId);
        }

        @Override
        public void committed(String transactionId) throws IOException {
            store.committed(transactionId);
            note("commit", transactionId);
        }

        @Override
        public void confirmed(String transactionId) throws IOException {
            store.confirmed(transactionId);
        }

        @Override
        public void close() throws IOException {
            store.close();
        }
    }

    public static void main(String[] args) throws Exception {
        CrashServer server = new CrashServer(Path.of(args[1]));
        FunctionModule append = FunctionModule.named("Z_CRASH")
                .importing("TID", RfcType.CHAR, 24)
                .importing("SLOW", RfcType.CHAR, 1)
                .implementation(call -> {
                    if (call.importing().getText("SLOW").equals("X")) {
                        Thread.sleep(SLOW_MILLIS);
                    }
                    server.note("run", call.importing().getText("TID"));
                })
                .build();
        try (RfcFunctionServer running = RfcFunctionServer.builder()
                .module(append)
                .threads(2)
                .transactionStore(server.new NotingStore(Path.of(args[0])))
                .start()) {
            System.out.println("PORT " + running.port());
            System.out.flush();
            while (System.in.read() >= 0) {
                // Serves until the driver closes our input.
            }
            if (running.failureCount() > 0) {
                System.out.println("FAILURES " + running.failureCount() + " " + running.failures());
            }
        }
    }
}
