package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.attribute;
import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.element;

import java.time.DateTimeException;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.OffsetDateTime;
import java.time.ZoneOffset;
import java.time.ZonedDateTime;
import java.time.format.DateTimeFormatter;
import java.time.temporal.TemporalAccessor;
import java.util.Locale;
import java.util.Objects;

/**
 * An OAG DATETIME segment: a qualified date and time, every part a text of digits. Written as
 * {@code <DATETIME qualifier="CREATION"><YEAR>2026</YEAR><MONTH>12</MONTH><DAY>14</DAY>
 * <HOUR>22</HOUR><MINUTE>05</MINUTE><SECOND>41</SECOND><SUBSECOND>0000</SUBSECOND>
 * <TIMEZONE>+0100</TIMEZONE></DATETIME>}; the qualifier tells date-times apart.
 *
 * <ul>
 * <li>The parts made here have fixed widths: YEAR four digits, MONTH to SECOND two, SUBSECOND
 *     four (ten-thousandths of a second), TIMEZONE the offset from UTC as {@code +HHMM}, or empty
 *     when the date-time has no offset.</li>
 * <li>Parts read from documents are taken as they stand: a SUBSECOND of any number of digits up to
 *     nine is a decimal fraction of a second; TIMEZONE may also be {@code +HH}, {@code +HH:MM} or
 *     {@code Z}; a missing SECOND or SUBSECOND counts as zero.</li>
 * <li>Patterns are those of {@link DateTimeFormatter#ofPattern(String)}, with English names of
 *     months and days; the empty pattern stands for ISO 8601 ({@code 2026-12-14T22:05:41+01:00},
 *     without the offset when there is none).</li>
 * </ul>
 */
public final class VEXOOGSegDatetime extends FlatSegment {

    static final SegmentLayout<VEXOOGSegDatetime> LAYOUT = new SegmentLayout<>("DATETIME", 1, VEXOOGSegDatetime::new,
            attribute("qualifier"), element("YEAR"), element("MONTH"), element("DAY"), element("HOUR"),
            element("MINUTE"), element("SECOND", "00"), element("SUBSECOND", "0000"), element("TIMEZONE"));

    private static final int SUBSECOND_DIGITS = 4;

    public VEXOOGSegDatetime(String qualifier, String year, String month, String day, String hour,
            String minute, String second, String subsecond, String timezone) {
        this(new String[] {qualifier, year, month, day, hour, minute, second, subsecond, timezone});
    }

    /** A date-time with only its qualifier; {@link #setToCurrentTime} gives it the time. */
    public VEXOOGSegDatetime(String qualifier) {
        this(new String[] {qualifier, null, null, null, null, null, null, null, null});
    }

    private VEXOOGSegDatetime(String[] values) {
        super(LAYOUT, values);
    }

    /**
     * Makes a date-time from a text.
     *
     * @param qualifier the qualifier, for example "CREATION"
     * @param text a date, or a date and time, with or without an offset from UTC
     * @param pattern how the text is written; empty for ISO 8601. A text without time of day is
     *     midnight; one without offset gets an empty TIMEZONE
     * @throws IllegalArgumentException when the text does not match the pattern or the pattern is
     *     malformed
     */
    public static VEXOOGSegDatetime createDatetime(String qualifier, String text, String pattern) {
        Objects.requireNonNull(text, "createDatetime: the text is null");
        DateTimeFormatter format = formatter(pattern, DateTimeFormatter.ISO_DATE_TIME);
        try {
            TemporalAccessor parsed = format.parseBest(text, OffsetDateTime::from, LocalDateTime::from, LocalDate::from);
            if (parsed instanceof OffsetDateTime withOffset) {
                return new VEXOOGSegDatetime(parts(qualifier, withOffset.toLocalDateTime(), withOffset.getOffset()));
            }
            LocalDateTime local = parsed instanceof LocalDate date ? date.atStartOfDay() : (LocalDateTime) parsed;
            return new VEXOOGSegDatetime(parts(qualifier, local, null));
        } catch (DateTimeException e) {
            throw new IllegalArgumentException("createDatetime: <" + text + "> does not match the pattern <"
                    + pattern + ">: " + e.getMessage(), e);
        }
    }

    /** Sets this date-time, its qualifier kept, to the current time in the JVM's time zone; returns this. */
    public VEXOOGSegDatetime setToCurrentTime() {
        ZonedDateTime now = ZonedDateTime.now();
        setValues(parts(getQualifier(), now.toLocalDateTime(), now.getOffset()));
        return this;
    }

    /**
     * Formats this date-time.
     *
     * @param pattern the pattern; empty for ISO 8601
     * @return the text
     * @throws IllegalArgumentException when a part is not a number in its range, or the pattern is
     *     malformed or asks for an offset that the date-time does not have
     */
    public String getFormattedDate(String pattern) {
        LocalDateTime local = toLocalDateTime();
        ZoneOffset offset = offset();
        try {
            if (offset == null) {
                return formatter(pattern, DateTimeFormatter.ISO_LOCAL_DATE_TIME).format(local);
            }
            return formatter(pattern, DateTimeFormatter.ISO_OFFSET_DATE_TIME).format(OffsetDateTime.of(local, offset));
        } catch (DateTimeException e) {
            throw new IllegalArgumentException("getFormattedDate: cannot format " + this + " by <" + pattern + ">: "
                    + e.getMessage(), e);
        }
    }

    public String getQualifier() {
        return value(0);
    }

    public String getYear() {
        return value(1);
    }

    public String getMonth() {
        return value(2);
    }

    public String getDay() {
        return value(3);
    }

    public String getHour() {
        return value(4);
    }

    public String getMinute() {
        return value(5);
    }

    public String getSecond() {
        return value(6);
    }

    /** Decimal fraction of the second, as digits. */
    public String getSubsecond() {
        return value(7);
    }

    /** Offset from UTC, such as +0100; empty when there is none. */
    public String getTimezone() {
        return value(8);
    }

    private static DateTimeFormatter formatter(String pattern, DateTimeFormatter iso) {
        Objects.requireNonNull(pattern, "the date-time pattern is null");
        return pattern.isEmpty() ? iso : DateTimeFormatter.ofPattern(pattern, Locale.ENGLISH);
    }

    private static String[] parts(String qualifier, LocalDateTime time, ZoneOffset offset) {
        return new String[] {
            qualifier,
            String.format("%04d", time.getYear()),
            String.format("%02d", time.getMonthValue()),
            String.format("%02d", time.getDayOfMonth()),
            String.format("%02d", time.getHour()),
            String.format("%02d", time.getMinute()),
            String.format("%02d", time.getSecond()),
            String.format("%0" + SUBSECOND_DIGITS + "d", time.getNano() / 100_000),
            offset == null ? "" : timezone(offset),
        };
    }

    private static String timezone(ZoneOffset offset) {
        int minutes = Math.abs(offset.getTotalSeconds()) / 60;
        return String.format("%s%02d%02d", offset.getTotalSeconds() < 0 ? "-" : "+", minutes / 60, minutes % 60);
    }

    private LocalDateTime toLocalDateTime() {
        String subsecond = orZero(getSubsecond());
        if (subsecond.length() > 9 || !subsecond.chars().allMatch(Character::isDigit)) {
            throw new IllegalArgumentException("DATETIME SUBSECOND <" + subsecond + "> is not a fraction of up to nine digits");
        }
        int nanos = Integer.parseInt(subsecond) * (int) Math.pow(10, 9 - subsecond.length());
        try {
            return LocalDateTime.of(number("YEAR", getYear()), number("MONTH", getMonth()), number("DAY", getDay()),
                    number("HOUR", getHour()), number("MINUTE", getMinute()), number("SECOND", orZero(getSecond())),
                    nanos);
        } catch (DateTimeException e) {
            throw new IllegalArgumentException("DATETIME " + this + " is not a valid date and time: " + e.getMessage(), e);
        }
    }

    private ZoneOffset offset() {
        String timezone = getTimezone();
        if (timezone == null || timezone.isBlank()) {
            return null;
        }
        try {
            return ZoneOffset.of(timezone.strip());
        } catch (DateTimeException e) {
            throw new IllegalArgumentException("DATETIME TIMEZONE <" + timezone + "> is not an offset from UTC", e);
        }
    }

    private static String orZero(String part) {
        return part == null || part.isBlank() ? "0" : part.strip();
    }

    private static int number(String part, String text) {
        if (text == null) {
            throw new IllegalArgumentException("DATETIME " + part + " is missing");
        }
        try {
            return Integer.parseInt(text.strip());
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("DATETIME " + part + " <" + text + "> is not a number", e);
        }
    }
}
