import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import java.math.BigDecimal;

/**
 * A Java program of a user of the installed kit: the bridge's classes from the installed jar,
 * the bridge from the installed libraries. Prints a packed decimal that made the round trip
 * through the bridge.
 */
public final class InstalledBridge {
    private InstalledBridge() {
    }

    public static void main(String[] args) throws Exception {
        try (JniSettings settings = new JniSettings();
             RfcParameter parameters = new RfcParameter(1)) {
            parameters.setBcd("AMOUNT", 8, 2, new BigDecimal("-12.5"));
            System.out.println("AMOUNT " + parameters.getBcd("AMOUNT", 2));
        }
    }
}
