import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.rfcserver.FileTransactionStore;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import com.tarvik.sap.bapi.rfcserver.JdbcTransactionStore;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import com.tarvik.sap.bapi.rfcserver.TransactionStore;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Units per second through each transaction store (file, SQLite, PostgreSQL), with 1 and 8
 * client threads, against plain synchronous calls of the same module through the same pool in
 * the same run: the ratio is what counts. Each unit is one call of Z_NOTE, kept in an SQLite
 * outbox, sent, confirmed and removed; "send" waits for each unit's confirmation, "submit"
 * keeps up to {@link UnitSender#MAX_IN_FLIGHT} units in flight per sender and counts the
 * confirmed ones, and "submitAll" does the same with 8 units a thread keeps with one forced
 * write. Each figure is measured several times, calls and units taking turns; the table gives
 * the minimum, median and maximum. The PostgreSQL is the bench's own
 * (tests/support/postgres_fixture.sh). First it prints how long a forced write of this disk
 * takes (t, one thread rewriting 4 KiB and forcing it, as a log does): "send" waits for two
 * on its way (outbox, server commit), so a thread sends at most about 1/(2t) units per
 * second, n threads submit at most about n/t, and submitAll about 8n/t, however the writes are
 * shared.
 *
 * <p>Arguments: the fixture script, the seconds per measurement, the runs (default 3).
 */
public final class UnitBench {
    private static final int[] THREADS = {1, 8};

    // The units one thread hands to submitAll at once.
    private static final int TOGETHER = 8;

    // Connections and server threads: enough for the units a sender keeps in flight.
    private static final int CONNECTIONS = 32;

    /** Work of one thread that counts what it finished in {@code done}. */
    private interface Operation {
        void run(int thread, AtomicLong done, List<Throwable> failures) throws Exception;
    }

    /** Work done when it returns. */
    private interface Synchronous {
        void run(int thread) throws Exception;
    }

    private static Operation synchronous(Synchronous work) {
        return (thread, done, failures) -> {
            work.run(thread);
            done.incrementAndGet();
        };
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
                        operation.run(thread, done, failures);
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
        long finished = done.get();
        double seconds = (System.nanoTime() - start) / 1e9;
        running.set(false);
        for (Thread worker : workers) {
            worker.join();
        }
        synchronized (failures) {
            if (!failures.isEmpty()) {
                throw new IllegalStateException(failures.get(0));
            }
        }
        return finished / seconds;
    }

    public static void main(String[] args) throws Exception {
        long millis = Long.parseLong(args[1]) * 1000;
        int runs = args.length > 2 ? Integer.parseInt(args[2]) : 3;
        Path work = Files.createTempDirectory("unit-bench");
        Path postgres = work.resolve("postgres-server");
        // Stopped on the way out of the JVM, also when it is interrupted or terminated.
        Runtime.getRuntime().addShutdownHook(new Thread(() -> cleanUp(args[0], postgres, work)));
        run(args[0], "start", postgres);
        Properties logon = new Properties();
        logon.setProperty("user", Files.readString(postgres.resolve("user")).trim());
        logon.setProperty("password", Files.readString(postgres.resolve("password")).trim());
        String url = Files.readString(postgres.resolve("url")).trim();
        System.out.printf("forced write: %.3f ms%n", forcedWriteMillis(work, millis));
        System.out.printf("%-10s %-6s %7s %20s %20s %16s%n", "store", "mode", "threads",
                "calls/s min/med/max", "units/s min/med/max", "ratio min/med/max");
        for (String kind : List.of("file", "sqlite", "postgres")) {
            Path directory = Files.createDirectory(work.resolve(kind));
            TransactionStore store = switch (kind) {
                case "file" -> new FileTransactionStore(directory.resolve("ids.log"));
                case "sqlite" -> JdbcTransactionStore.sqlite(directory.resolve("ids.db"));
                default -> JdbcTransactionStore.postgres(url, logon);
            };
            measure(kind, store, directory, millis, runs);
        }
    }

    // Milliseconds one forced 4 KiB rewrite of a file takes, over `millis`.
    private static double forcedWriteMillis(Path work, long millis) throws Exception {
        Path file = work.resolve("forced");
        long forces = 0;
        long start = System.nanoTime();
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.CREATE,
                StandardOpenOption.WRITE)) {
            ByteBuffer block = ByteBuffer.allocate(4096);
            for (long end = start + millis * 1_000_000; System.nanoTime() < end; forces++) {
                block.clear();
                channel.write(block, 0);
                channel.force(false);
            }
        }
        Files.delete(file);
        return (System.nanoTime() - start) / 1e6 / forces;
    }

    // Stops the bench's PostgreSQL and removes its files; reports what it could not do.
    private static void cleanUp(String script, Path postgres, Path work) {
        try {
            run(script, "stop", postgres);
            try (var files = Files.walk(work)) {
                for (Path path : files.sorted(Comparator.reverseOrder()).toList()) {
                    Files.delete(path);
                }
            }
        } catch (Exception e) {
            System.err.println("unit bench: cleaning up " + work + " failed: " + e);
        }
    }

    private static void measure(String kind, TransactionStore store, Path directory, long millis,
            int runs) throws Exception {
        FunctionModule note = FunctionModule.named("Z_NOTE").importing("N", RfcType.INT, 0)
                .implementation(call -> call.exporting().setInt("N",
                        call.importing().getInt("N")))
                .build();
        try (RfcFunctionServer server = RfcFunctionServer.builder().module(note)
                .threads(CONNECTIONS).transactionStore(store).start();
                RfcClientPool pool = new RfcClientPool(
                        RfcDestination.loopback("BENCH", server.port()), CONNECTIONS);
                Outbox outbox = SqliteOutbox.open(directory.resolve("outbox.db"));
                UnitSender sender = new UnitSender(pool, outbox)) {
            Operation send = synchronous(thread -> sender.send(unit(thread)));
            AtomicLong outstanding = new AtomicLong();
            Operation submit = (thread, done, failures) -> {
                outstanding.incrementAndGet();
                sender.submit(unit(thread)).whenComplete((id, failure) -> counted(outstanding,
                        done, failures, failure));
            };
            Operation submitAll = (thread, done, failures) -> {
                List<Unit> units = new ArrayList<>(TOGETHER);
                for (int i = 0; i < TOGETHER; i++) {
                    units.add(unit(thread));
                }
                outstanding.addAndGet(TOGETHER);
                for (CompletableFuture<String> sent : sender.submitAll(units)) {
                    sent.whenComplete((id, failure) -> counted(outstanding, done, failures,
                            failure));
                }
            };
            for (int threads : THREADS) {
                for (String mode : List.of("send", "submit", "submitAll")) {
                    double[] calls = new double[runs];
                    double[] units = new double[runs];
                    double[] ratios = new double[runs];
                    for (int i = 0; i < runs; i++) {
                        calls[i] = rate(threads, millis,
                                synchronous(thread -> plainCall(pool, thread)));
                        units[i] = rate(threads, millis, switch (mode) {
                            case "send" -> send;
                            case "submit" -> submit;
                            default -> submitAll;
                        });
                        while (outstanding.get() > 0) {
                            Thread.sleep(10); // the next figure starts with no unit in flight
                        }
                        ratios[i] = units[i] / calls[i];
                    }
                    System.out.printf("%-10s %-6s %7d %20s %20s %16s%n", kind, mode, threads,
                            spread("%.0f", calls), spread("%.0f", units),
                            spread("%.2f", ratios));
                }
            }
        }
    }

    // A unit in flight ended: counted when it was sent, kept as the run's failure when not.
    private static void counted(AtomicLong outstanding, AtomicLong done, List<Throwable> failures,
            Throwable failure) {
        outstanding.decrementAndGet();
        if (failure == null) {
            done.incrementAndGet();
        } else {
            synchronized (failures) {
                failures.add(failure);
            }
        }
    }

    private static Unit unit(int thread) throws Exception {
        return Unit.builder().call("Z_NOTE", c -> c.setInt("N", thread)).build();
    }

    // The same module as a unit's, synchronously, on a connection of the same pool.
    private static void plainCall(RfcClientPool pool, int thread) throws Exception {
        try (RfcClientPool.Lease lease = pool.acquire();
                RfcParameter exporting = new RfcParameter(1);
                RfcParameter importing = new RfcParameter(1)) {
            exporting.setInt("N", thread);
            importing.export("N", RfcType.INT);
            lease.client().connection().callReceive("Z_NOTE", exporting, importing, null);
        }
    }

    // "min/median/max" of the figures.
    private static String spread(String format, double[] figures) {
        double[] sorted = figures.clone();
        Arrays.sort(sorted);
        return String.format(format + "/" + format + "/" + format, sorted[0],
                sorted[sorted.length / 2], sorted[sorted.length - 1]);
    }

    private static void run(String script, String command, Path state) throws Exception {
        Process process = new ProcessBuilder(script, command, state.toString()).inheritIO()
                .start();
        if (process.waitFor() != 0) {
            throw new IllegalStateException(script + " " + command + " failed");
        }
    }
}
