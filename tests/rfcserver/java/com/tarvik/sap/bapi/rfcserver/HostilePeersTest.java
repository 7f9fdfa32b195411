package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.RfcParameter;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.Socket;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;

/**
 * A server with four threads under attack by local peers that misbehave in every way a socket
 * allows, several of each at once, while a good client keeps calling: the good client is served
 * within a deadline, memory stays bounded, and close() returns within its timeout.
 */
class HostilePeersTest {
    private static final Duration PEER_TIMEOUTS = Duration.ofSeconds(1);
    private static final Duration CLOSE_TIMEOUT = Duration.ofSeconds(4);
    private static final long GOOD_CLIENT_DEADLINE_MILLIS = 20_000;
    private static final long ATTACK_MILLIS = 8_000;
    private static final int SILENT_SOCKETS = 100;
    private static final int EACH_KIND = 4;
    private static final int BIG_REPLY_ROWS = 50_000;

    /** The wire's frames: an 8-byte header (version, type, 0, 0, length) and the payload. */
    private static byte[] frame(int type, byte[] payload, int claimedLength) {
        ByteBuffer bytes = ByteBuffer.allocate(8 + payload.length).order(ByteOrder.LITTLE_ENDIAN);
        bytes.put((byte) 1).put((byte) type).putShort((short) 0).putInt(claimedLength).put(payload);
        return bytes.array();
    }

    private static final byte[] HELLO = frame(1, new byte[] {0}, 1);

    /** A call of `function` without transaction ID, parameters or tables. */
    private static byte[] call(String function) {
        byte[] name = function.getBytes(StandardCharsets.US_ASCII);
        ByteBuffer payload = ByteBuffer.allocate(1 + name.length + 2 + 8);
        payload.put((byte) name.length).put(name);
        return frame(3, payload.array(), payload.capacity());
    }

    /** What each kind of hostile peer does once connected; the socket stays open after. */
    private enum Attack {
        NEVER_WRITES(SILENT_SOCKETS) {
            @Override
            void run(Socket socket) {
            }
        },
        ONE_BYTE_OF_HELLO(EACH_KIND) {
            @Override
            void run(Socket socket) throws IOException {
                socket.getOutputStream().write(HELLO, 0, 1);
            }
        },
        HUGE_HELLO(EACH_KIND) {
            @Override
            void run(Socket socket) throws IOException {
                socket.getOutputStream().write(frame(1, new byte[1024], 0x0fffffff));
            }
        },
        HELLO_THEN_SILENCE(EACH_KIND) {
            @Override
            void run(Socket socket) throws IOException {
                introduce(socket);
            }
        },
        ONE_BYTE_OF_CALL(EACH_KIND) {
            @Override
            void run(Socket socket) throws IOException {
                introduce(socket);
                socket.getOutputStream().write(call("Z_ECHO"), 0, 1);
            }
        },
        NEVER_READS(EACH_KIND) {
            @Override
            void run(Socket socket) throws IOException {
                introduce(socket);
                OutputStream out = socket.getOutputStream();
                for (int i = 0; i < 4; i++) {
                    out.write(call("Z_BIG"));
                }
            }
        };

        final int peers;

        Attack(int peers) {
            this.peers = peers;
        }

        abstract void run(Socket socket) throws IOException;

        static void introduce(Socket socket) throws IOException {
            socket.getOutputStream().write(HELLO);
            InputStream in = socket.getInputStream();
            byte[] header = in.readNBytes(8);
            int length = ByteBuffer.wrap(header).order(ByteOrder.LITTLE_ENDIAN).getInt(4);
            in.readNBytes(length);
        }
    }

    private static long residentBytes() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", "")) * 1024;
            }
        }
        return 0;
    }

    @Test
    @Timeout(60)
    void aGoodClientIsServedWhileHostilePeersAttackAndCloseReturnsInTime() throws Exception {
        AtomicInteger echoCalls = new AtomicInteger();
        FunctionModule big = FunctionModule.named("Z_BIG").table("ROWS", Fixtures.ROW)
                .implementation(call -> {
                    for (int i = 0; i < BIG_REPLY_ROWS; i++) {
                        call.table("ROWS").newRow().setText("KEY", "R" + i);
                    }
                }).build();
        RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Fixtures.echo(echoCalls))
                .module(big)
                .threads(4)
                .transactionStore(new InMemoryStore())
                .helloTimeout(PEER_TIMEOUTS)
                .readTimeout(PEER_TIMEOUTS)
                .sendTimeout(PEER_TIMEOUTS)
                .idleTimeout(PEER_TIMEOUTS)
                .closeTimeout(CLOSE_TIMEOUT)
                .maxConnections(200)
                .start();
        long residentBefore = residentBytes();
        List<Socket> peers = new ArrayList<>();
        long longestWait = 0;
        long residentPeak = residentBefore;
        int goodCalls = 0;
        try {
            InetAddress loopback = InetAddress.getLoopbackAddress();
            for (Attack attack : Attack.values()) {
                for (int i = 0; i < attack.peers; i++) {
                    Socket socket = new Socket(loopback, server.port());
                    peers.add(socket);
                    attack.run(socket);
                }
            }
            long attackEnd = System.nanoTime() + ATTACK_MILLIS * 1_000_000;
            try (RfcParameter arguments = Fixtures.echoArguments(1)) {
                while (System.nanoTime() < attackEnd) {
                    long start = System.nanoTime();
                    try (Fixtures.Client client = new Fixtures.Client(server.port())) {
                        assertEquals(0, client.call("Z_ECHO", arguments, null, null),
                                ClientHooks.lastErrorKey());
                    }
                    long waited = (System.nanoTime() - start) / 1_000_000;
                    longestWait = Math.max(longestWait, waited);
                    goodCalls++;
                    residentPeak = Math.max(residentPeak, residentBytes());
                    assertTrue(waited < GOOD_CLIENT_DEADLINE_MILLIS,
                            "the good client waited " + waited + " ms");
                }
            }
        } finally {
            long closeStart = System.nanoTime();
            server.close();
            long closeMillis = (System.nanoTime() - closeStart) / 1_000_000;
            for (Socket socket : peers) {
                socket.close();
            }
            System.out.printf("hostile peers: %d good calls, the longest waited %d ms; resident"
                    + " memory %d MB before the attack, at most %d MB under it; close took %d"
                    + " ms%n", goodCalls, longestWait, residentBefore >> 20, residentPeak >> 20,
                    closeMillis);
            assertTrue(closeMillis < CLOSE_TIMEOUT.toMillis() + 2_000,
                    "close() took " + closeMillis + " ms");
        }
        assertTrue(goodCalls > 0);
        assertTrue(residentPeak - residentBefore < 256L << 20,
                "resident memory grew by " + ((residentPeak - residentBefore) >> 20) + " MB");
    }

    /** Transactions are not used here: no file to leave behind. */
    private static final class InMemoryStore implements TransactionStore {
        @Override
        public boolean isCommitted(String transactionId) {
            return false;
        }

        @Override
        public void committed(String transactionId) {
        }

        @Override
        public void confirmed(String transactionId) {
        }

        @Override
        public void close() {
        }
    }
}
