import com.tarvik.sap.bapi.client.FunctionCall;
import com.tarvik.sap.bapi.client.RfcClient;
import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.rfcserver.FileTransactionStore;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import com.tarvik.sap.bapi.rfcserver.JdbcTransactionStore;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import com.tarvik.sap.bapi.rfcserver.TransactionStore;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Units per second through each transaction store (file, SQLite, PostgreSQL), with 1 and 8
 * client threads, against plain synchronous calls of the same module in the same run: the
 * ratio is what counts. Each unit is one call of Z_NOTE, kept in an SQLite outbox, sent,
 * confirmed and removed. The PostgreSQL is the bench's own (tests/support/postgres_fixture.sh).
 *
 * <p>Arguments: the fixture script, the seconds per measurement.
 */
public final class UnitBench {
    private static final int[] THREADS = {1, 8};

    private interface Operation {
        void run(int thread) throws Exception;
    }

    private UnitBench() {
    }

    private static double rate(int threads, long millis, Operation operation) throws Exception {
        AtomicBoolean running = new AtomicBoolean(true);
        AtomicLong done = new AtomicLong();
        List<Thread> workers = new ArrayList<>();
        List<Throwable> failures = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            int thread = t;
            Thread worker = new Thread(() -> {
                try {
                    while (running.get()) {
                        operation.run(thread);
                        done.incrementAndGet();
                    }
                } catch (Throwable e) {
                    synchronized (failures) {
                        failures.add(e);
                    }
                }
            });
            workers.add(worker);
            worker.start();
        }
        long start = System.nanoTime();
        Thread.sleep(millis);
        running.set(false);
        for (Thread worker : workers) {
            worker.join();
        }
        if (!failures.isEmpty()) {
            throw new IllegalStateException(failures.get(0));
        }
        return done.get() / ((System.nanoTime() - start) / 1e9);
    }

    public static void main(String[] args) throws Exception {
        long millis = Long.parseLong(args[1]) * 1000;
        Path work = Files.createTempDirectory("unit-bench");
        Path postgres = work.resolve("postgres-server");
        run(args[0], "start", postgres);
        try {
            Properties logon = new Properties();
            logon.setProperty("user", Files.readString(postgres.resolve("user")).trim());
            logon.setProperty("password", Files.readString(postgres.resolve("password")).trim());
            String url = Files.readString(postgres.resolve("url")).trim();
            System.out.printf("%-10s %7s %12s %12s %6s%n", "store", "threads", "calls/s",
                    "units/s", "ratio");
            for (String kind : List.of("file", "sqlite", "postgres")) {
                Path directory = Files.createDirectory(work.resolve(kind));
                TransactionStore store = switch (kind) {
                    case "file" -> new FileTransactionStore(directory.resolve("ids.log"));
                    case "sqlite" -> JdbcTransactionStore.sqlite(directory.resolve("ids.db"));
                    default -> JdbcTransactionStore.postgres(url, logon);
                };
                measure(kind, store, directory, millis);
            }
        } finally {
            run(args[0], "stop", postgres);
            try (var files = Files.walk(work)) {
                for (Path path : files.sorted(Comparator.reverseOrder()).toList()) {
                    Files.delete(path);
                }
            }
        }
    }

    private static void measure(String kind, TransactionStore store, Path directory, long millis)
            throws Exception {
        FunctionModule note = FunctionModule.named("Z_NOTE").importing("N", RfcType.INT, 0)
                .implementation(call -> call.exporting().setInt("N",
                        call.importing().getInt("N")))
                .build();
        try (RfcFunctionServer server = RfcFunctionServer.builder().module(note).threads(8)
                .transactionStore(store).start();
                RfcClientPool pool = new RfcClientPool(
                        RfcDestination.loopback("BENCH", server.port()), 8);
                Outbox outbox = SqliteOutbox.open(directory.resolve("outbox.db"));
                UnitSender sender = new UnitSender(pool, outbox)) {
            for (int threads : THREADS) {
                List<RfcClient> clients = new ArrayList<>();
                for (int t = 0; t < threads; t++) {
                    clients.add(RfcClient.open(RfcDestination.loopback("BENCH", server.port())));
                }
                double calls = rate(threads, millis, thread -> {
                    try (FunctionCall call = clients.get(thread).function("Z_NOTE")) {
                        call.setInt("N", thread).expectInt("N").call();
                    }
                });
                clients.forEach(RfcClient::close);
                double units = rate(threads, millis, thread -> sender.send(Unit.builder()
                        .call("Z_NOTE", c -> c.setInt("N", thread)).build()));
                System.out.printf("%-10s %7d %12.0f %12.0f %6.2f%n", kind, threads, calls,
                        units, units / calls);
            }
        }
    }

    private static void run(String script, String command, Path state) throws Exception {
        Process process = new ProcessBuilder(script, command, state.toString()).inheritIO()
                .start();
        if (process.waitFor() != 0) {
            throw new IllegalStateException(script + " " + command + " failed");
        }
    }
}
