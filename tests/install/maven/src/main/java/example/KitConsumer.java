package example;

import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.zyrel.adapters.tuk.kfs.ZyrelMessage;
import java.lang.module.ModuleFinder;
import java.math.BigDecimal;
import java.nio.file.Path;

/**
 * A user's Maven project: the kit classes and the RFC bridge's classes as dependencies, the
 * bridge itself from the installed libraries. Prints each jar with its version and module name,
 * a message type, and a packed decimal that made the round trip through the bridge.
 */
public final class KitConsumer {
    private KitConsumer() {
    }

    public static void main(String[] args) throws Exception {
        describe(ZyrelMessage.class);
        describe(RfcParameter.class);
        ZyrelMessage message = new ZyrelMessage("SHOP.EU", "ORDER.CREATE");
        System.out.println("message type " + message.getMsgType());
        try (JniSettings settings = new JniSettings();
             RfcParameter parameters = new RfcParameter(1)) {
            parameters.setBcd("AMOUNT", 8, 2, new BigDecimal("-12.5"));
            System.out.println("AMOUNT " + parameters.getBcd("AMOUNT", 2));
        }
    }

    private static void describe(Class<?> type) throws Exception {
        Path jar = Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI());
        String module = ModuleFinder.of(jar).findAll().iterator().next().descriptor().name();
        System.out.println(jar.getFileName() + " version "
                + type.getPackage().getImplementationVersion() + " module " + module);
    }
}
