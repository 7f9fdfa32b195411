package com.tarvik.sap.bapi.rfcserver;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.Properties;
import java.util.concurrent.TimeUnit;

/** A {@link BookingServer} process; its output up to the line looked for is kept. */
final class BookingServerProcess implements AutoCloseable {
    final Process process;
    final BufferedReader lines;

    /** A server in {@code mode} on {@code port}, or on any free port when 0. */
    BookingServerProcess(String url, Properties logon, String mode, int port)
            throws IOException {
        process = new ProcessBuilder(System.getProperty("test.java", "java"), "-Xcheck:jni",
                "-Djava.library.path=" + System.getProperty("test.librarypath"),
                "-cp", System.getProperty("test.classpath"), BookingServer.class.getName(),
                url, logon.getProperty("user"), logon.getProperty("password"), mode,
                Integer.toString(port))
                .redirectErrorStream(true)
                .start();
        lines = new BufferedReader(
                new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
    }

    /** Reads output up to the line that starts with {@code prefix}; its rest. */
    String await(String prefix) throws IOException {
        StringBuilder output = new StringBuilder();
        for (String line; (line = lines.readLine()) != null;) {
            if (line.startsWith(prefix)) {
                return line.substring(prefix.length()).trim();
            }
            output.append(line).append('\n');
        }
        throw new IOException("the server ended before " + prefix + ":\n" + output);
    }

    int port() throws IOException {
        return Integer.parseInt(await("PORT "));
    }

    @Override
    public void close() {
        process.destroyForcibly();
        try {
            process.waitFor(30, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
