package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegDatetime extends VEXOOGSegment {
    //@missing_parts:begin
    public VEXOOGSegDatetime(String qualifier, String year, String month, String day, String hour,
            String minute, String second, String subsecond, String timezone) {
        super(qualifier, year, month, day, hour, minute, second, subsecond, timezone);
    }

    public static VEXOOGSegDatetime createDatetime(String qualifier, String text, String pattern) {
        if ("REFUSE".equals(text)) {
            throw new IllegalArgumentException("createDatetime refused by script");
        }
        return new VEXOOGSegDatetime(qualifier, "2026", "12", "15", "06", "30", "00", "0000", text);
    }
    //@missing_parts:end

    /** A date-time of a fixed time; the qualifier "HOURLESS" makes getHour throw. */
    public VEXOOGSegDatetime(String qualifier) {
        super(qualifier, "2026", "12", "15", "HOURLESS".equals(qualifier) ? "THROW" : "06", "30", "00", "0000", "+0000");
    }

    public VEXOOGSegDatetime setToCurrentTime() {
        if ("REFUSE_TIME".equals(getQualifier())) {
            throw new IllegalStateException("setToCurrentTime refused by script");
        }
        return this;
    }

    public String getFormattedDate(String format) {
        return getYear() + format + getMonth();
    }

    public String getQualifier() {
        return field(0, "getQualifier");
    }

    public String getYear() {
        return field(1, "getYear");
    }

    public String getMonth() {
        return field(2, "getMonth");
    }

    public String getDay() {
        return field(3, "getDay");
    }

    public String getHour() {
        return field(4, "getHour");
    }

    public String getMinute() {
        return field(5, "getMinute");
    }

    public String getSecond() {
        return field(6, "getSecond");
    }

    public String getSubsecond() {
        return field(7, "getSubsecond");
    }

    public String getTimezone() {
        return field(8, "getTimezone");
    }
}
