package com.tarvik.sap.bapi.jni;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.extension.AfterEachCallback;
import org.junit.jupiter.api.extension.BeforeEachCallback;
import org.junit.jupiter.api.extension.ExtensionContext;

/** A test's own settings and the tables it opened through them, closed after the test. */
final class OpenTables implements BeforeEachCallback, AfterEachCallback {
    private JniSettings settings;
    private final List<Table> tables = new ArrayList<>();

    @Override
    public void beforeEach(ExtensionContext context) throws JRfcJniException {
        settings = new JniSettings();
    }

    @Override
    public void afterEach(ExtensionContext context) {
        tables.forEach(Table::close);
        tables.clear();
        settings.close();
    }

    /** An internal table of the layout, made with {@link Table#create()}. */
    Table internalTable(Table.Layout layout) throws JRfcJniException {
        Table table = new Table(settings, layout, Table.INTERNAL_TABLE);
        tables.add(table);
        table.create();
        return table;
    }
}
