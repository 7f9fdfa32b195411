package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcType;
import java.io.BufferedOutputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.Socket;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.api.io.TempDir;

/**
 * One dispatch_n serves a long run of requests that are all ready: its callbacks must give back
 * every local reference per request (under -Xcheck:jni a leak shows as a warning about the local
 * reference capacity, which fails the suite).
 *
 * <p>A client that queues requests ahead of their replies speaks the RFC layer's frames itself:
 * the layer's own client waits for each reply before the next call.
 */
class PipelinedRequestsTest {
    private static final int REQUESTS = 100_000;
    private static final int AHEAD = 2_000;
    private static final int BATCH = 100;
    private static final int TEXT = 10;
    // Few enough of these larger calls that those ahead fit the sockets' buffers.
    private static final int CALLS_AHEAD = 300;

    @TempDir
    Path directory;

    @AfterEach
    void cleanup() {
        RfcServer.cleanup();
    }

    private static byte[] frame(int type, byte[] payload) {
        ByteBuffer b = ByteBuffer.allocate(8 + payload.length).order(ByteOrder.LITTLE_ENDIAN);
        b.put((byte) 1).put((byte) type).putShort((short) 0).putInt(payload.length).put(payload);
        return b.array();
    }

    private static byte[] call(String function) {
        byte[] name = function.getBytes(StandardCharsets.US_ASCII);
        ByteBuffer b = ByteBuffer.allocate(1 + name.length + 2 + 4 + 4).order(ByteOrder.LITTLE_ENDIAN);
        b.put((byte) name.length).put(name).putShort((short) 0).putInt(0).putInt(0);
        return frame(3, b.array());
    }

    /** A call of {@code function} with the CHAR parameter TEXT and a table LINES of rows. */
    private static byte[] call(String function, String text, int rows) {
        byte[] name = function.getBytes(StandardCharsets.US_ASCII);
        byte[] value = Arrays.copyOf(text.getBytes(StandardCharsets.US_ASCII), TEXT);
        byte[] lines = new byte[rows * Fixtures.TEXT_FIELD];
        Arrays.fill(lines, (byte) 'x');
        ByteBuffer b = ByteBuffer.allocate(1 + name.length + 2 + 4 + 1 + 4 + 8 + TEXT + 4 + 1 + 5
                + 8 + lines.length).order(ByteOrder.LITTLE_ENDIAN);
        b.put((byte) name.length).put(name).putShort((short) 0);
        b.putInt(1).put((byte) 4).put("TEXT".getBytes(StandardCharsets.US_ASCII))
                .putInt(RfcType.CHAR).putInt(TEXT).put(value);
        b.putInt(1).put((byte) 5).put("LINES".getBytes(StandardCharsets.US_ASCII))
                .putInt(Fixtures.TEXT_FIELD).putInt(rows).put(lines);
        return frame(3, b.array());
    }

    /** The INT result COUNT of a reply, or -1 when the reply is no success. */
    private static int count(byte[] reply) {
        ByteBuffer b = ByteBuffer.wrap(reply).order(ByteOrder.LITTLE_ENDIAN);
        int count = -1;
        for (int parameters = b.getInt(); parameters > 0; parameters--) {
            byte[] name = new byte[b.get()];
            b.get(name);
            b.getInt();
            int length = b.getInt();
            if (new String(name, StandardCharsets.US_ASCII).equals("COUNT")) {
                count = b.getInt(b.position());
            }
            b.position(b.position() + length);
        }
        for (int tables = b.getInt(); tables > 0; tables--) {
            int nameLength = b.get();
            b.position(b.position() + nameLength);
            int rowLength = b.getInt();
            int rows = b.getInt();
            b.position(b.position() + rowLength * rows);
        }
        return b.get() == 0 ? count : -1;
    }

    /** Reads one frame; returns its type and leaves its payload in {@code payload[0]}. */
    private static int readFrame(DataInputStream in, byte[][] payload) throws IOException {
        byte[] header = new byte[8];
        in.readFully(header);
        int length = ByteBuffer.wrap(header, 4, 4).order(ByteOrder.LITTLE_ENDIAN).getInt();
        payload[0] = new byte[length];
        in.readFully(payload[0]);
        return header[1];
    }

    /** The port of a started server, and its thread's init_n. */
    private record Started(int port, CompletableFuture<Long> accepted) {
    }

    /** A server with one slot, and its thread accepting. */
    private Started startServer(ServerNativesTest.ServerThread thread) throws Exception {
        Path portFile = directory.resolve("port");
        for (String argument : List.of("-h127.0.0.1", "-p0", "-f" + portFile, "-t120")) {
            RfcServer.addAcceptArgument(argument);
        }
        RfcServer.addModule("Z_PING", "answers");
        RfcServer.start(1);
        CompletableFuture<Long> accepted = thread.submit(t -> t.init_n());
        while (!Files.exists(portFile)) {
            Thread.sleep(5);
        }
        return new Started(Integer.parseInt(Files.readString(portFile).trim()), accepted);
    }

    /** Connects and introduces itself as the RFC layer's client does. */
    private static Socket connect(int port) throws IOException {
        Socket socket = new Socket(InetAddress.getLoopbackAddress(), port);
        socket.setTcpNoDelay(true);
        socket.getOutputStream().write(frame(1, new byte[] {0}));
        byte[][] payload = new byte[1][];
        assertEquals(2, readFrame(new DataInputStream(socket.getInputStream()), payload),
                "HelloReply");
        return socket;
    }

    @Test
    @Timeout(value = 5, unit = TimeUnit.MINUTES)
    void afterExecuteThrowsNoFurtherRequestIsDispatched() throws Exception {
        JniSettings settings = new JniSettings();
        ServerNativesTest.ServerThread thread = new ServerNativesTest.ServerThread();
        Started server = startServer(thread);
        try (Socket socket = connect(server.port())) {
            long slot = ServerNativesTest.await(server.accepted());
            // Two requests queued before the dispatch starts; the first one throws.
            OutputStream out = socket.getOutputStream();
            out.write(call("Z_PING"));
            out.write(call("Z_PING"));
            out.flush();
            IllegalStateException thrown = new IllegalStateException("module bug");
            thread.handler = (t, function) -> {
                throw thrown;
            };
            IllegalStateException e = org.junit.jupiter.api.Assertions.assertThrows(
                    IllegalStateException.class,
                    () -> thread.call(t -> t.dispatch_n(slot, 120)));
            org.junit.jupiter.api.Assertions.assertSame(thrown, e);
            assertEquals(1, thread.executed.get(), "the second request waits");

            // The next dispatch serves it.
            thread.handler = (t, function) -> { };
            assertEquals(7, (int) thread.call(t -> t.dispatch_n(slot, 120)));
            assertEquals(2, thread.executed.get());
            thread.call(t -> {
                t.close_n(slot);
                return null;
            });
        } finally {
            thread.interrupt();
            settings.close();
        }
    }

    @Test
    @Timeout(value = 15, unit = TimeUnit.MINUTES)
    void oneDispatchServesAHundredThousandRequestsWithoutGrowing() throws Exception {
        JniSettings settings = new JniSettings();
        ServerNativesTest.ServerThread thread = new ServerNativesTest.ServerThread();
        Started server = startServer(thread);

        Object progress = new Object();
        int[] written = {0};
        try (Socket socket = connect(server.port())) {
            OutputStream out = new BufferedOutputStream(socket.getOutputStream(), 1 << 16);
            DataInputStream in = new DataInputStream(socket.getInputStream());
            long slot = ServerNativesTest.await(server.accepted());

            // Each request waits in execute until the client is far enough ahead, so that the
            // next requests are always ready when dispatch_n looks.
            thread.handler = (t, function) -> {
                int next = Math.min(t.executed.get() + AHEAD, REQUESTS);
                synchronized (progress) {
                    while (written[0] < next) {
                        progress.wait();
                    }
                }
            };
            CompletableFuture<List<Integer>> served = thread.submit(t -> {
                List<Integer> perDispatch = new ArrayList<>();
                int before = 0;
                while (t.executed.get() < REQUESTS) {
                    t.dispatch_n(slot, 120);
                    perDispatch.add(t.executed.get() - before);
                    before = t.executed.get();
                }
                return perDispatch;
            });
            CompletableFuture<Integer> replies = CompletableFuture.supplyAsync(() -> {
                try {
                    byte[][] reply = new byte[1][];
                    int ok = 0;
                    for (int i = 0; i < REQUESTS; i++) {
                        if (readFrame(in, reply) == 4 && reply[0][8] == 0) {
                            ok++;
                        }
                    }
                    return ok;
                } catch (IOException e) {
                    throw new IllegalStateException(e);
                }
            });

            byte[] request = call("Z_PING");
            for (int i = 0; i < REQUESTS; i += BATCH) {
                for (int j = 0; j < BATCH; j++) {
                    out.write(request);
                }
                out.flush();
                synchronized (progress) {
                    written[0] = i + BATCH;
                    progress.notifyAll();
                }
            }
            assertEquals(REQUESTS, replies.get(10, TimeUnit.MINUTES));
            List<Integer> perDispatch = ServerNativesTest.await(served);
            assertEquals(REQUESTS, perDispatch.stream().mapToInt(Integer::intValue).sum());
            int longest = perDispatch.stream().mapToInt(Integer::intValue).max().orElse(0);
            assertTrue(longest > REQUESTS / 2,
                    "one dispatch_n served most requests: " + perDispatch);
            thread.call(t -> {
                t.close_n(slot);
                return null;
            });
        } finally {
            thread.interrupt();
            settings.close();
        }
    }

    @Test
    @Timeout(value = 15, unit = TimeUnit.MINUTES)
    void aServerThreadServesAHundredThousandCallsOnItsKeptListsWithoutGrowing() throws Exception {
        Object progress = new Object();
        int[] written = {0};
        AtomicInteger executed = new AtomicInteger();
        // Each call waits until the client is far enough ahead, so that one dispatch serves
        // nearly all of them, all on the same lists and table.
        FunctionModule rows = FunctionModule.named("Z_ROWS")
                .importing("TEXT", RfcType.CHAR, TEXT)
                .table("LINES", Fixtures.LINE)
                .implementation(call -> {
                    int next = Math.min(executed.getAndIncrement() + CALLS_AHEAD, REQUESTS);
                    synchronized (progress) {
                        while (written[0] < next) {
                            progress.wait();
                        }
                    }
                    call.exporting().setInt("COUNT", call.table("LINES").rowCount());
                    call.exporting().setChar("ECHO", TEXT, call.importing().getText("TEXT"));
                }).build();
        try (JniSettings settings = new JniSettings();
                RfcFunctionServer server = RfcFunctionServer.builder().module(rows)
                        .settings(settings)
                        .transactionFile(directory.resolve("transactions.log"))
                        .start();
                Socket socket = connect(server.port())) {
            OutputStream out = new BufferedOutputStream(socket.getOutputStream(), 1 << 16);
            DataInputStream in = new DataInputStream(socket.getInputStream());
            CompletableFuture<List<Integer>> replies = CompletableFuture.supplyAsync(() -> {
                try {
                    byte[][] reply = new byte[1][];
                    List<Integer> wrong = new ArrayList<>();
                    for (int i = 0; i < REQUESTS; i++) {
                        if (readFrame(in, reply) != 4 || count(reply[0]) != i % 3) {
                            wrong.add(i);
                        }
                    }
                    return wrong;
                } catch (IOException e) {
                    throw new IllegalStateException(e);
                }
            });
            byte[][] requests = {call("Z_ROWS", "A", 0), call("Z_ROWS", "B", 1),
                call("Z_ROWS", "C", 2)};
            for (int i = 0; i < REQUESTS; i += BATCH) {
                for (int j = i; j < i + BATCH; j++) {
                    out.write(requests[j % 3]);
                }
                out.flush();
                synchronized (progress) {
                    written[0] = i + BATCH;
                    progress.notifyAll();
                }
            }
            assertEquals(List.of(), replies.get(10, TimeUnit.MINUTES));
            assertEquals(0, server.failureCount(), () -> server.failures().toString());
        }
    }
}
