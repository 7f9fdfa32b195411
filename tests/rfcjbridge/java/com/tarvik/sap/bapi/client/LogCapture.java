package com.tarvik.sap.bapi.client;

import java.io.PrintWriter;
import java.io.StringWriter;
import java.util.ArrayList;
import java.util.List;
import java.util.logging.Handler;
import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;

/** Every record of the kit's loggers, at every level, while open. */
public final class LogCapture extends Handler implements AutoCloseable {
    private final Logger logger = Logger.getLogger("com.tarvik.sap.bapi");
    private final Level previous = logger.getLevel();
    private final List<LogRecord> records = new ArrayList<>();

    public LogCapture() {
        setLevel(Level.ALL);
        logger.setLevel(Level.ALL);
        logger.addHandler(this);
    }

    @Override
    public synchronized void publish(LogRecord record) {
        records.add(record);
    }

    public synchronized List<LogRecord> records() {
        return new ArrayList<>(records);
    }

    /** Whether a record of {@code level} holds {@code text}. */
    public boolean has(Level level, String text) {
        return records().stream()
                .anyMatch(r -> r.getLevel() == level && r.getMessage().contains(text));
    }

    /** Each record's level, logger and message and, when it has one, its exception's trace. */
    public List<String> texts() {
        List<String> texts = new ArrayList<>();
        for (LogRecord r : records()) {
            texts.add(r.getLevel() + " " + r.getLoggerName() + ": " + r.getMessage()
                    + (r.getThrown() != null ? "\n" + stackTrace(r.getThrown()) : ""));
        }
        return texts;
    }

    public static String stackTrace(Throwable e) {
        StringWriter text = new StringWriter();
        e.printStackTrace(new PrintWriter(text));
        return text.toString();
    }

    @Override
    public void flush() {
    }

    @Override
    public void close() {
        logger.removeHandler(this);
        logger.setLevel(previous);
    }
}
