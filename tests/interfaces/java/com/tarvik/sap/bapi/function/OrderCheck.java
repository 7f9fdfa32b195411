package com.tarvik.sap.bapi.function;

import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import java.util.Map;

/**
 * Z_ORDER_CHECK, a realistic module, in Java; the example's C server serves the same: customer,
 * order date and items in, a RETURN structure and the item count out, two exceptions.
 */
final class OrderCheck {
    static final Table.Layout RETURN = Table.Layout.of("BAPIRET").field("TYPE", RfcType.CHAR, 1)
            .field("ID", RfcType.CHAR, 20).field("NUMBER", RfcType.NUM, 3)
            .field("MESSAGE", RfcType.CHAR, 50).build();
    static final Table.Layout ITEM = Table.Layout.of("ORDER_ITEM")
            .field("MATERIAL", RfcType.CHAR, 18).field("QUANTITY", RfcType.NUM, 5)
            .field("DELIVERY", RfcType.DATE, 8).field("PRICE", RfcType.BCD, 7, 2).build();

    private OrderCheck() {
    }

    static FunctionModule module() {
        return FunctionModule.named("Z_ORDER_CHECK")
                .importing("CUSTOMER", RfcType.CHAR, 10)
                .importing("ORDER_DATE", RfcType.DATE, 8).optional()
                .exporting("RETURN", RETURN)
                .exporting("ITEM_COUNT", RfcType.INT, 4)
                .table("ITEMS", ITEM)
                .exceptions("CUSTOMER_UNKNOWN", "ITEMS_EMPTY")
                .implementation(call -> {
                    String customer = (String) call.get("CUSTOMER");
                    int items = call.table("ITEMS").rowCount();
                    switch (customer) {
                        case "UNKNOWN" -> throw new AbapException("CUSTOMER_UNKNOWN",
                                "customer UNKNOWN does not exist");
                        case "UNDECLARED" -> throw new AbapException("NOT_DECLARED");
                        case "FAIL" -> throw new IllegalStateException("stock database unavailable");
                        default -> {
                            if (items == 0) {
                                throw new AbapException("ITEMS_EMPTY", "the order has no items");
                            }
                        }
                    }
                    call.set("RETURN", Map.of("TYPE", "S", "ID", "ZORDER", "NUMBER", "000",
                            "MESSAGE", items + " items checked for " + customer));
                    call.set("ITEM_COUNT", items);
                })
                .build();
    }
}
