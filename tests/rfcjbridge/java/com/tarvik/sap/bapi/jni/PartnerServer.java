package com.tarvik.sap.bapi.jni;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.TimeUnit;

/**
 * The example's RFC server (examples/rfc_echo) for the tests: in another process (the program
 * named by the system property {@code rfc.echo.server}), or on a native thread of this JVM
 * (through the test hooks). Each binds a free loopback port and tells it through a file, so
 * parallel test runs never collide.
 */
public final class PartnerServer implements AutoCloseable {
    private static final int ACCEPT_WAIT_SECONDS = 600;
    private static PartnerServer inProcess;

    private final Process process;
    private final int port;

    private PartnerServer(Process process, int port) {
        this.process = process;
        this.port = port;
    }

    /** A server process of its own, ended by {@link #close()}. */
    public static PartnerServer process() throws IOException, InterruptedException {
        return process(0);
    }

    /** A server process of its own on {@code port} (0: a free one), ended by {@link #close()}. */
    public static PartnerServer process(int port) throws IOException, InterruptedException {
        Path portFile = newPortFile();
        String program = System.getProperty("rfc.echo.server");
        Process process = new ProcessBuilder(program, "-p" + port, "-f" + portFile,
                "-t" + ACCEPT_WAIT_SECONDS).inheritIO().start();
        return new PartnerServer(process, readPort(portFile, process));
    }

    /** The server on a thread of this JVM, shared by every test; closing it does nothing. */
    public static synchronized PartnerServer thread() throws IOException, InterruptedException {
        if (inProcess == null) {
            System.loadLibrary("rfcjbridge_test_hooks");
            Path portFile = newPortFile();
            startServer(portFile.toString(), ACCEPT_WAIT_SECONDS);
            inProcess = new PartnerServer(null, readPort(portFile, null));
        }
        return inProcess;
    }

    public int port() {
        return port;
    }

    /** The connect string of a client of this server. */
    public String connectString() {
        return "HOST=127.0.0.1 PORT=" + port + " USER=TESTER DEST=ECHO";
    }

    public boolean isProcess() {
        return process != null;
    }

    @Override
    public void close() {
        if (process != null) {
            process.destroy();
            try {
                process.waitFor(60, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    @Override
    public String toString() {
        return process != null ? "server process" : "server thread";
    }

    private static Path newPortFile() throws IOException {
        Path file = Files.createTempFile("rfc-echo-", ".port");
        Files.delete(file);
        return file;
    }

    private static int readPort(Path portFile, Process process)
            throws IOException, InterruptedException {
        for (int i = 0; i < 6000; i++) {
            if (Files.exists(portFile)) {
                String text = Files.readString(portFile, StandardCharsets.US_ASCII).trim();
                Files.delete(portFile);
                return Integer.parseInt(text);
            }
            if (process != null && !process.isAlive()) {
                throw new IOException("the server ended with code " + process.exitValue());
            }
            Thread.sleep(10);
        }
        throw new IOException("the server told no port within a minute");
    }

    private static native void startServer(String portFile, int acceptWait);
}
