import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.time.Duration;

/**
 * The client the unit crash driver kills: creates unit after unit, unit i under the ID "U<i>"
 * in queue "Q<i mod 20>" with 1 + i mod 3 calls of Z_APPLY, keeps each in its SQLite outbox,
 * then records that it was created, then sends what is pending; a restarted client goes on
 * from its record. Once the stop file exists it creates no more, sends what is pending,
 * prints "DONE <units>" and ends.
 *
 * <p>Arguments: the work directory, the two servers' ports.
 */
public final class UnitCrashClient {
    static final int QUEUES = 20;

    private UnitCrashClient() {
    }

    static Unit unit(int i) throws Exception {
        Unit.Builder builder = Unit.builder().transactionId("U" + i).queue("Q" + i % QUEUES);
        for (int call = 0; call < 1 + i % 3; call++) {
            int number = call;
            builder.call("Z_APPLY", c -> c.setInt("UNIT", i).setInt("CALL", number));
        }
        return builder.build();
    }

    static int created(Path work) throws IOException {
        Path record = work.resolve("created");
        return Files.exists(record) ? Integer.parseInt(Files.readString(record).trim()) : 0;
    }

    // Durable before the unit is sent: a restart never makes unit i again once it may be gone.
    private static void recordCreated(Path work, int count) throws IOException {
        Path next = work.resolve("created.next");
        try (FileChannel file = FileChannel.open(next, StandardOpenOption.CREATE,
                StandardOpenOption.WRITE, StandardOpenOption.TRUNCATE_EXISTING)) {
            file.write(StandardCharsets.US_ASCII.encode(Integer.toString(count)));
            file.force(true);
        }
        Files.move(next, work.resolve("created"), StandardCopyOption.ATOMIC_MOVE);
        try (FileChannel directory = FileChannel.open(work, StandardOpenOption.READ)) {
            directory.force(true);
        }
    }

    public static void main(String[] args) throws Exception {
        Path work = Path.of(args[0]);
        RfcDestination destination = RfcDestination.builder("CRASH")
                .address("127.0.0.1", Integer.parseInt(args[1]))
                .address("127.0.0.1", Integer.parseInt(args[2]))
                .poolSize(1)
                .acquireTimeout(Duration.ofSeconds(30))
                .build();
        try (Outbox outbox = SqliteOutbox.open(work.resolve("outbox.db"));
                RfcClientPool pool = new RfcClientPool(destination);
                UnitSender sender = new UnitSender(pool, outbox)) {
            int i = created(work);
            if (outbox.holds("U" + i)) {
                // Kept before the last crash, not yet recorded as created: it is sent too.
                recordCreated(work, ++i);
            }
            while (!Files.exists(work.resolve("stop"))) {
                try {
                    outbox.put(unit(i));
                } catch (IllegalArgumentException pendingAlready) {
                    // Kept before the last crash, not yet recorded as created.
                }
                recordCreated(work, ++i);
                sender.flush();
            }
            while (!sender.flush().isEmpty()) {
                Thread.sleep(50);
            }
            System.out.println("DONE " + i);
        }
    }
}
