package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.monitor.MBeans;
import java.lang.System.Logger.Level;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import java.util.concurrent.atomic.LongAdder;
import javax.management.ObjectName;

/**
 * What a server logs and counts: its start and stop, each module call's outcome and duration.
 * It is the server's MBean while the server runs. Since the RFC server is process-wide, a
 * monitor is also the claim of a server on the process: one is claimed at a time.
 */
final class ServerMonitor implements RfcFunctionServerMXBean {
    static final System.Logger LOG = System.getLogger(RfcFunctionServer.class.getName());

    private static final AtomicReference<ServerMonitor> RUNNING = new AtomicReference<>();

    private final String name;
    private final int threads;
    private final Duration slowCall;
    // Saturated: a threshold past what the count holds is never reached.
    private final long slowCallMicros;
    // Calls begun and ended, whose difference is the calls running: adders, so that server
    // threads do not contend for one counter.
    private final LongAdder requests = new LongAdder();
    private final LongAdder ended = new LongAdder();
    private final LongAdder failures = new LongAdder();
    private final LongAdder abapExceptions = new LongAdder();
    private final Map<String, FunctionRecord> functions = new ConcurrentHashMap<>();
    private volatile int port;
    private ObjectName mbean;

    private ServerMonitor(String name, int threads, Duration slowCall) {
        this.name = name;
        this.threads = threads;
        this.slowCall = slowCall;
        this.slowCallMicros = TimeUnit.MICROSECONDS.convert(slowCall);
    }

    /**
     * The monitor of a new server, claiming the process's one RFC server.
     *
     * @throws IllegalStateException when another server of this process runs
     */
    static ServerMonitor claim(String name, int threads, Duration slowCall) {
        ServerMonitor monitor = new ServerMonitor(name, threads, slowCall);
        ServerMonitor running = RUNNING.compareAndExchange(null, monitor);
        if (running != null) {
            throw new IllegalStateException("an RfcFunctionServer (" + running.name + " on port "
                    + running.port + ") already runs in this process: the RFC server is"
                    + " process-wide, so one RfcFunctionServer runs at a time; add the modules"
                    + " to that server, or close it before starting another");
        }
        return monitor;
    }

    /** The server listens: logged, and registered as an MBean. */
    void started(int listeningPort, String host, List<String> modules, boolean checksCallers) {
        this.port = listeningPort;
        mbean = MBeans.register("Server", name, this);
        LOG.log(Level.INFO, () -> "RFC server " + name + " listens on " + host + ":"
                + listeningPort + " with " + threads + " thread(s) for " + String.join(", ",
                modules) + (checksCallers ? "; callers log on"
                        : "; open to every local process (no access control)"));
    }

    /** The server has stopped: logged, unregistered, and the process free for another. */
    void stopped() {
        MBeans.unregister(mbean);
        mbean = null;
        if (port != 0) {
            LOG.log(Level.INFO, () -> "RFC server " + name + " on port " + port + " stopped after "
                    + requests.sum() + " call(s)");
        }
        RUNNING.compareAndSet(this, null);
    }

    interface Module {
        void run() throws Exception;
    }

    /** Runs one call of {@code function}, counting, timing and logging its outcome. */
    void serve(String function, Module module) throws Exception {
        FunctionRecord record = functions.computeIfAbsent(function, f -> new FunctionRecord());
        requests.increment();
        long start = System.nanoTime();
        try {
            module.run();
        } catch (com.tarvik.sap.bapi.function.AbapException e) {
            abapExceptions.increment();
            LOG.log(Level.DEBUG, () -> function + " raised " + e.getName());
            throw e;
        } catch (Exception | LinkageError e) {
            failures.increment();
            record.failures.increment();
            LOG.log(Level.ERROR, "function module " + function + " failed; the caller gets "
                    + RfcFunctionServer.SYSTEM_FAILURE, e);
            throw e;
        } finally {
            ended.increment();
            long micros = TimeUnit.NANOSECONDS.toMicros(System.nanoTime() - start);
            record.latency.record(micros);
            if (micros > slowCallMicros) {
                LOG.log(Level.WARNING, () -> "function module " + function + " took "
                        + micros / 1000 + " ms (slow call threshold " + slowCall.toMillis()
                        + " ms)");
            }
        }
    }

    @Override
    public String getName() {
        return name;
    }

    @Override
    public int getPort() {
        return port;
    }

    @Override
    public int getThreads() {
        return threads;
    }

    @Override
    public int getActiveThreads() {
        // The ends first: read before the beginnings, they never outnumber them.
        long done = ended.sum();
        return (int) (requests.sum() - done);
    }

    @Override
    public long getRequests() {
        return requests.sum();
    }

    @Override
    public long getFailures() {
        return failures.sum();
    }

    @Override
    public long getAbapExceptions() {
        return abapExceptions.sum();
    }

    @Override
    public List<FunctionStatistics> getFunctions() {
        List<FunctionStatistics> list = new ArrayList<>();
        functions.forEach((function, record) -> list.add(record.statistics(function)));
        list.sort((a, b) -> a.getName().compareTo(b.getName()));
        return list;
    }

    private static final class FunctionRecord {
        final LongAdder failures = new LongAdder();
        final LatencyHistogram latency = new LatencyHistogram();

        FunctionStatistics statistics(String function) {
            return new FunctionStatistics(function, latency.count(), failures.sum(),
                    latency.percentile(0.5), latency.percentile(0.9), latency.percentile(0.99),
                    latency.max());
        }
    }
}
