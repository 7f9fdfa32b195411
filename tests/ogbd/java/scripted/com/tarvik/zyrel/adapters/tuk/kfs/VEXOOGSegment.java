package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * Scripted segments for failure tests of the OAG binding: a segment holds its field texts in
 * order; a getter whose field holds "THROW" throws, and a constructor whose first field is
 * "REFUSE" throws.
 */
public abstract class VEXOOGSegment {
    private final String[] fields;

    protected VEXOOGSegment(String... fields) {
        if (fields.length > 0 && "REFUSE".equals(fields[0])) {
            throw new IllegalArgumentException("segment refused by script");
        }
        this.fields = fields;
    }

    protected String field(int index, String getter) {
        if ("THROW".equals(fields[index])) {
            throw new IllegalStateException(getter + " throws by script");
        }
        return fields[index];
    }
}
