package com.tarvik.sap.bapi.monitor;

import java.lang.System.Logger.Level;
import java.lang.management.ManagementFactory;
import javax.management.InstanceAlreadyExistsException;
import javax.management.InstanceNotFoundException;
import javax.management.JMException;
import javax.management.MBeanServer;
import javax.management.ObjectName;

/**
 * Registration of the kit's MBeans with the platform MBean server, under one naming scheme:
 * {@code com.tarvik.sap.bapi:type=<type>,name=<name>}, for example
 * {@code com.tarvik.sap.bapi:type=Server,name=rfcserver} or
 * {@code com.tarvik.sap.bapi:type=Pool,name=ORDERS}. A second bean of the same type and name
 * in one JVM gets {@code name=<name>#2}, and so on. A name holding a character that an object
 * name reserves is quoted.
 */
public final class MBeans {
    /** The domain of every MBean of the kit. */
    public static final String DOMAIN = "com.tarvik.sap.bapi";

    private static final System.Logger LOG = System.getLogger(MBeans.class.getName());
    private static final int MAX_INSTANCES = 1000;

    private MBeans() {
    }

    /** The object name for {@code type} and {@code name}. */
    public static ObjectName name(String type, String name) throws JMException {
        String value = name.chars().anyMatch(c -> ",=:\"*?\n".indexOf(c) >= 0)
                ? ObjectName.quote(name) : name;
        return new ObjectName(DOMAIN + ":type=" + type + ",name=" + value);
    }

    /**
     * Registers {@code bean} under the first free name for {@code type} and {@code name}; null
     * (after a warning in the log) when it cannot be registered, since monitoring must not stop
     * the work it watches.
     */
    public static ObjectName register(String type, String name, Object bean) {
        MBeanServer server = ManagementFactory.getPlatformMBeanServer();
        try {
            for (int instance = 1; instance <= MAX_INSTANCES; instance++) {
                ObjectName objectName = name(type, instance == 1 ? name : name + "#" + instance);
                try {
                    server.registerMBean(bean, objectName);
                    return objectName;
                } catch (InstanceAlreadyExistsException e) {
                    // taken: try the next instance number
                }
            }
            LOG.log(Level.WARNING, "not registering the MBean of " + type + " " + name
                    + ": " + MAX_INSTANCES + " of that name are registered already");
        } catch (JMException | RuntimeException e) {
            LOG.log(Level.WARNING, "could not register the MBean of " + type + " " + name, e);
        }
        return null;
    }

    /** Unregisters what {@link #register} registered; null is ignored. */
    public static void unregister(ObjectName objectName) {
        if (objectName == null) {
            return;
        }
        try {
            ManagementFactory.getPlatformMBeanServer().unregisterMBean(objectName);
        } catch (InstanceNotFoundException e) {
            // already gone
        } catch (JMException | RuntimeException e) {
            LOG.log(Level.WARNING, "could not unregister the MBean " + objectName, e);
        }
    }
}
