import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import com.tarvik.sap.bapi.rfcserver.JdbcTransactionStore;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import java.sql.PreparedStatement;
import java.util.Properties;

/**
 * A server the unit crash driver kills: Z_APPLY inserts (UNIT, CALL) into the table effects
 * through the call's transaction, on the shared PostgreSQL store. Prints "PORT <n>" and serves
 * until its standard input ends or it is killed.
 *
 * <p>Arguments: the JDBC url, the user, the password file's text, the port.
 */
public final class UnitCrashServer {
    private UnitCrashServer() {
    }

    public static void main(String[] args) throws Exception {
        Properties logon = new Properties();
        logon.setProperty("user", args[1]);
        logon.setProperty("password", args[2]);
        FunctionModule apply = FunctionModule.named("Z_APPLY")
                .importing("UNIT", RfcType.INT, 0)
                .importing("CALL", RfcType.INT, 0)
                .implementation(call -> {
                    try (PreparedStatement insert = call.transaction().prepareStatement(
                            "INSERT INTO effects (unit, call) VALUES (?, ?)")) {
                        insert.setInt(1, call.importing().getInt("UNIT"));
                        insert.setInt(2, call.importing().getInt("CALL"));
                        insert.executeUpdate();
                    }
                }).build();
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(apply)
                .threads(2)
                .port(Integer.parseInt(args[3]))
                .transactionStore(JdbcTransactionStore.postgres(args[0], logon))
                .start()) {
            System.out.println("PORT " + server.port());
            System.out.flush();
            while (System.in.read() >= 0) {
                // Runs until the driver closes our input or kills us.
            }
        }
    }
}
