import java.io.IOException;
import java.net.ServerSocket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.Random;
import java.util.concurrent.TimeUnit;

/**
 * Kills its own processes again and again while units flow: two UnitCrashServer processes on
 * one PostgreSQL store, one UnitCrashClient with an SQLite outbox and both servers in its
 * destination. At random moments one of the three is SIGKILLed and started again, until the
 * kills are done; then the client sends what it has pending and ends. At the end every call of
 * every unit the client created has its effect exactly once, each queue's units took effect
 * in the order they were created, no queue is stopped, and no process printed a JNI warning.
 * Everything runs on loopback; only processes this driver started are killed.
 *
 * <p>Arguments: the java launcher, the class path, the library path, the work directory, the
 * PostgreSQL fixture's folder, the kills, the units to create at least, the seconds the kills
 * may take at most.
 */
public final class UnitCrashDriver {
    private static final long FINISH_MILLIS = 30_000;

    private final String[] args;
    private final Path work;
    private final String url;
    private final Properties logon = new Properties();
    private final int[] ports = new int[2];
    private final Process[] processes = new Process[3];
    private int starts;

    private UnitCrashDriver(String[] args) throws IOException {
        this.args = args;
        this.work = Path.of(args[3]);
        Path postgres = Path.of(args[4]);
        this.url = Files.readString(postgres.resolve("url")).trim();
        logon.setProperty("user", Files.readString(postgres.resolve("user")).trim());
        logon.setProperty("password", Files.readString(postgres.resolve("password")).trim());
    }

    public static void main(String[] args) throws Exception {
        UnitCrashDriver driver = new UnitCrashDriver(args);
        boolean passed;
        try {
            passed = driver.run(Integer.parseInt(args[5]), Integer.parseInt(args[6]),
                    Long.parseLong(args[7]) * 1000);
        } finally {
            driver.killAll();
        }
        System.exit(passed ? 0 : 1);
    }

    private static int freePort() throws IOException {
        try (ServerSocket socket = new ServerSocket(0)) {
            return socket.getLocalPort();
        }
    }

    // Process 0 and 1 are the servers, 2 the client; each logs to its own file.
    private Process start(int which) throws IOException {
        List<String> command = new ArrayList<>(List.of(args[0], "-Xcheck:jni",
                "-Djava.library.path=" + args[2], "-cp", args[1]));
        if (which < 2) {
            command.addAll(List.of("UnitCrashServer", url, logon.getProperty("user"),
                    logon.getProperty("password"), Integer.toString(ports[which])));
        } else {
            command.addAll(List.of("UnitCrashClient", work.toString(),
                    Integer.toString(ports[0]), Integer.toString(ports[1])));
        }
        starts++;
        Path log = work.resolve("process-" + which + ".log");
        return processes[which] = new ProcessBuilder(command).redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.appendTo(log.toFile())).start();
    }

    private void killAll() throws InterruptedException {
        for (Process process : processes) {
            if (process != null) {
                process.destroyForcibly();
                process.waitFor(10, TimeUnit.SECONDS);
            }
        }
    }

    private boolean run(int kills, int units, long killMillis) throws Exception {
        // A new run starts from nothing: no outbox, no record of created units.
        if (Files.exists(work)) {
            try (var old = Files.walk(work)) {
                for (Path path : old.sorted(Comparator.reverseOrder()).toList()) {
                    Files.delete(path);
                }
            }
        }
        Files.createDirectories(work);
        try (Connection connection = DriverManager.getConnection(url, logon);
                Statement statement = connection.createStatement()) {
            statement.execute("CREATE TABLE effects (id BIGSERIAL PRIMARY KEY,"
                    + " unit INT NOT NULL, call INT NOT NULL)");
        }
        ports[0] = freePort();
        ports[1] = freePort();
        for (int which = 0; which < 3; which++) {
            start(which);
        }
        Random random = new Random();
        long deadline = System.currentTimeMillis() + killMillis;
        int killed = 0;
        int[] byProcess = new int[3];
        while ((killed < kills || UnitCrashClient.created(work) < units)
                && System.currentTimeMillis() < deadline) {
            // The client takes longest to start again: it is killed one time in five.
            Thread.sleep(300 + random.nextInt(900));
            int which = Math.min(random.nextInt(5) / 2, 2);
            processes[which].destroyForcibly();
            processes[which].waitFor(10, TimeUnit.SECONDS);
            killed++;
            byProcess[which]++;
            start(which);
        }
        Files.writeString(work.resolve("stop"), "stop");
        Process client = processes[2];
        if (!client.waitFor(FINISH_MILLIS, TimeUnit.MILLISECONDS) || client.exitValue() != 0) {
            System.out.println("FAIL the client did not send all its units within "
                    + FINISH_MILLIS + " ms; see " + work.resolve("process-2.log"));
            return false;
        }
        int created = UnitCrashClient.created(work);
        System.out.printf("kills %d (server 1: %d, server 2: %d, client: %d), starts %d,"
                + " units %d%n", killed, byProcess[0], byProcess[1], byProcess[2], starts,
                created);
        if (killed < kills || created < units) {
            System.out.println("FAIL the kills or the units fell short within "
                    + killMillis / 1000 + " s");
            return false;
        }
        return check(created) & noJniWarnings();
    }

    private boolean check(int created) throws Exception {
        Map<Integer, Integer> expected = new HashMap<>();
        Map<Integer, List<Integer>> byQueue = new HashMap<>();
        boolean ok = true;
        try (Connection connection = DriverManager.getConnection(url, logon);
                Statement statement = connection.createStatement()) {
            try (ResultSet rows = statement.executeQuery(
                    "SELECT unit, call FROM effects ORDER BY id")) {
                while (rows.next()) {
                    int unit = rows.getInt(1);
                    int call = rows.getInt(2);
                    int next = expected.merge(unit, 1, Integer::sum) - 1;
                    if (call != next || unit >= created) {
                        System.out.println("FAIL unit " + unit + " call " + call
                                + " took effect out of turn or twice");
                        ok = false;
                    }
                    List<Integer> order = byQueue.computeIfAbsent(
                            unit % UnitCrashClient.QUEUES, q -> new ArrayList<>());
                    if (call == 0) {
                        if (!order.isEmpty() && order.get(order.size() - 1) >= unit) {
                            System.out.println("FAIL unit " + unit + " took effect after unit "
                                    + order.get(order.size() - 1) + " of its queue");
                            ok = false;
                        }
                        order.add(unit);
                    }
                }
            }
            for (int unit = 0; unit < created; unit++) {
                int calls = expected.getOrDefault(unit, 0);
                if (calls != 1 + unit % 3) {
                    System.out.println("FAIL unit " + unit + " has " + calls + " effects, not "
                            + (1 + unit % 3));
                    ok = false;
                }
            }
            try (ResultSet stopped = statement.executeQuery(
                    "SELECT name FROM rfc_queues WHERE stopped IS NOT NULL")) {
                while (stopped.next()) {
                    System.out.println("FAIL queue " + stopped.getString(1) + " is stopped");
                    ok = false;
                }
            }
        }
        return ok;
    }

    private boolean noJniWarnings() throws IOException {
        boolean ok = true;
        for (int which = 0; which < 3; which++) {
            for (String line : Files.readAllLines(work.resolve("process-" + which + ".log"))) {
                if (line.contains("WARNING in native method") || line.contains("FATAL ERROR")) {
                    System.out.println("FAIL process " + which + ": " + line);
                    ok = false;
                }
            }
        }
        return ok;
    }
}
